#include "app_style.h"

#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QQuickStyle>

void applyAppStyle(const QString& moduleFolder)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The style can be set once per process, before the first control is loaded.
    if (QQuickStyle::name() != QLatin1String("Material"))
        QQuickStyle::setStyle(QStringLiteral("Material"));
    // Defaults for every control and popup, also those outside the shell's item tree.
    qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Light");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", "#0061A4");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", "#0061A4");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_BACKGROUND", "#FDFCFF");

    const QDir fonts(QDir(moduleFolder).filePath(QStringLiteral("fonts")));
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}
