// The spooler calls over the Windows print spooler, for the Windows build.

#include "receipt_printer/spooler.h"

#include <windows.h>
#include <winspool.h>

#include <memory>
#include <utility>

namespace receipt_printer::spooler {
namespace {

std::wstring wide(const std::string& utf8)
{
    // The first call only measures the UTF-16 length, and the second converts into a string of
    // exactly that size. The input length is given explicitly, so no terminator is counted or
    // written.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    std::wstring text(std::size_t(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), text.data(), length);
    return text;
}

std::string utf8(const wchar_t* text)
{
    if (!text)
        return {};
    // With -1 the count includes the terminating zero, so a length of 1 means an empty string. For
    // example, "ab" gives 3, and the result is cut back to 2 characters.
    const int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 1)
        return {};
    std::string result(std::size_t(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), length, nullptr, nullptr);
    result.resize(std::size_t(length - 1));
    return result;
}

Status lastError(const char* step)
{
    // Must be the first call after the failing one, or the code read here belongs to another call.
    const DWORD code = GetLastError();
    wchar_t* message = nullptr;
    FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                   code, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
    // Formats as "step: message" and falls back to the numeric code when the system has no text.
    // The trailing line break of system messages is trimmed below.
    std::string text = std::string(step) + ": " + (message ? utf8(message) : std::to_string(code));
    LocalFree(message);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return {text};
}

// Lets PrinterHandle close the printer on every return path.
struct PrinterClose {
    void operator()(HANDLE printer) const
    {
        ClosePrinter(printer);
    }
};
using PrinterHandle = std::unique_ptr<std::remove_pointer_t<HANDLE>, PrinterClose>;

PrinterHandle openPrinter(const std::string& queue)
{
    HANDLE printer = nullptr;
    std::wstring name = wide(queue);
    // On failure this returns null and leaves OpenPrinterW's error set for lastError.
    if (!OpenPrinterW(name.data(), &printer, nullptr))
        return nullptr;
    return PrinterHandle(printer);
}

// PRINTER_INFO_2 of one printer, or empty.
std::unique_ptr<BYTE[]> printerInfo(HANDLE printer)
{
    DWORD needed = 0;
    // This call only learns the size needed, and a zero size means the query failed.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    if (needed == 0)
        return nullptr;
    auto buffer = std::make_unique<BYTE[]>(needed);
    if (!GetPrinterW(printer, 2, buffer.get(), needed, &needed))
        return nullptr;
    return buffer;
}

// Printer states in which a waiting job will not print.
constexpr DWORD kPrinterNotPrinting = PRINTER_STATUS_PAUSED | PRINTER_STATUS_ERROR | PRINTER_STATUS_OFFLINE |
                                      PRINTER_STATUS_NOT_AVAILABLE | PRINTER_STATUS_PENDING_DELETION |
                                      PRINTER_STATUS_PAPER_OUT | PRINTER_STATUS_USER_INTERVENTION;

// The status words of a job's flags, for when the port gave no text of its own.
std::string jobFlagWords(DWORD status)
{
    // The words follow this order, so a paused job that is out of paper reads "paused, out of
    // paper".
    static const std::pair<DWORD, const char*> kWords[] = {
        {JOB_STATUS_PAUSED, "paused"},          {JOB_STATUS_ERROR, "error"},
        {JOB_STATUS_OFFLINE, "offline"},        {JOB_STATUS_PAPEROUT, "out of paper"},
        {JOB_STATUS_BLOCKED_DEVQ, "blocked"},   {JOB_STATUS_USER_INTERVENTION, "needs attention"},
        {JOB_STATUS_DELETING, "being deleted"}, {JOB_STATUS_DELETED, "deleted"}};
    std::string words;
    for (const auto& [flag, word] : kWords) {
        if (status & flag)
            words += (words.empty() ? "" : ", ") + std::string(word);
    }
    return words;
}

std::string withReason(const std::string& what, const std::string& why)
{
    // For example, "the print job has stopped" with "offline" gives "the print job has stopped
    // (offline)", and an empty reason adds nothing.
    return why.empty() ? what : what + " (" + why + ")";
}

// The job's JOB_INFO_1 into buffer; false with the last error otherwise.
bool jobInfo(HANDLE printer, DWORD job, std::unique_ptr<BYTE[]>& buffer)
{
    DWORD needed = 0;
    // A false return leaves GetJobW's last error for the caller. The size query may report zero
    // without an error code.
    GetJobW(printer, job, 1, nullptr, 0, &needed);
    if (needed == 0)
        return false;
    buffer = std::make_unique<BYTE[]>(needed);
    return GetJobW(printer, job, 1, buffer.get(), needed, &needed) != 0;
}

// Why the job will not print by itself; empty while it may still print.
std::string stuckReason(HANDLE printer, const JOB_INFO_1W& job)
{
    const std::string portText = utf8(job.pStatus);
    const DWORD stuck = JOB_STATUS_PAUSED | JOB_STATUS_ERROR | JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT |
                        JOB_STATUS_BLOCKED_DEVQ | JOB_STATUS_USER_INTERVENTION;
    // Checks run in this order: cancelled, then stopped job flags, then printer state. The port's
    // own text is preferred, and flag words are used only for a stopped job that has none.
    if (job.Status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED))
        return withReason("the print job was cancelled", portText);
    if (job.Status & stuck)
        return withReason("the print job has stopped", portText.empty() ? jobFlagWords(job.Status) : portText);
    // The printer state counts only when it can be read; otherwise the job is left to the
    // deadline.
    auto buffer = printerInfo(printer);
    if (buffer && (reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get())->Status & kPrinterNotPrinting))
        return withReason("the printer is paused", portText);
    return {};
}

// Until the job has printed, or why it has not; a job that will not print by itself is deleted.
Status followJob(HANDLE printer, DWORD job, std::chrono::milliseconds limit)
{
    // Polls every 100 ms until the job finishes, gets stuck or passes the deadline.
    constexpr DWORD kPollIntervalMs = 100;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        std::unique_ptr<BYTE[]> buffer;
        // Clearing the error first tells a lookup that failed without setting one apart from a
        // real failure.
        SetLastError(ERROR_SUCCESS);
        if (!jobInfo(printer, job, buffer)) {
            // The spooler forgets a job once it has printed, unless told to keep printed jobs.
            // Wine's hands each job on at EndDocPrinter and then says nothing of why.
            const DWORD error = GetLastError();
            // Invalid parameter means the spooler no longer knows the job, so it is taken as
            // printed.
            if (error == ERROR_INVALID_PARAMETER || error == ERROR_SUCCESS)
                return {};
            return lastError("GetJob");
        }
        const auto* info = reinterpret_cast<const JOB_INFO_1W*>(buffer.get());
        if (info->Status & (JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE))
            return {};
        std::string failure = stuckReason(printer, *info);
        // The deadline counts only when the job is not already stuck, so a stuck reason wins. For
        // example, a limit of 30000 ms reads "within 30 s".
        if (failure.empty() && std::chrono::steady_clock::now() >= deadline)
            failure = "the printer has not printed the receipt within " +
                      std::to_string(std::chrono::duration_cast<std::chrono::seconds>(limit).count()) + " s";
        if (!failure.empty()) {
            // A failed job is deleted so that it does not stay queued behind later receipts.
            SetJobW(printer, job, 0, nullptr, JOB_CONTROL_DELETE);
            return {failure};
        }
        Sleep(kPollIntervalMs);
    }
}

} // namespace

Status listQueues(std::vector<Queue>& queues)
{
    // Lists local printers and printer connections. Queues are appended to without clearing them.
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    DWORD count = 0;
    EnumPrintersW(flags, nullptr, 2, nullptr, 0, &needed, &count);
    // A zero size is taken as no printers and reported as success.
    if (needed == 0)
        return {};
    auto buffer = std::make_unique<BYTE[]>(needed);
    if (!EnumPrintersW(flags, nullptr, 2, buffer.get(), needed, &needed, &count))
        return lastError("EnumPrinters");
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
    for (DWORD i = 0; i < count; ++i)
        queues.push_back({utf8(printers[i].pPrinterName), utf8(printers[i].pComment)});
    return {};
}

Status checkReady(const std::string& queue, bool& ready)
{
    // ready stays false on every early return. A queue that cannot be opened is reported as not
    // ready, with no error.
    ready = false;
    PrinterHandle printer = openPrinter(queue);
    if (!printer)
        return {}; // no such printer
    auto buffer = printerInfo(printer.get());
    if (!buffer)
        return lastError("GetPrinter");
    const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.get());
    // Ready means none of the not-printing states and not set to work offline.
    ready = (info->Status & kPrinterNotPrinting) == 0 && (info->Attributes & PRINTER_ATTRIBUTE_WORK_OFFLINE) == 0;
    return {};
}

Status printRaw(const std::string& queue, const std::string& jobTitle, std::string_view bytes,
                std::chrono::milliseconds limit)
{
    PrinterHandle printer = openPrinter(queue);
    if (!printer)
        return lastError("OpenPrinter");
    std::wstring title = wide(jobTitle);
    // The RAW data type hands the bytes to the printer without the driver rendering them.
    wchar_t dataType[] = L"RAW";
    DOC_INFO_1W document{title.data(), nullptr, dataType};
    const DWORD job = StartDocPrinterW(printer.get(), 1, reinterpret_cast<BYTE*>(&document));
    if (job == 0)
        return lastError("StartDocPrinter");
    // Starts ok, and the first failure stops the writes.
    Status status;
    if (!StartPagePrinter(printer.get())) {
        status = lastError("StartPagePrinter");
    } else {
        // WritePrinter may take only part of the buffer, so the rest is sent from where it
        // stopped. A count of zero is treated as failure, so the loop cannot spin.
        while (!bytes.empty() && status.ok()) {
            DWORD written = 0;
            if (!WritePrinter(printer.get(), const_cast<char*>(bytes.data()), DWORD(bytes.size()), &written) ||
                written == 0)
                status = lastError("WritePrinter");
            else
                bytes.remove_prefix(written);
        }
        // The page and document are ended even after a write failed, so the job is closed, and the
        // first error is the one reported.
        EndPagePrinter(printer.get());
    }
    if (!EndDocPrinter(printer.get()) && status.ok())
        status = lastError("EndDocPrinter");
    // Only a fully spooled job is followed until it has printed.
    return status.ok() ? followJob(printer.get(), job, limit) : status;
}

} // namespace receipt_printer::spooler
