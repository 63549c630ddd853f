// What the main window shows beside its own controls, as the application describes it: the image
// buttons and fields of the toolbar, the menus with their entries, the main tabs and the places of
// the status-line controls. The main window builds exactly this, in this order; an entry, button
// or field whose id has no action (core/feature_host.h) stays disabled. Texts are final (taken
// from the catalogue by whoever fills the layout).
#pragma once

#include <functional>

#include <string>
#include <vector>

struct ToolbarButtonLayout {
    int id = 0;
    int x = 0;      // left edge in the client area
    int image = 0;  // index in the toolbar strip (resources/toolbar_strip.h)
    std::string tooltip;
};

// A toolbar field with a drop-down list (editable) or a tri-state check button.
struct ToolbarFieldLayout {
    enum Kind { List, Check };
    Kind kind = List;
    int id = 0;
    int x = 0;
    int width = 0;
    std::string text;  // List: the field's first text; Check: the button's label
};

struct MenuEntryLayout {
    int id = 0;  // 0: a separator
    std::string text;
    bool checkable = false;
    bool checked = false;
    bool alwaysDisabled = false;  // shown greyed whatever the actions (version lines)
};

struct MenuLayout {
    std::string title;
    std::vector<MenuEntryLayout> entries;
    // A menu-bar entry that is a command itself (Clear, Stop): `id` with no entries.
    int id = 0;
};

struct TabLayout {
    int page = 0;  // 0: the terminal; others are TermFeatureHost::pages indices
    std::string title;
    bool fullWidth = false;  // the page spans the whole tab area (pages with inner tabs)
};

// Where a status-line control sits: x from the left, y from the bottom of the client area;
// width and height 0 keep its own size.
struct StatusPlaceLayout {
    int id = 0;
    int x = 0;
    int fromBottom = 0;
    int width = 0;
    int height = 0;
};

struct WindowLayout {
    std::vector<ToolbarButtonLayout> buttons;
    std::vector<ToolbarFieldLayout> fields;
    std::vector<MenuLayout> menus;  // before the window's own log, help and debug entries
    std::vector<TabLayout> tabs;
    std::vector<StatusPlaceLayout> statusPlaces;
    // Where the terminal view starts under main tab `page` in a tab area of clientHeight pixels
    // (the pages above it fill the rest). Unset: 30, the view under the tab bar.
    std::function<int(int page, int clientHeight)> terminalTop;
};
