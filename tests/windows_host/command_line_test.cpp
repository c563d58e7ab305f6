// The host's argument conversion, with inputs that a command line cannot carry from Linux into
// Wine (unpaired surrogates). Runs under Wine; exit code 0 when every case holds.

#include "command_line.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Counts failed cases; wmain turns a nonzero count into exit code 1.
int g_failures = 0;

// Makes failure output readable when a conversion yields raw or invalid bytes: each byte outside
// printable ASCII is shown as an escape, so a newline byte prints as \x0a. hex holds at most four
// characters plus the terminator.
std::string printable(const std::string& text)
{
    std::string out;
    for (unsigned char c : text) {
        char hex[5];
        std::snprintf(hex, sizeof hex, c < 0x20 || c > 0x7e ? "\\x%02x" : "%c", c);
        out += hex;
    }
    return out;
}

// On a mismatch, only the actual values are printed, each in brackets; the case name identifies
// what was expected.
void expect(const char* name, const std::vector<std::string>& actual, const std::vector<std::string>& expected)
{
    if (actual == expected)
        return;
    ++g_failures;
    std::printf("FAIL %s: got", name);
    for (const auto& text : actual)
        std::printf(" [%s]", printable(text).c_str());
    std::printf("\n");
}

struct ConversionCase {
    const char* name;
    const wchar_t* text;
    std::string expected;
};

struct SplitCase {
    const char* name;
    const wchar_t* commandLine;
    std::vector<std::string> expected;
};

} // namespace

int wmain()
{
    const std::wstring longText(40000, L'x');
    // A null pointer and an empty string must both give "". An unpaired surrogate must empty the
    // whole result, not just drop the bad unit. The 40000-character input must come back as
    // exactly 32767 bytes.
    const ConversionCase conversions[] = {
        {"null", nullptr, ""},
        {"empty", L"", ""},
        {"ascii", L"plain", "plain"},
        {"latin and cjk",
         L"\x00f1"
         L"and\x00fa \x65e5\x672c",
         "\xc3\xb1"
         "and\xc3\xba \xe6\x97\xa5\xe6\x9c\xac"},
        {"surrogate pair", L"\xd83d\xde00", "\xf0\x9f\x98\x80"},
        {"unpaired high surrogate", L"a\xd800", ""},
        {"unpaired low surrogate",
         L"\xdc00"
         L"b",
         ""},
        {"longer than the limit", longText.c_str(), std::string(32767, 'x')},
    };
    for (const auto& conversion : conversions)
        expect(conversion.name, {WideToUtf8(conversion.text)}, {conversion.expected});

    // The program name is never among the results, so "program only" expects an empty list. An
    // unconvertible argument must stay as "" so that later arguments keep their positions.
    const SplitCase splits[] = {
        {"program only", L"brevlo.exe", {}},
        {"quoted argument with a space", L"brevlo.exe one \"two words\"", {"one", "two words"}},
        {"quoted program path", L"\"C:\\Program Files\\brevlo\\brevlo.exe\" a", {"a"}},
        {"empty quoted argument", L"brevlo.exe \"\" z", {"", "z"}},
        {"unconvertible argument keeps its place", L"brevlo.exe a \xd800 b", {"a", "", "b"}},
    };
    for (const auto& split : splits)
        expect(split.name, SplitCommandLineUtf8(split.commandLine), split.expected);

    std::printf("%d failures\n", g_failures);
    return g_failures == 0 ? 0 : 1;
}
