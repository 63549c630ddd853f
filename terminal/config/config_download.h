// "Download to board": the table is sent back to the board in lines of 'id=value' items joined by
// "; ", each line answered "Ok" before the next is sent.
//
// planDownload works on a snapshot taken when the download starts, so a board that reboots (an
// identity line resets the table) cannot make it send empty values. It skips free records, macros
// (sent last, each alone), empty later members of numbered families, statistics records and
// records the board model lacks; it keeps lines within 61 characters (a longer single item stands
// alone) and makes gf the last item of its line. A value (or id) that would run a second board
// command (a ';' outside a macro, or any control character) refuses the whole download before
// anything is sent. runDownload sends the lines and stops at the first failure or stop request.
#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/parameter_table.h"

inline constexpr std::size_t kDownloadLineMax = 61;

struct DownloadPlan {
    std::vector<std::string> lines;                          // in sending order, macros last
    std::vector<std::string> refused;                        // ids whose item cannot be sent safely
    std::vector<std::pair<std::string, std::string>> items;  // (id, value) of every item sent, in order
};

DownloadPlan planDownload(const TableSnapshot& snapshot);

// The first character of text that would end the board command it belongs to: "';'" (unless
// semicolons are allowed) or a control character as "0x0a"; empty when there is none.
std::string unsafeCharacter(std::string_view text, bool semicolonAllowed);

// Why an item cannot be sent, or nothing: the offending character of the id or the value, as
// unsafeCharacter names it (a macro's value may hold ';').
std::string unsafeItemReason(std::string_view id, std::string_view value);

// A single configuration line checked as the download checks its items; the whole line counts,
// also text the parser would not read. The first unsafe item's id and character, or nothing.
struct UnsafeItem {
    std::string id;
    std::string character;
};
std::optional<UnsafeItem> unsafeLineItem(std::string_view line);

// Sends each line with sendLine (1 = answered "Ok"); stops at the first failure or when stop is
// set. Returns the number of lines answered "Ok".
int runDownload(const DownloadPlan& plan, const std::function<int(std::string_view line)>& sendLine,
                const std::atomic<bool>* stop = nullptr);
