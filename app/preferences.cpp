/*
 * Creates the per-user INI settings store from the organization and application names set on the
 * application.
 */
#include "preferences.h"

#include <QCoreApplication>

std::unique_ptr<QSettings> openPreferences()
{
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::organizationName(),
                                       QCoreApplication::applicationName());
}
