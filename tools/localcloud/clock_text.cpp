/*
 * Supplies the service's clock and its text forms of millisecond timestamps. now_ms adds an
 * offset, settable at run time, to the system clock. The other functions convert milliseconds
 * since the epoch to UTC text, local receipt text or local midnight, and parse UTC text back into
 * milliseconds.
 */
#include "clock_text.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>

namespace {

std::tm utc_parts(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // gmtime_r is the POSIX reentrant form, so concurrent callers do not share a static result.
    gmtime_r(&seconds, &parts);
    return parts;
}

// Atomic, so set_clock_offset_ms can run while other threads read now_ms.
std::atomic<std::int64_t> offset_ms{0};

} // namespace

std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() + offset_ms.load();
}

void set_clock_offset_ms(std::int64_t offset)
{
    offset_ms.store(offset);
}

std::string rfc3339_utc(std::int64_t ms)
{
    const std::tm parts = utc_parts(ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", parts.tm_year + 1900, parts.tm_mon + 1,
                  parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, static_cast<int>(ms % 1000));
    return text;
}

std::string compact_utc(std::int64_t ms)
{
    const std::tm parts = utc_parts(ms);
    char text[64];
    std::snprintf(text, sizeof text, "%04d%02d%02d_%02d%02d%02d", parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_hour, parts.tm_min, parts.tm_sec);
    return text;
}

std::string receipt_date(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    // Uses the process's local time zone, printed day/month/year and hours:minutes.
    localtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%d/%m/%Y %H:%M", &parts);
    return text;
}

std::int64_t start_of_local_day_ms(std::int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    localtime_r(&seconds, &parts);
    parts.tm_hour = 0;
    parts.tm_min = 0;
    parts.tm_sec = 0;
    // -1 lets mktime work out whether daylight saving applies at local midnight.
    parts.tm_isdst = -1;
    return static_cast<std::int64_t>(std::mktime(&parts)) * 1000;
}

std::optional<std::int64_t> parse_rfc3339_utc(const std::string& text)
{
    std::tm parts{};
    int consumed = 0;
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &parts.tm_year, &parts.tm_mon, &parts.tm_mday,
                    &parts.tm_hour, &parts.tm_min, &parts.tm_sec, &consumed) != 6 ||
        consumed != 19)
        return std::nullopt;
    std::size_t at = 19;
    std::int64_t fraction_ms = 0;
    if (at < text.size() && text[at] == '.') {
        int scale = 100;
        // Digits are weighted 100, 10, 1; after the third, scale is 0, so ".123456" gives 123 ms.
        for (++at; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, scale /= 10)
            fraction_ms += (text[at] - '0') * scale;
    }
    // The text must end in a single "Z"; numeric offsets are refused.
    if (at + 1 != text.size() || text[at] != 'Z')
        return std::nullopt;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the fields as UTC, unlike mktime.
    return static_cast<std::int64_t>(timegm(&parts)) * 1000 + fraction_ms;
}
