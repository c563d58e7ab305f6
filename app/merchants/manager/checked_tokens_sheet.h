#pragma once

#include "live_list_filter.h"
#include "screen_state.h"

#include <firebase/snapshots.h>

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase

// The purchases one staff member checked today, newest first, followed live while the sheet is
// open and filtered by a part of their token.
class CheckedTokensSheetState : public ScreenState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeId MEMBER m_storeId NOTIFY inputsChanged)
    Q_PROPERTY(QString uid MEMBER m_uid NOTIFY inputsChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY inputsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    // Searched; each: token, amountText, staffName, dateText, lines (one text per item).
    Q_PROPERTY(LiveListFilter* purchases READ purchases CONSTANT)

public:
    explicit CheckedTokensSheetState(QObject* parent = nullptr);
    ~CheckedTokensSheetState() override;

    [[nodiscard]] QString searchText() const
    {
        return m_searchText;
    }
    void setSearchText(const QString& text);
    [[nodiscard]] bool loading() const
    {
        return !m_records->loaded();
    }
    [[nodiscard]] LiveListFilter* purchases() const
    {
        return m_search;
    }

signals:
    void inputsChanged();
    void searchTextChanged();
    void loadingChanged();

private:
    void start() override;

    QString m_storeId;
    QString m_uid;
    QString m_name;
    QString m_searchText;
    LiveListModel* m_records;
    LiveListFilter* m_search;
    std::unique_ptr<firebase::ListenerRegistration> m_listener;
};

// The text of a purchase's item lines on the sheet: "• <name> x<qty>", values as stored.
QStringList checkedItemLines(const QVariant& items);
// "dd MMM yyyy • hh:mm a", in local time; "No date" for anything but a time.
QString checkedAtText(const QVariant& usedAt);
