#pragma once

#include <chrono>

namespace firebase {

// Pings on the Listen stream's connection: a connection that drops without a word (a NAT that
// forgets it, a change of network) is noticed when a ping goes unanswered, instead of never.
struct KeepalivePings {
    // Quiet time on the connection after which a ping is sent. Five minutes: gRPC servers (the
    // emulator's and Google's front ends alike) by default take pings no more often than that
    // while they send nothing, and end a connection that pings more often with GOAWAY
    // "too_many_pings". A connection lost in silence is so noticed within about five minutes.
    std::chrono::milliseconds interval{std::chrono::minutes(5)};
    // How long the answer to a ping may take before the connection counts as lost.
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
};

} // namespace firebase
