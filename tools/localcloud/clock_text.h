#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Milliseconds since the Unix epoch, on the local cloud's clock: the system's, moved on by the offset that tests
// set through the control path (so that expiry can be checked without waiting).
std::int64_t now_ms();

// Puts the clock that far ahead of the system's; zero goes back to the system's time.
void set_clock_offset_ms(std::int64_t offset);

// "2024-05-01T10:00:00.123Z": the form Firestore timestamps take.
std::string rfc3339_utc(std::int64_t ms);

// "20240501_100000": for file names.
std::string compact_utc(std::int64_t ms);

// "05/03/2026 09:07": local day, month, year, hour and minute, as receipts show them.
std::string receipt_date(std::int64_t ms);

// Milliseconds since the epoch of the current day's local midnight.
std::int64_t start_of_local_day_ms(std::int64_t ms);

// The instant of an RFC 3339 UTC text ("...Z", 0-9 fractional digits), if it is one.
std::optional<std::int64_t> parse_rfc3339_utc(const std::string& text);
