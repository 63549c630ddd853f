// Linked into every test program: sets the variables the tests read (build and source folders,
// headless Qt) unless the caller already set them, so a test behaves the same under ctest, run by
// hand or from a debugger.
#include <cstdlib>

#ifdef _WIN32
namespace {
// setenv(name, value, 0) of POSIX: set only when not set already.
void setenv(const char* name, const char* value, int) {
    if (!std::getenv(name)) _putenv_s(name, value);
}
}  // namespace
#endif

namespace {
struct TestEnvironment {
    TestEnvironment() {
        setenv("VORN_BUILD_DIR", VORN_BUILD_DIR_DEFAULT, 0);
        setenv("VORN_SOURCE_DIR", VORN_SOURCE_DIR_DEFAULT, 0);
        setenv("QT_QPA_PLATFORM", "offscreen", 0);
    }
} testEnvironment;
}  // namespace

// Under LeakSanitizer: fontconfig keeps its caches for the whole process, which is not our leak.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }
