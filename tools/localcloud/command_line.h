#pragma once

#include <optional>
#include <string>

struct Options {
    int port = 0; // 0: any free port
    std::optional<std::string> auth_emulator; // host:port
    std::string firestore_emulator; // host:port; required
    std::string project = "demo-brevlo";
    std::string tallyvane_dir = "/tmp/brevlo-tallyvane";
};

struct ParsedCommandLine {
    std::optional<Options> options; // empty: exit with exit_code after printing message
    int exit_code = 0;
    std::string message;
};

ParsedCommandLine parse_command_line(int argc, char** argv);
