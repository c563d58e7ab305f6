// The Windows spooler calls under Wine, whose spooler hands each job to the CUPS scheduler of
// the printing tests: the receipt queue is listed and ready, and a raw job is reported printed
// only once the spooler has let go of it. Exit code 0 when every case holds; the script then
// compares the job's bytes with what was sent.

#include "receipt_printer/spooler.h"

#include <algorithm>
#include <cstdio>

using namespace receipt_printer::spooler;

namespace {

int g_failures = 0;

void expect(bool holds, const char* what, const std::string& detail = {})
{
    if (holds)
        return;
    ++g_failures;
    std::printf("FAIL: %s %s\n", what, detail.c_str());
}

} // namespace

int wmain()
{
    std::vector<Queue> queues;
    Status status = listQueues(queues);
    expect(status.ok(), "listQueues", status.error);
    expect(std::any_of(queues.begin(), queues.end(), [](const Queue& queue) { return queue.name == "Receipts"; }),
           "the Receipts queue is listed");

    bool ready = false;
    status = checkReady("Receipts", ready);
    expect(status.ok() && ready, "Receipts is ready", status.error);
    status = checkReady("NoSuchQueue", ready);
    expect(status.ok() && !ready, "a missing queue is not ready", status.error);

    // ESC @, a line, a NUL and a high byte: a raw job passes every byte on.
    const char kReceipt[] = "\x1b@brevlo wine receipt\n\x00\xff";
    const std::string receipt(kReceipt, sizeof kReceipt - 1);
    status = printRaw("Receipts", "Brevlo receipt", receipt, std::chrono::seconds(10));
    expect(status.ok(), "the receipt printed", status.error);
    status = printRaw("NoSuchQueue", "Brevlo receipt", receipt, std::chrono::seconds(10));
    expect(!status.ok(), "a missing queue is a failure");
    return g_failures == 0 ? 0 : 1;
}
