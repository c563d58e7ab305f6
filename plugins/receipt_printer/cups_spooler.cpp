// The spooler calls over CUPS (libcups), for the Linux build.

#include "receipt_printer/spooler.h"

#include <cups/cups.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace receipt_printer::spooler {
namespace {

struct HttpClose {
    void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Connection = std::unique_ptr<http_t, HttpClose>;
using Response = std::unique_ptr<ipp_t, IppDelete>;

// A connection of our own for each call: a restarted spooler is found again.
Connection connectToSpooler(Status& status)
{
    Connection http(httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                 30000, nullptr));
    if (!http)
        status.error = std::string("cannot reach the print spooler: ") + std::strerror(errno);
    return http;
}

std::string lastError()
{
    const char* text = cupsLastErrorString();
    return text && *text ? text : "the print spooler refused the request";
}

std::string printerUri(const std::string& queue)
{
    char uri[HTTP_MAX_URI];
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0,
                     "/printers/%s", queue.c_str());
    return uri;
}

std::string attributeText(ipp_attribute_t* attribute)
{
    const char* text = attribute ? ippGetString(attribute, 0, nullptr) : nullptr;
    return text ? text : "";
}

} // namespace

Status listQueues(std::vector<Queue>& queues)
{
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    static const char* const kAttributes[] = {"printer-name", "printer-info"};
    ipp_t* request = ippNewRequest(IPP_OP_CUPS_GET_PRINTERS);
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  2, nullptr, kAttributes);
    Response response(cupsDoRequest(http.get(), request, "/"));
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return status; // no queue at all
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        status.error = lastError();
        return status;
    }
    Queue queue;
    for (ipp_attribute_t* attribute = ippFirstAttribute(response.get()); attribute;
         attribute = ippNextAttribute(response.get())) {
        const char* name = ippGetName(attribute);
        if (!name) { // the end of one printer's group
            if (!queue.name.empty())
                queues.push_back(queue);
            queue = Queue{};
        } else if (std::strcmp(name, "printer-name") == 0) {
            queue.name = attributeText(attribute);
        } else if (std::strcmp(name, "printer-info") == 0) {
            queue.description = attributeText(attribute);
        }
    }
    if (!queue.name.empty())
        queues.push_back(queue);
    return status;
}

Status checkReady(const std::string& queue, bool& ready)
{
    ready = false;
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    static const char* const kAttributes[] = {"printer-state", "printer-is-accepting-jobs"};
    ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                 printerUri(queue).c_str());
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes",
                  2, nullptr, kAttributes);
    Response response(cupsDoRequest(http.get(), request, "/"));
    if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
        return status; // the queue is gone
    if (!response || cupsLastError() > IPP_STATUS_OK_CONFLICTING) {
        status.error = lastError();
        return status;
    }
    ipp_attribute_t* state = ippFindAttribute(response.get(), "printer-state", IPP_TAG_ENUM);
    ipp_attribute_t* accepting =
        ippFindAttribute(response.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN);
    // A stopped queue would hold a receipt until someone starts it again.
    ready = state && ippGetInteger(state, 0) != IPP_PSTATE_STOPPED && accepting &&
            ippGetBoolean(accepting, 0);
    return status;
}

Status printRaw(const std::string& queue, const std::string& jobTitle, std::string_view bytes)
{
    Status status;
    Connection http = connectToSpooler(status);
    if (!http)
        return status;
    const int job = cupsCreateJob(http.get(), queue.c_str(), jobTitle.c_str(), 0, nullptr);
    if (job == 0) {
        status.error = lastError();
        return status;
    }
    const auto fail = [&] {
        status.error = lastError();
        cupsCancelJob2(http.get(), queue.c_str(), job, 0);
    };
    if (cupsStartDocument(http.get(), queue.c_str(), job, jobTitle.c_str(), CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
        fail();
        return status;
    }
    const bool written =
        cupsWriteRequestData(http.get(), bytes.data(), bytes.size()) == HTTP_STATUS_CONTINUE;
    // Finishing also reads the spooler's answer, which a failed write leaves waiting.
    if (cupsFinishDocument(http.get(), queue.c_str()) != IPP_STATUS_OK || !written)
        fail();
    return status;
}

} // namespace receipt_printer::spooler
