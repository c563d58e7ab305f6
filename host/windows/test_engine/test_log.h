#pragma once

#include <string>

// The test engine's record of what the host did, one UTF-8 line per event, appended to the
// file named by BREVLO_TEST_ENGINE_LOG (nothing when unset). Tests read it after the run.
void testLog(const std::string& line);

std::string utf8(const std::wstring& text);
