/*
 * Turns the program's arguments into Options, or into an exit code and a text to print instead.
 * Each recognised flag takes the next argument as its value. --help stops at once with exit code 0
 * and the usage text. A bad flag or value, or a missing one, stops with exit code 2 and the
 * complaint followed by the usage text. The Firestore emulator address is checked only after every
 * argument has been read, since the flag may come anywhere.
 */
#include "command_line.h"

#include <cstdlib>
#include <string_view>

namespace {

constexpr char usage[] = R"(Usage: localcloud --firestore-emulator HOST:PORT [--port N] [--auth-emulator HOST:PORT]
                  [--project ID] [--tallyvane-dir DIR]

Stands in for the backend web service and the login mail script on 127.0.0.1, for tests and the demo.
Prints "listening on 127.0.0.1:N" once it accepts connections; stops on SIGTERM or SIGINT.

  --port N                       port to listen on; 0 (the default) picks a free one
  --auth-emulator HOST:PORT      Firebase Auth emulator: checks callers' ID tokens and holds the accounts that
                                 the backend creates. Without it any non-empty bearer token is accepted and
                                 accounts exist only inside this process.
  --firestore-emulator HOST:PORT Cloud Firestore emulator that holds every business record (required)
  --project ID                   Firebase project id (default demo-brevlo)
  --tallyvane-dir DIR            folder under which sale completions name a folder per store for their CSV
                                 files (default /tmp/brevlo-tallyvane)
  --help                         this text

Paths:
  POST /ordana                               backend actions
  POST /email/send_merchant_login_email.php  login notification (recorded)
  /_control/...                              test control: health, requests, script, outbox, documents, demo,
                                             reset
)";

// Accepts text whose last colon has something before it and only digits after it, so
// "localhost:8080" and "[::1]:9099" pass while ":8080", "host:" and "host:80a" fail; the port's
// range is not checked here.
bool is_host_port(std::string_view text)
{
    const auto colon = text.rfind(':');
    return colon != std::string_view::npos && colon > 0 && colon + 1 < text.size() &&
           text.find_first_not_of("0123456789", colon + 1) == std::string_view::npos;
}

ParsedCommandLine failure(const std::string& message)
{
    return {std::nullopt, 2, message + "\n\n" + usage};
}

} // namespace

ParsedCommandLine parse_command_line(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view flag = argv[i];
        if (flag == "--help" || flag == "-h")
            return {std::nullopt, 0, usage};
        if (flag != "--port" && flag != "--auth-emulator" && flag != "--firestore-emulator" && flag != "--project" &&
            flag != "--tallyvane-dir")
            return failure("unknown option: " + std::string(flag));
        // A flag given as the last argument has no value; this check comes before argv[++i] so
        // that nothing past argv's end is read.
        if (i + 1 >= argc)
            return failure(std::string(flag) + " needs a value");
        const std::string value = argv[++i];
        if (flag == "--port") {
            char* end = nullptr;
            const long port = std::strtol(value.c_str(), &end, 10);
            // strtol leaves end on the first character it did not use, so "80x" fails on *end; an
            // empty value needs its own test because strtol returns 0 with end already on the
            // terminating '\0'.
            if (value.empty() || *end != '\0' || port < 0 || port > 65535)
                return failure("--port needs a number from 0 to 65535");
            options.port = static_cast<int>(port);
        } else if (flag == "--auth-emulator" || flag == "--firestore-emulator") {
            if (!is_host_port(value))
                return failure(std::string(flag) + " needs HOST:PORT");
            if (flag == "--auth-emulator")
                options.auth_emulator = value;
            else
                options.firestore_emulator = value;
        } else if (flag == "--project") {
            options.project = value;
        } else {
            options.tallyvane_dir = value;
        }
    }
    // Checked only after the loop, because the flag may come after any of the others.
    if (options.firestore_emulator.empty())
        return failure("--firestore-emulator is required");
    return {options, 0, {}};
}
