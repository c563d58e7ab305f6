#pragma once

#include <chrono>

namespace firebase {

// Pings on the Listen stream's connection: a connection that drops without a word (a NAT that
// forgets it, a change of network) is noticed when a ping goes unanswered, instead of never.
struct KeepalivePings {
    // Quiet time on the connection after which a ping is sent.
    std::chrono::milliseconds interval{std::chrono::seconds(30)};
    // How long the answer to a ping may take before the connection counts as lost.
    std::chrono::milliseconds timeout{std::chrono::seconds(10)};
};

} // namespace firebase
