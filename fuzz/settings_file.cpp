// The settings file as the module reads it at start, and the check of its addresses.
#include "app_settings.h"

#include <QJsonDocument>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const AppSettings settings = AppSettings::fromJson(QJsonDocument::fromJson(bytes).object());
    (void)settings.addressProblem();
    return 0;
}
