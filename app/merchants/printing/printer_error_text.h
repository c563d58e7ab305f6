#pragma once

#include <QString>

#include <optional>

// A printer or spooler error as the staff member can act on it; errors it does not know stay
// as the library wrote them.
QString printerErrorText(const QString& error);
// Why a receipt cannot go to the printer that did not connect, given the library's error.
QString notConnectedText(const std::optional<QString>& error);
