/*
 * Declares the registration form's state for QML: nine properties written directly into members,
 * one action, and a signal for the submitted dialog.
 */
#pragma once

#include "form_state.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// A new store owner's application, sent as merchant_register.
class MerchantRegisterScreenState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString storeName MEMBER m_storeName NOTIFY fieldsChanged)
    Q_PROPERTY(QString contactPerson MEMBER m_contactPerson NOTIFY fieldsChanged)
    Q_PROPERTY(QString phone MEMBER m_phone NOTIFY fieldsChanged)
    Q_PROPERTY(QString email MEMBER m_email NOTIFY fieldsChanged)
    Q_PROPERTY(QString businessDocument MEMBER m_businessDocument NOTIFY fieldsChanged)
    Q_PROPERTY(QString password MEMBER m_password NOTIFY fieldsChanged)
    Q_PROPERTY(QString confirmPassword MEMBER m_confirmPassword NOTIFY fieldsChanged)
    Q_PROPERTY(bool passwordHidden MEMBER m_passwordHidden NOTIFY hiddenChanged)
    Q_PROPERTY(bool confirmationHidden MEMBER m_confirmationHidden NOTIFY hiddenChanged)

public:
    explicit MerchantRegisterScreenState(QObject* parent = nullptr);

    // Ignored while busy; the form's own checks come before any request.
    Q_INVOKABLE void registerMerchant();

signals:
    // Shared by all seven text properties, so bindings on any of them re-evaluate when any one
    // field is written.
    void fieldsChanged();
    // Shared by both visibility toggles.
    void hiddenChanged();
    // Show "Registration Submitted"; the screen closes with it.
    void submittedDialogRequested();

private:
    QString m_storeName;
    QString m_contactPerson;
    QString m_phone;
    QString m_email;
    QString m_businessDocument;
    QString m_password;
    QString m_confirmPassword;
    // Both passwords start hidden until the user toggles them.
    bool m_passwordHidden = true;
    bool m_confirmationHidden = true;
};
