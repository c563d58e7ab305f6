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
    // AppTheme's accent and background, for the controls that take no colour of their own.
    qputenv("QT_QUICK_CONTROLS_MATERIAL_PRIMARY", "#EF6C00");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_ACCENT", "#EF6C00");
    qputenv("QT_QUICK_CONTROLS_MATERIAL_BACKGROUND", "#FAFAFA");

    const QDir fonts(QDir(moduleFolder).filePath(QStringLiteral("fonts")));
    for (const QString& file : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(file));
}
