// The spooler calls over CUPS (libcups), for the Linux build.

#include "receipt_printer/spooler.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

namespace receipt_printer::spooler {
namespace {

// Deleters that let unique_ptr close libcups connections and free IPP responses on every return
// path.
struct HttpClose {
    void operator()(http_t* http) const
    {
        httpClose(http);
    }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const
    {
        ippDelete(ipp);
    }
};
using Connection = std::unique_ptr<http_t, HttpClose>;
using Response = std::unique_ptr<ipp_t, IppDelete>;

// Used both by the readiness check and by the job judge, each adding the printer's state message
// as the reason.
const std::string kPaused = "the printer is paused";

// A connection of our own for each call: a restarted spooler is found again.
Connection connectToSpooler(Status& status)
{
    // Uses the default address family and the configured encryption, in blocking mode, with a
    // 30000 ms connect timeout. On failure, errno supplies the reason.
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 30000, nullptr));
    if (!http)
        status.error = std::string("cannot reach the print spooler: ") + std::strerror(errno);
    return http;
}

std::string lastError()
{
    const char* text = cupsLastErrorString();
    // Falls back to a fixed text when libcups gives no message or an empty one.
    return text && *text ? text : "the print spooler refused the request";
}

std::string printerUri(const std::string& queue)
{
    char uri[HTTP_MAX_URI];
    // Names the queue under /printers/ on localhost; HTTP_URI_CODING_ALL escapes characters in the
    // queue name.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                     queue.c_str());
    return uri;
}

std::string attributeText(ipp_attribute_t* attribute)
{
    // Reads only the first value; a missing attribute or value gives an empty string.
    const char* text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
    return text ? text : "";
}

// Every keyword but "none", joined.
std::string keywords(ipp_attribute_t* attribute)
{
    std::string joined;
    // For example, the keywords a, none, b give "a, b". An attribute holding only "none" gives an
    // empty string.
    for (int i = 0; attribute && i < ippGetCount(attribute); ++i) {
        const char* keyword = ippGetString(attribute, i, nullptr);
        if (!keyword || std::strcmp(keyword, "none") == 0)
            continue;
        joined += (joined.empty() ? "" : ", ") + std::string(keyword);
    }
    return joined;
}

// "what (why)", or "what" alone when the spooler gave no reason.
std::string withReason(const std::string& what, const std::string& why)
{
    return why.empty() ? what : what + " (" + why + ")";
}

bool failed(const Response& response)
{
    // Success and the two OK statuses that ignored or changed attributes pass; no response, or any
    // status above them, fails.
    return !response || cupsLastError() > IPP_STATUS_OK_CONFLICTING;
}

// The defaults describe a printer that cannot print, and they stay as they are when the queue is
// not found.
struct PrinterState {
    bool found = false;
    bool stopped = true;
    bool accepting = false;
    std::string message;
};

Status askPrinterState(http_t* http, const std::string& queue, PrinterState& printer)
{
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs", "printer-state-message"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, printerUri(queue).c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kAttributes);
    // cupsDoRequest takes ownership of the request and frees it; only the response is freed here.
    Response response(cupsDoRequest(http, request, "/"));
    // A missing queue returns success with found still false, so each caller decides what that
    // means.
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return {}; // the queue is gone
    if (failed(response))
        return {lastError()};
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting = ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    printer.found = true;
    // A response without a state counts as stopped.
    printer.stopped = !state || ippGetInteger(state, 0) == IPP_PSTATE_STOPPED;
    printer.accepting = accepting && ippGetBoolean(accepting, 0);
    printer.message = attributeText(ippFindAttribute(response.get(), "printer-state-message", IPP_TAG_TEXT));
    return {};
}

struct JobState {
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    std::string reasons; // the printer's message while the job ran, else the job's reasons
};

Status askJobState(http_t* http, int job, JobState& state)
{
    static const char* const kAttributes[] = {"job-state", "job-state-reasons", "job-printer-state-message"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // A job is addressed by its id under /jobs/, not through its queue.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", job);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, kAttributes);
    Response response(cupsDoRequest(http, request, "/"));
    if (failed(response))
        return {lastError()};
    ipp_attribute_t* jobState = ippFindAttribute(response.get(), "job-state", IPP_TAG_ENUM);
    if (!jobState)
        return {"the print spooler did not say how the job went"};
    state.state = ipp_jstate_t(ippGetInteger(jobState, 0));
    const std::string message =
        attributeText(ippFindAttribute(response.get(), "job-printer-state-message", IPP_TAG_TEXT));
    state.reasons =
        message.empty() ? keywords(ippFindAttribute(response.get(), "job-state-reasons", IPP_TAG_KEYWORD)) : message;
    return {};
}

// Why the job will not print by itself (empty while it may still print), and whether it has
// ended on its own.
struct Verdict {
    std::string failure;
    bool ended = false;
};

// status is written only for pending jobs, where the printer is asked whether it is stopped; the
// caller must check status before trusting the verdict.
Verdict judge(http_t* http, const std::string& queue, const JobState& job, Status& status)
{
    switch (job.state) {
    // Completed, cancelled and aborted jobs have ended on their own. Held and stopped jobs will
    // not print unaided. Processing jobs, and pending jobs on a running printer, may still print.
    case IPP_JSTATE_COMPLETED:
        return {{}, true};
    case IPP_JSTATE_CANCELED:
        return {withReason("the print job was cancelled", job.reasons), true};
    case IPP_JSTATE_ABORTED:
        return {withReason("the print spooler gave up the print job", job.reasons), true};
    case IPP_JSTATE_HELD:
        return {withReason("the print spooler is holding the print job", job.reasons), false};
    case IPP_JSTATE_STOPPED:
        return {withReason("the print job has stopped", job.reasons), false};
    case IPP_JSTATE_PENDING: {
        PrinterState printer;
        status = askPrinterState(http, queue, printer);
        if (status.ok() && printer.stopped)
            return {withReason(kPaused, printer.message), false};
        return {};
    }
    case IPP_JSTATE_PROCESSING:
        break;
    }
    return {};
}

// Until the job has printed, or why it has not; a job that will not print by itself is cancelled.
Status followJob(http_t* http, const std::string& queue, int job, std::chrono::milliseconds limit)
{
    // Polls every 100 ms: each round asks for the job's state and then judges it.
    constexpr auto kPollInterval = std::chrono::milliseconds(100);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        JobState state;
        Status status = askJobState(http, job, state);
        if (!status.ok())
            return status;
        const Verdict verdict = judge(http, queue, state, status);
        if (!status.ok())
            return status;
        if (verdict.ended || !verdict.failure.empty()) {
            // A job that will not print unaided is cancelled so that it cannot come out later; a
            // job that has ended needs nothing.
            if (!verdict.ended)
                cupsCancelJob2(http, queue.c_str(), job, 0);
            return {verdict.failure};
        }
        // The deadline is checked after judging, so a job that finishes on the last poll still
        // succeeds. The message truncates to whole seconds: a limit of 15500 ms reads "within 15
        // s".
        if (std::chrono::steady_clock::now() >= deadline) {
            cupsCancelJob2(http, queue.c_str(), job, 0);
            return {"the printer has not printed the receipt within " +
                    std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s"};
        }
        std::this_thread::sleep_for(kPollInterval);
    }
}

} // namespace

// Appends every queue, with its name and description, to queues without clearing it. The spooler
// answers with one attribute group per printer, and nameless separator attributes split the
// groups.
Status listQueues(std::vector<Queue>& queues)
{
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    static const char* const kAttributes[] = {"printer-name", "printer-info"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kAttributes);
    Response response(cupsDoRequest(http.get(), request, "/"));
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return status; // no queue at all
    if (failed(response)) {
        status.error = lastError();
        return status;
    }
    Queue queue;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute;
         attribute = ippNextAttribute(response.get())) {
        const char* name = ippGetName(attribute);
        if (!name) { // the end of one printer's group
            // A group without a printer-name is skipped.
            if (!queue.name.empty())
                queues.push_back(queue);
            queue = Queue{};
        } else if (std::strcmp(name, "printer-name") == 0) {
            queue.name = attributeText(attribute);
        } else if (std::strcmp(name, "printer-info") == 0) {
            queue.description = attributeText(attribute);
        }
    }
    // The last group has no separator after it, so it is added here.
    if (!queue.name.empty())
        queues.push_back(queue);
    return status;
}

// ready is true only for a queue that is found, running and accepting jobs. A stopped queue also
// returns the pause as its error. A missing queue, or one that is not accepting, leaves status ok
// and ready false.
Status checkReady(const std::string& queue, bool& ready)
{
    ready = false;
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    PrinterState printer;
    status = askPrinterState(http.get(), queue, printer);
    // A stopped queue would hold a receipt until someone starts it again.
    ready = printer.found && !printer.stopped && printer.accepting;
    if (status.ok() && printer.found && printer.stopped)
        status.error = withReason(kPaused, printer.message);
    return status;
}

// Sends the bytes unchanged as one raw document, then waits until the job prints, fails or runs
// past limit.
Status printRaw(const std::string& queue, const std::string& jobTitle, std::string_view bytes,
                std::chrono::milliseconds limit)
{
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    // A job id of 0 means the job was not created, so there is nothing to cancel.
    const int job = cupsCreateJob(http.get(), queue.c_str(), jobTitle.c_str(), 0, nullptr);
    if (job == 0) {
        status.error = lastError();
        return status;
    }
    // Once the job exists, every failure cancels it so that no partial job stays queued. The error
    // is read first because the cancel request sets a new last error.
    const auto fail = [&] {
        status.error = lastError();
        cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    };
    // The last-document flag is 1 because this is the job's only document; libcups answers
    // continue when it is ready for the data.
    if (cupsStartDocument(http.get(), queue.c_str(), job, jobTitle.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        fail();
        return status;
    }
    const bool written = cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // Finishing also reads the spooler's answer, which a failed write leaves waiting.
    if (cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK || !written) {
        fail();
        return status;
    }
    // Follows the job over the same connection that created it.
    return followJob(http.get(), queue, job, limit);
}

} // namespace receipt_printer::spooler
