// The leak checker's settings for the test binary, read by LeakSanitizer
// when the tests are built with it; the program's binary, run by the tests,
// gets the same file through LSAN_OPTIONS (RunProgram.h).
extern "C" const char* __lsan_default_options() {
    return "suppressions=" SIPO_SOURCE_DIR "/tests/lsan.supp:print_suppressions=0";
}
