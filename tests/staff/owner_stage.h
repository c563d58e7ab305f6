#pragma once

#include "emulator_admin.h"
#include "local_cloud_control.h"
#include "module_harness.h"

#include <QJsonObject>
#include <QQuickItem>
#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// An owner of their own with stores and staff in the local stack, written as the backend writes
// them, and the real module running with that owner signed in.
class OwnerStage {
public:
    static constexpr const char* kProject = "demo-brevlo";
    static constexpr const char* kPassword = "stage-pass-1";

    // False, with the reason in error(), when the stack cannot be reached or set up.
    bool start();
    [[nodiscard]] QString error() const
    {
        return m_error;
    }

    ModuleHarness& harness()
    {
        return *m_harness;
    }
    LocalCloudControl& cloud()
    {
        return m_cloud;
    }
    EmulatorAdmin& admin()
    {
        return *m_admin;
    }
    [[nodiscard]] QString ownerUid() const
    {
        return m_ownerUid;
    }

    // Names unique to this run: "<label>-<run>", and "<label>-<run>@test.brevlo".
    [[nodiscard]] QString id(const QString& label) const
    {
        return label + "-" + m_run;
    }
    [[nodiscard]] QString email(const QString& label) const
    {
        return id(label) + "@test.brevlo";
    }

    // A store of the owner's, with these fields besides ownerId; returns its id.
    QString addStore(const QString& label, const QVariantMap& fields);
    // A staff member with a sign-in account, a staff record and (unless none) a merchant user
    // record; returns the uid.
    QString addStaff(const QString& storeId, const QString& label, const QVariantMap& staffFields,
                     const std::optional<QVariantMap>& userFields);

    // The stored fields of a document, as the REST API types them; empty when it does not exist.
    QJsonObject stored(const QString& path);
    bool exists(const QString& path);
    // The uid of the store's staff record with that e-mail address; empty when none has it.
    QString staffUidByEmail(const QString& storeId, const QString& email);

    // Keys typed into the window, one character after the other.
    void type(const QString& text);

    // The module's items and popups by object name; a missing one reads as not there.
    QQuickItem* item(const QString& name)
    {
        return harness().findItem(name);
    }
    QObject* popup(const QString& name)
    {
        return harness().findObject(name);
    }
    bool isOpen(const QString& name)
    {
        return popup(name) && popup(name)->property("opened").toBool();
    }
    bool isShown(const QString& name)
    {
        return popup(name) && popup(name)->property("visible").toBool();
    }
    QString text(const QString& name)
    {
        return item(name) ? item(name)->property("text").toString() : QString();
    }
    void tap(const QString& name)
    {
        harness().click(item(name));
    }

    bool signInOwner();
    // Whether that e-mail address and password sign in now (the owner is signed in again after).
    bool canSignIn(const QString& email, const QString& password);

private:
    bool signIn(const QString& email, const QString& password);

    QString m_error;
    QString m_run;
    QString m_ownerUid;
    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    std::unique_ptr<EmulatorAdmin> m_admin;
    std::unique_ptr<ModuleHarness> m_harness;
};

// The text of a stored field ("stringValue"), empty when missing.
QString storedText(const QJsonObject& fields, const QString& name);
