#pragma once

class QString;

// Material style from the blue seed, the icon font and the one locale, English (United States).
// Call before the first QML component is created.
void applyAppStyle(const QString& moduleFolder);
