// Helpers shared by the configuration tests: a TermOutput that records message lines, and a table
// reset for a given identity.
#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "config/parameter_table.h"
#include "core/term_output.h"

class MessageRecorder : public TermOutput {
public:
    void termPutChar(char) override {}
    void termFlush() override {}
    void termMessage(std::string_view line) override {
        std::lock_guard lock(mutex_);
        messages_.emplace_back(line);
    }
    void logWrite(char, std::string_view) override {}

    std::vector<std::string> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    bool contains(std::string_view text) const {
        for (const auto& m : messages())
            if (m.find(text) != std::string::npos) return true;
        return false;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> messages_;
};

// A working table in the given language with the identity line applied.
inline void prepareTable(ParameterTable& table, std::string_view identity = "VornLog S v1404", char language = 'e') {
    setTemplateLanguage(table, language);
    applyBoardIdentity(table, identity);
}

inline const ParameterRecord& recordOf(const TableSnapshot& snapshot, std::string_view id) {
    for (const auto& record : snapshot.records)
        if (record.id == id) return record;
    static const ParameterRecord none;
    return none;
}
