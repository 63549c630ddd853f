// Edit detection for the pages whose edits the 100 ms tick writes back (the configuration grid and
// the other features' pages).
//
// A page fills its boxes from a table and the tick later commits them. Showing a page must never
// change a board's value, and a value the board sent after the fill must not be overwritten by an
// untouched, stale box. So each field remembers the text it was filled with, and the commit writes
// a field back only when its current text differs from that; the written text then counts as the
// fill, so one edit is written once.
//
// TickFormField is one field's memory (the grid keeps two per row); TickForm keeps them by control
// id for a page of fixed boxes. Texts are board bytes (std::string); a check box or a choice list
// is a field too, with a text of the page's choosing ("0"/"1", the entry's index).
//
//   TickForm form;
//   // filling the page (shown, rebuilt, or the board sent new values):
//   const std::string value = parameterValue(table, "ad").value_or("");
//   form.fill(751, value);
//   box751->setText(QString::fromLatin1(value.c_str()));
//   // the tick (commitEdits hook), box text as board bytes:
//   form.commit(751, box751->text().toLatin1().toStdString(),
//               [&](const std::string& typed) { setParameterValue(table, "ad", typed); });
//
// A field that was never filled counts as untouched: its text is not the page's to write back.
#pragma once

#include <functional>
#include <map>
#include <string>

struct TickFormField {
    std::string filled;  // what the field was filled with (or last committed)
    bool wasFilled = false;

    void fill(std::string text);
    // Whether the user changed the field since the last fill; the current text then counts as
    // filled, so the caller writes it back exactly once.
    bool takeEdit(const std::string& current);
};

class TickForm {
public:
    // The page put `text` into the field with this control id.
    void fill(int id, std::string text);
    // Whether the field was changed since its last fill (and takes the edit, as TickFormField does).
    bool takeEdit(int id, const std::string& current);
    // Runs write(current) when the field was changed since its last fill; returns whether it ran.
    bool commit(int id, const std::string& current, const std::function<void(const std::string&)>& write);
    // The text the field was last filled with; null for a field never filled.
    const std::string* filledText(int id) const;
    // Every field counts as never filled (the page's boxes are gone or belong to other records now).
    void forget();

private:
    std::map<int, TickFormField> fields_;
};
