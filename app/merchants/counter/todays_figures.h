#pragma once

#include <QDate>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <memory>

namespace firebase {
class ListenerRegistration;
} // namespace firebase

// One staff member's figures for today at one store, from a live query that is made again at
// midnight and after it failed. Figures that may be behind are marked as not current.
class TodaysFigures : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the counter")
    Q_PROPERTY(QString earningsText READ earningsText NOTIFY changed)
    Q_PROPERTY(QString itemsSoldText READ itemsSoldText NOTIFY changed)
    Q_PROPERTY(bool failed READ failed NOTIFY changed)
    Q_PROPERTY(bool current READ current NOTIFY changed)

public:
    // A failed query is made again after this long.
    static constexpr int kRetryMs = 5000;

    explicit TodaysFigures(QObject* parent = nullptr);
    ~TodaysFigures() override;

    // Starts following the signed-in staff member's sales at the store.
    void follow(const QString& storeId);

    [[nodiscard]] QString earningsText() const
    {
        return m_earningsText;
    }
    [[nodiscard]] QString itemsSoldText() const
    {
        return m_itemsSoldText;
    }
    // No figures could be read: both show "ERR".
    [[nodiscard]] bool failed() const
    {
        return m_failed;
    }
    // The last snapshot is still what the store holds: false from a query's error until the
    // next snapshot arrives.
    [[nodiscard]] bool current() const
    {
        return m_current;
    }

signals:
    void changed();

private:
    void listen();
    void show(const QString& earnings, const QString& itemsSold, bool failed, bool current);
    void queryFailed();
    void armMidnight();

    QString m_storeId;
    QString m_earningsText = QStringLiteral("₦0");
    QString m_itemsSoldText = QStringLiteral("0");
    bool m_failed = false;
    bool m_current = true;
    bool m_hadFigures = false;
    std::unique_ptr<firebase::ListenerRegistration> m_query;
    QTimer m_retry;
    QTimer m_midnight;
};
