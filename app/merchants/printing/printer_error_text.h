#pragma once

#include <QString>

// A printer or spooler error as the staff member can act on it; errors it does not know stay
// as the library wrote them.
QString printerErrorText(const QString& error);
