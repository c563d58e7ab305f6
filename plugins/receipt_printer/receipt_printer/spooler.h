#pragma once

// The print spooler's raw-job calls: CUPS on Linux, the Windows spooler on Windows. Each call
// blocks until the spooler answered, so they run away from the event loop. Names are UTF-8.

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace receipt_printer::spooler {

struct Queue {
    std::string name; // what jobs are sent to
    std::string description; // what the spooler shows; may be empty
};

// What a call reports: the spooler's error text, empty when it succeeded.
struct Status {
    std::string error;
    [[nodiscard]] bool ok() const
    {
        return error.empty();
    }
};

Status listQueues(std::vector<Queue>& queues);
// Ready means the queue exists and would print a job now rather than hold it; a paused queue is
// not ready, with the error "the printer is paused".
Status checkReady(const std::string& queue, bool& ready);
// One job of the bytes as they are, with no conversion by the spooler, followed until the
// spooler says it has printed: a job held, stopped, cancelled or aborted, waiting on a paused
// printer, or not done within the limit is a failure, and a job left waiting is cancelled so
// that it cannot print later beside its reprint.
Status printRaw(const std::string& queue, const std::string& jobTitle, std::string_view bytes,
                std::chrono::milliseconds limit);

} // namespace receipt_printer::spooler
