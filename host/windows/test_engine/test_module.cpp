// The application module of the Wine build: the test engine loads it from data\app.so as the
// real engine loads the real one, so a missing module fails the same way.

extern "C" __declspec(dllexport) void engine_entry_main() { }
