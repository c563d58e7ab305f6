#pragma once

#include "form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace firebase {
struct Error;
}
struct BackendReply;

// The sign-in: Firebase sign-in, the merchant user record, the device check, then the
// dashboard of the user's role.
class MerchantLoginScreenState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString email MEMBER m_email NOTIFY emailChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY passwordChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY passwordHiddenChanged)

public:
    explicit MerchantLoginScreenState(QObject* parent = nullptr);

    Q_INVOKABLE void login();
    // Typing in the e-mail field removes a shown error.
    Q_INVOKABLE void emailEdited();
    Q_INVOKABLE void sendPasswordReset(const QString& email);

    static QString cleanErrorMessage(const QString& code, const QString& message);
    // The screen each role opens; the comparison is exact.
    static QString dashboardFor(const QString& role);

signals:
    void emailChanged();
    void passwordChanged();
    void passwordHiddenChanged();
    // Replace the sign-in screen with this dashboard for that store.
    void dashboardRequested(const QString& screen, const QString& storeId);
    // The reset link is on its way: the reset sheet closes.
    void resetSheetCloseRequested();

private:
    void readMerchantRecord(const QString& uid, const QString& email);
    void checkDevice(const QString& uid, const QString& email, const QString& role, const QString& storeId);
    void deviceChecked(const BackendReply& reply, const QString& email, const QString& role, const QString& storeId);
    void refuse(const QString& message);
    void fail(const QString& message);

    QString m_email;
    QString m_password;
    bool m_passwordHidden = true;
};
