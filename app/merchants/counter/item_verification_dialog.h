#pragma once

#include "code_burst.h"
#include "staff_dashboard.h"

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class HardwareScanner;

// The dialog in which every purchased item is scanned or typed: its figures follow the
// dashboard's pending purchase, and each submitted code goes to the dashboard's queue.
class ItemVerificationDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(StaffDashboardState* dashboard READ dashboard WRITE setDashboard NOTIFY dashboardChanged)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY figuresChanged)
    Q_PROPERTY(qint64 totalScanned READ totalScanned NOTIFY figuresChanged)
    Q_PROPERTY(qint64 totalRequired READ totalRequired NOTIFY figuresChanged)
    Q_PROPERTY(bool allVerified READ allVerified NOTIFY figuresChanged)
    // A control of the dialog other than the code field has the focus: a scan is taken before it
    // reaches that control and goes to the item check as if typed into the field.
    Q_PROPERTY(bool keysOutsideField READ keysOutsideField WRITE setKeysOutsideField NOTIFY keysOutsideFieldChanged)

public:
    explicit ItemVerificationDialogState(QObject* parent = nullptr);
    ~ItemVerificationDialogState() override;

    [[nodiscard]] StaffDashboardState* dashboard() const
    {
        return m_dashboard;
    }
    void setDashboard(StaffDashboardState* dashboard);
    [[nodiscard]] bool keysOutsideField() const
    {
        return m_keysOutsideField;
    }
    void setKeysOutsideField(bool outside);
    [[nodiscard]] QVariantList rows() const
    {
        return m_rows;
    }
    [[nodiscard]] qint64 totalScanned() const
    {
        return m_totalScanned;
    }
    [[nodiscard]] qint64 totalRequired() const
    {
        return m_totalRequired;
    }
    [[nodiscard]] bool allVerified() const
    {
        return m_allVerified;
    }

    // The dialog is shown again from empty, or is closing for good.
    Q_INVOKABLE void opened();
    Q_INVOKABLE void closing();
    // A change typed into the code field (a scanner types too).
    Q_INVOKABLE void codeEdited(const QString& text);
    // Enter, "VERIFY ITEM", or a burst that has ended.
    Q_INVOKABLE void verifyEnteredItem();
    Q_INVOKABLE void clearCode();

signals:
    void dashboardChanged();
    void figuresChanged();
    void keysOutsideFieldChanged();
    // The view empties the code field (not a typed change) or gives it the focus.
    void codeCleared();
    void codeFocusRequested();

private:
    void refresh();
    void submitIfStillBursting();
    void emptyCodeField();
    void scanned(const QString& code);

    QPointer<StaffDashboardState> m_dashboard;
    QVariantList m_rows;
    qint64 m_totalScanned = 0;
    qint64 m_totalRequired = 0;
    bool m_allVerified = false;
    QString m_code;
    bool m_closing = false;
    CodeBurst m_burst;
    QTimer m_burstTimer;
    bool m_keysOutsideField = false;
    std::unique_ptr<HardwareScanner> m_scanner;
};
