/*
 * Each field remembers the text it was last filled with or committed, and TickForm looks fields up
 * by control id. A commit therefore writes back only a text that differs from that one, and then
 * takes it as the new fill.
 */
#include "core/tick_form.h"

void TickFormField::fill(std::string text) {
    filled = std::move(text);
    wasFilled = true;
}

bool TickFormField::takeEdit(const std::string& current) {
    if (!wasFilled || current == filled) return false;
    filled = current;
    return true;
}

void TickForm::fill(int id, std::string text) { fields_[id].fill(std::move(text)); }

bool TickForm::takeEdit(int id, const std::string& current) {
    // An id that was never filled has no entry, so it counts as unchanged; find is used so that
    // nothing is created here.
    auto it = fields_.find(id);
    return it != fields_.end() && it->second.takeEdit(current);
}

bool TickForm::commit(int id, const std::string& current, const std::function<void(const std::string&)>& write) {
    if (!takeEdit(id, current)) return false;
    if (write) write(current);
    return true;
}

const std::string* TickForm::filledText(int id) const {
    auto it = fields_.find(id);
    return it != fields_.end() && it->second.wasFilled ? &it->second.filled : nullptr;
}

void TickForm::forget() { fields_.clear(); }
