// glyphwin's tests check the dialog's French texts, the language they were first written in:
// the test binary starts in French; a test of another language switches for itself.
#include <gtest/gtest.h>

#include "glyphwin_texts.h"

namespace {

class FrenchTexts : public ::testing::Environment {
public:
    void SetUp() override { glyph::setDialogLanguage('f'); }
};

const auto* const kFrench = ::testing::AddGlobalTestEnvironment(new FrenchTexts);

}  // namespace
