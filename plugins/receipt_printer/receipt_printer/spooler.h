#pragma once

// The print spooler's raw-job calls: CUPS on Linux, the Windows spooler on Windows. Each call
// blocks until the spooler answered, so they run away from the event loop. Names are UTF-8.

#include <string>
#include <string_view>
#include <vector>

namespace receipt_printer::spooler {

struct Queue {
    std::string name;        // what jobs are sent to
    std::string description; // what the spooler shows; may be empty
};

// What a call reports: the spooler's error text, empty when it succeeded.
struct Status {
    std::string error;
    bool ok() const { return error.empty(); }
};

Status listQueues(std::vector<Queue>& queues);
// Ready means the queue exists and would print a job now rather than hold it.
Status checkReady(const std::string& queue, bool& ready);
// One job of the bytes as they are, with no conversion by the spooler.
Status printRaw(const std::string& queue, const std::string& jobTitle, std::string_view bytes);

} // namespace receipt_printer::spooler
