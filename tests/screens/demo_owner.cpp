/*
 * Helpers for screen tests: loadDemoData refills the local backend with the demo data, and
 * showAsDemoOwner starts a module, signs the demo owner in and waits until the asked screen stands
 * alone.
 */
#include "demo_owner.h"

#include "local_cloud_control.h"
#include "module_session.h"

#include <QTest>

bool loadDemoData()
{
    LocalCloudControl cloud(LocalCloudControl::addressFromEnvironment());
    return cloud.isValid() && cloud.loadDemo(QStringLiteral(BREVLO_DEMO_DATA));
}

bool showAsDemoOwner(ModuleHarness& harness, const QString& screen, const QString& properties)
{
    if (!harness.start() || !signInModuleUser(QStringLiteral("adunni@example.com"), QStringLiteral("demo-owner-1")))
        return false;
    harness.showOnly(screen, properties);
    return QTest::qWaitFor([&] { return harness.currentScreenName() == screen && harness.navigationSettled(); });
}
