// The viewer's tests check its texts in French, the language they were first written in: every
// test binary of the viewer starts in French (the process-wide text language, and a French
// message locale for windows that choose their language at start). A test that checks another
// language switches for itself.
#include <gtest/gtest.h>

#include <cstdlib>

#include "texts.h"

namespace {

void putEnvironment(const char* name, const char* value) {
#ifdef _WIN32
    _putenv_s(name, value ? value : "");
#else
    if (value) ::setenv(name, value, 1);
    else
        ::unsetenv(name);
#endif
}

class FrenchTexts : public ::testing::Environment {
public:
    void SetUp() override {
        putEnvironment("LC_ALL", nullptr);
        putEnvironment("LC_MESSAGES", "fr_FR.UTF-8");
        vorn::viewer::setTextLanguage('f');
    }
};

const auto* const kFrench = ::testing::AddGlobalTestEnvironment(new FrenchTexts);

}  // namespace
