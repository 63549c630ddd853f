// The prefixes an uploaded data line may begin with, and the resume point of a host file.
//
// A record begins with a time stamp ("yyyy:mm:dd hh:mm:ss ", optionally with ":mmm" milliseconds,
// or the same with the date "dd/mm/yyyy") or with a record counter ("nnn: "); a blank in a pattern
// also matches a tab. The upload resumes after the last time stamp of the host file and drops the
// records up to the counter of the last record already stored after it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Length of the time stamp starting the text (trailing blank included), or 0.
std::size_t timeStampPrefix(std::string_view text);
// Length of the time stamp or record counter starting the text, or 0.
std::size_t recordPrefix(std::string_view text);
// Length of the record counter ("...: ") starting the text, or 0.
std::size_t counterPrefix(std::string_view text);

struct ResumePoint {
    std::string timeStamp;   // the last time stamp (with its trailing blank), or empty
    std::string skipPrefix;  // the counter of the last record after it, or empty
};

// Read the last 100,000 bytes of the host file; empty values when it cannot be read.
ResumePoint resumePointOfFile(const std::string& path);
