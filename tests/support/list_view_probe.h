#pragma once

#include <QQuickItem>

// A ListView's rows as the user sees them: which row is at the top, and the item showing a row.
class ListViewProbe {
public:
    explicit ListViewProbe(QQuickItem* list) : m_list(list) { }

    [[nodiscard]] bool isValid() const
    {
        return m_list != nullptr;
    }
    // Scrolls until that row is at the top.
    void scrollTo(int row);
    // The row at the top edge of the view, -1 when none.
    [[nodiscard]] int firstVisibleRow() const;
    // The delegate item made for that row, null when none.
    [[nodiscard]] QQuickItem* rowItem(int row) const;
    [[nodiscard]] qreal contentY() const;

private:
    QQuickItem* m_list;
};
