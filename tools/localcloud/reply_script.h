#pragma once

#include "json_fields.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

// A reply that a test queued for the next request of one action type.
struct ScriptedReply {
    int delay_ms = 0;
    bool drop = false; // close the connection without any reply
    bool headers_never = false; // hold the connection open without a reply until the client goes
    int trickle_ms = 0; // send the headers, then the body a byte at a time this far apart
    std::optional<int> status; // without status and body: delay, then the normal reply
    std::optional<std::string> body;
    std::string content_type;

    [[nodiscard]] bool replaces_reply() const
    {
        return drop || headers_never || status || body;
    }
};

// FIFO queues of scripted replies, one per action type ("@mail" for the mail script).
class ReplyScript {
public:
    // Queues the entry (an object, or an array of them); returns how many replies were queued,
    // or throws std::invalid_argument naming what is wrong.
    int add(const Json& entries);
    std::optional<ScriptedReply> take(const std::string& type);
    // Replies still queued, per type.
    Json pending() const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::map<std::string, std::deque<ScriptedReply>> m_queues;
};
