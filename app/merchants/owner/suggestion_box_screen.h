#pragma once

#include "screen_state.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The suggestion box: one suggestion, tagged with a category, becomes a new document of
// "suggestions". It names no user, store or device. It is busy from the tap through the pause
// and the write.
class SuggestionBoxScreenState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString text MEMBER m_text NOTIFY textChanged)
    Q_PROPERTY(int selectedCategory READ selectedCategory WRITE selectCategory NOTIFY selectedCategoryChanged)
    Q_PROPERTY(QVariantList categories READ categories CONSTANT)
    Q_PROPERTY(bool submitted READ submitted NOTIFY submittedChanged)

public:
    // The pause before the first write, and the time the thanks stay before the box closes.
    static constexpr int kSubmitPauseMs = 900;
    static constexpr int kThanksMs = 2000;

    explicit SuggestionBoxScreenState(QObject* parent = nullptr);

    static QVariantList categories();
    [[nodiscard]] int selectedCategory() const
    {
        return m_selectedCategory;
    }
    void selectCategory(int index);
    [[nodiscard]] bool submitted() const
    {
        return m_submitted;
    }

    Q_INVOKABLE void submitSuggestion();
    // "Close", the back control or the end of the thanks: the first of them closes the box.
    Q_INVOKABLE void leave();

signals:
    void textChanged();
    void selectedCategoryChanged();
    void submittedChanged();
    // Close the suggestion box (at most once).
    void closeRequested();

private:
    void write(const QString& message);

    QString m_text;
    int m_selectedCategory = 0;
    bool m_submitted = false;
    bool m_pauseDone = false;
    bool m_left = false;
};
