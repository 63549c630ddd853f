// The board's memory card as the simulator sees it, and the "up" upload of a card file.
// CardStore is how the board reads and writes card files (a folder in the program, a map in
// tests); only plain base names are accepted. An Upload hands out the lines the board sends:
// ">" and a file line (text form) or ">" and hexadecimal pairs (binary form, "up -b"), starting
// after the resume point when one was given.
#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vorn::boardsim {

class CardStore {
public:
    virtual ~CardStore() = default;
    virtual std::optional<std::string> readFile(const std::string& name) = 0;
    virtual bool writeFile(const std::string& name, std::string_view data) = 0;
    virtual bool removeFile(const std::string& name) = 0;
    // Names and sizes of the card's files, sorted by name.
    virtual std::vector<std::pair<std::string, std::size_t>> listFiles() = 0;
};

// A card held in memory (tests).
class MemoryCard : public CardStore {
public:
    std::map<std::string, std::string> files;
    std::optional<std::string> readFile(const std::string& name) override;
    bool writeFile(const std::string& name, std::string_view data) override;
    bool removeFile(const std::string& name) override;
    std::vector<std::pair<std::string, std::size_t>> listFiles() override;
};

// A card file name is a plain base name: 1..64 characters, no path separator, no control
// character, not "." or "..", not starting with '.'.
bool isSafeCardName(std::string_view name);

// Length of the time stamp that starts the text ("yyyy:mm:dd hh:mm:ss ", optionally with
// ":mmm" milliseconds, or "dd/mm/yyyy ..."), trailing blank included; 0 when there is none.
std::size_t timeStampLength(std::string_view text);

// A sortable key of the time stamp that starts the text ("yyyymmddhhmmssmmm"), or empty.
std::string timeStampKey(std::string_view text);

// One line of the card listing ("ls"): the name in upper case as base and extension
// ("VORNLOG ADC 1234"), cut to 8 and 3 characters, then the size.
std::string cardListingLine(const std::string& name, std::size_t size);

inline constexpr std::size_t kBinaryBytesPerLine = 32;

struct Upload {
    std::string name;
    std::string data;     // the whole card file
    std::size_t pos = 0;  // next byte to send
    bool binary = false;
    long lines = 0;  // data lines handed out
};

// Prepares an upload of `data`. A resume text that starts with a time stamp makes the upload
// start after the last line whose time stamp is not later than it (its records that follow are
// sent again; the PC drops the ones it has). Another resume text is ignored.
Upload startUpload(std::string name, std::string data, bool binary, std::string_view resume);

// The next data line (">" included, no line end); false when the file is done.
bool nextUploadLine(Upload& upload, std::string& line);

}  // namespace vorn::boardsim
