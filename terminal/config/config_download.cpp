/*
 * Turns a snapshot of the parameter table into the lines a configuration download sends, and sends
 * them. planDownload walks the records in snapshot order, skipping macros, statistics records,
 * items not available on the board and empty later members of numbered families. It refuses items
 * holding control characters or a misplaced ';' and packs the rest as "id=value" joined by "; "
 * into lines of at most kDownloadLineMax. Macros m0, m1, ... follow, one per line. unsafeLineItem
 * applies the same character rules to an already written line. runDownload sends the planned lines
 * in order and stops at the first one not answered 1, or when stop is set.
 */
#include "config/config_download.h"

#include <algorithm>
#include <cstdio>

#include "config/config_line.h"

namespace {

bool isAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// The number after a family's letters when id is exactly those letters followed by digits.
int familyNumber(std::string_view id, std::string_view family) {
    // The id must be longer than the family prefix and hold only digits after it: "a16" gives 16,
    // while "ab" and "a" alone give -1.
    if (id.size() <= family.size() || id.substr(0, family.size()) != family) return -1;
    int n = 0;
    for (std::size_t i = family.size(); i < id.size(); ++i) {
        if (id[i] < '0' || id[i] > '9') return -1;
        n = n * 10 + (id[i] - '0');
    }
    return n;
}

// Empty later members of the numbered families are left out; their first members are always sent.
bool isLaterFamilyMember(std::string_view id) {
    // Later members are a16 onward, rq10 onward and every gr, grb and gre numbered 1 or more;
    // "grb1" is not read as family "gr", because 'b' is no digit.
    if (int n = familyNumber(id, "a"); n >= 16) return true;
    if (int n = familyNumber(id, "rq"); n >= 10) return true;
    if (int n = familyNumber(id, "gr"); n >= 1) return true;
    if (int n = familyNumber(id, "grb"); n >= 1) return true;
    if (int n = familyNumber(id, "gre"); n >= 1) return true;
    return false;
}

std::string item(const ParameterRecord& record) { return record.id + "=" + record.value; }

}  // namespace

std::string unsafeCharacter(std::string_view text, bool semicolonAllowed) {
    for (unsigned char c : text) {
        // Control characters and DEL are reported by their hex code, so a tab gives "0x09"; an
        // empty result means no such character was found.
        if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "0x%02x", c);
            return hex;
        }
        if (c == ';' && !semicolonAllowed) return "';'";
    }
    return {};
}

std::string unsafeItemReason(std::string_view id, std::string_view value) {
    if (auto reason = unsafeCharacter(id, false); !reason.empty()) return reason;
    // An id may never hold ';'; a value may hold it only when the id is a macro.
    return unsafeCharacter(value, isMacroId(id));
}

std::optional<UnsafeItem> unsafeLineItem(std::string_view line) {
    const ConfigLineItems split = splitConfigurationLine(line);
    for (const ConfigItem& item : split.items) {
        // Only a macro's value may hold ';' (not its name or type text).
        const bool macroValue = item.kind == ConfigItemKind::Value && isMacroId(item.id);
        std::string reason = unsafeCharacter(item.id, false);
        if (reason.empty()) reason = unsafeCharacter(item.value, macroValue);
        if (!reason.empty()) return UnsafeItem{std::string(item.id), reason};
    }
    // Text the parser stops at still reaches the board.
    if (std::string reason = unsafeCharacter(split.rest, false); !reason.empty()) {
        const std::string_view rest = split.rest;
        // The name reported is the rest up to '=', at most kIdMax characters; with no '=', find
        // returns npos and only kIdMax bounds it.
        return UnsafeItem{std::string(rest.substr(0, std::min(rest.find('='), kIdMax))), reason};
    }
    return std::nullopt;
}

DownloadPlan planDownload(const TableSnapshot& snapshot) {
    DownloadPlan plan;
    std::string line;
    bool flushAfterThis = false;
    auto flush = [&] {
        if (!line.empty()) plan.lines.push_back(line);
        line.clear();
    };

    for (const auto& record : snapshot.records) {
        // Ids that do not start with an ASCII letter are skipped, and so are macro ids, which the
        // second loop below sends.
        if (record.id.empty() || !isAsciiLetter(record.id[0]) || isMacroId(record.id)) continue;
        if (record.value.empty() && isLaterFamilyMember(record.id)) continue;
        if (record.statistics & 1u) continue;
        if (!isAvailableOnBoard(record, snapshot.identity)) continue;
        if (!unsafeItemReason(record.id, record.value).empty()) {
            plan.refused.push_back(record.id);
            continue;
        }
        const std::string next = item(record);
        plan.items.emplace_back(record.id, record.value);
        const std::size_t before = line.size();
        // Example: if line holds "ad=10s", the next item makes "ad=10s; xy=1". If that exceeds
        // kDownloadLineMax, the line is cut back to "ad=10s" and pushed, and "xy=1" starts the
        // next line.
        if (!line.empty()) line += "; ";
        line += next;
        // flushAfterThis, set after gf, pushes the line and puts the next item on a new line, so
        // gf always ends its line. An item longer than kDownloadLineMax on its own still goes out
        // alone on a line.
        if (line.size() > kDownloadLineMax || flushAfterThis) {
            line.resize(before);
            flush();
            line = next;
            flushAfterThis = false;
        }
        if (record.id == "gf") flushAfterThis = true;
    }
    flush();

    // Macros: m0, m1, ... up to the first id the table lacks; m0-m2 always, later ones when set.
    for (int n = 0;; ++n) {
        const std::string id = "m" + std::to_string(n);
        const ParameterRecord* found = nullptr;
        // Each macro number is looked up linearly; the loop ends at the first m-number the table
        // lacks, so any macros after a gap are not sent.
        for (const auto& record : snapshot.records)
            if (record.id == id) {
                found = &record;
                break;
            }
        if (!found) break;
        // From m3 on, an empty macro is skipped, but the search continues with the next number.
        if (n >= 3 && found->value.empty()) continue;
        if (!isAvailableOnBoard(*found, snapshot.identity)) continue;
        if (!unsafeItemReason(found->id, found->value).empty()) {
            plan.refused.push_back(found->id);
            continue;
        }
        // Each macro goes on a line of its own, unlike the packed items above.
        plan.lines.push_back(item(*found));
        plan.items.emplace_back(found->id, found->value);
    }
    return plan;
}

int runDownload(const DownloadPlan& plan, const std::function<int(std::string_view line)>& sendLine,
                const std::atomic<bool>* stop) {
    int answered = 0;
    for (const auto& line : plan.lines) {
        // stop is checked only before each line, so a line already being sent completes; a null
        // stop never ends the loop.
        if (stop && stop->load()) break;
        if (sendLine(line) != 1) break;
        ++answered;
    }
    // Equals plan.lines.size() only when every line was answered 1.
    return answered;
}
