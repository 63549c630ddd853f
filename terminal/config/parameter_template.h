// The constant parameter templates from which the working parameter table is reset.
//
// Two tables of kParameterCount records each, English and French, hold the same ids in the same
// order with the same availability and statistics fields; only the description differs. Records
// kTemplateUsed and later are free (empty id) for ids the templates do not know.
// currentTemplate picks the French one when the language letter is 'f', else the English one.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

inline constexpr int kParameterCount = 998;
inline constexpr int kTemplateUsed = 583;  // records 583..997 are free after a reset

struct TemplateRecord {
    std::string_view id;           // at most 6 characters; empty = free record
    std::uint32_t availableE = 0;  // 0 not on the model, 1 on it, N > 1 from firmware version N
    std::uint32_t availableF = 0;
    std::uint32_t availableS = 0;  // model S and every other letter
    std::uint32_t statistics = 0;  // bit 0: read-only statistics counter
    std::string_view description;  // Windows-1252 text
};

const std::array<TemplateRecord, kParameterCount>& englishTemplate();
const std::array<TemplateRecord, kParameterCount>& frenchTemplate();

// The template of a language letter: French for 'f' (or 'F'), English for every other letter.
inline const std::array<TemplateRecord, kParameterCount>& currentTemplate(char language) {
    return (language == 'f' || language == 'F') ? frenchTemplate() : englishTemplate();
}
