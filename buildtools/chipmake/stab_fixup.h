// Post-processing of chipmake's compile mode:
//  - the line-stab fix-up of an assembler file turns each ".stabn 68,0,line,label-function"
//    that avr-gcc writes into ".stabn 68,1,line,label": an absolute address, marked as a C
//    line (the assembler's own line stabs keep 0 in that field);
//  - the listing clean-up drops listing lines whose leading number is negative or repeats
//    the number of the line written before (the continuation lines of one source line).
// Each file is rewritten (whole, through a temporary file) only when something changed.
#pragma once

#include <string>
#include <string_view>

namespace vorn::chipmake {

// Fixed text of an assembler file; returns whether any line changed.
bool fixLineStabs(std::string_view text, std::string& fixed);

// Cleaned text of a listing; returns whether any line was left out.
bool cleanListing(std::string_view text, std::string& cleaned);

// File forms: an empty result means success, otherwise the reason after "fatal error ".
std::string fixLineStabsInFile(const std::string& path);
std::string cleanListingFile(const std::string& path);

}  // namespace vorn::chipmake
