#include "qt_application.h"

#include "version_names.h"

#include <QApplication>

namespace engine {

void ensureQtApplication()
{
    if (QCoreApplication::instance())
        return;
    static int argc = 1;
    static char programName[] = "brevlo";
    static char* argv[] = {programName, nullptr};
    // A QApplication, not a QGuiApplication: the module's charts need widgets.
    static QApplication application(argc, argv);
    // The preferences folder is named after these, as the version block says.
    const VersionNames names = programVersionNames();
    QCoreApplication::setOrganizationName(QString::fromStdWString(names.company));
    QCoreApplication::setApplicationName(QString::fromStdWString(names.product));
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace engine
