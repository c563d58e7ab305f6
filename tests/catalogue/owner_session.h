#pragma once

#include "local_cloud_control.h"
#include "module_harness.h"

#include <file_selection/file_selector.h>

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// A file picker that answers with what the test chose, on the next turn of the event loop.
class FakeFilePicker : public file_selection::FileSelector {
    Q_OBJECT

public:
    using FileSelector::FileSelector;

    void openFile(const file_selection::OpenRequest& request, file_selection::Picked done) override;

    std::optional<QString> answer;
    QList<file_selection::OpenRequest> requests;
};

// The running module on the demo data with its owner signed in, and the fake picker in place.
class OwnerSession {
public:
    static constexpr const char* kOwnerUid = "demo-owner";
    static constexpr const char* kOwnerEmail = "adunni@example.com";
    static constexpr const char* kOwnerPassword = "demo-owner-1";

    // Loads the demo data, starts the module and signs the owner in; false on any failure.
    bool start();
    // Back to the demo data, nothing scripted or recorded, the owner signed in to it again.
    bool resetData();

    ModuleHarness& harness()
    {
        return m_harness;
    }
    [[nodiscard]] const ModuleHarness& harness() const
    {
        return m_harness;
    }
    LocalCloudControl& cloud()
    {
        return m_cloud;
    }
    FakeFilePicker& picker()
    {
        return m_picker;
    }

    // Shows that screen alone, with properties, once the navigation has settled.
    bool showOnly(const QString& screen);
    [[nodiscard]] QQuickItem* item(const QString& objectName) const
    {
        return m_harness.findItem(objectName);
    }
    // Scrolls the item into view when it lies below the fold, then clicks it.
    void click(QQuickItem* item);
    void click(const QString& objectName)
    {
        click(item(objectName));
    }
    [[nodiscard]] bool isShown(const QString& objectName) const;
    [[nodiscard]] QString snackBarText() const;
    // Focuses the field and empties it as a user would (select all, delete).
    void clearField(const QString& objectName);
    // Types the text key by key into the focused item.
    void typeText(const QString& text);
    // The stored fields of the owner's product or store of that name; empty when there is none.
    QJsonObject product(const QString& name);
    QJsonObject store(const QString& name);
    int productCount();
    // With BREVLO_CATALOGUE_SHOTS set (a folder), saves the window as <name>.png there, for review.
    void saveShot(const QString& name) const;

private:
    bool loadDemoData();
    QJsonObject documentNamed(const QString& collection, const QString& name);

    LocalCloudControl m_cloud{LocalCloudControl::addressFromEnvironment()};
    ModuleHarness m_harness;
    FakeFilePicker m_picker;
};
