#pragma once

class QString;

// Material style in the orange accent of AppTheme, the icon font and the one locale, English (United States).
// Call before the first QML component is created.
void applyAppStyle(const QString& moduleFolder);
