// VornTerm's window layout: the features' ids (from their headers) and the window's own
// (core/command_ids.h) in the places and order the window shows them.
#include "app/window_layout.h"

#include <algorithm>
#include <memory>

#include "app/terminal_top.h"
#include "config/clock_setting.h"
#include "config/config_session.h"
#include "core/command_ids.h"
#include "core/settings.h"
#include "factory/factory_feature.h"
#include "inputs/inputs_feature.h"
#include "online/online_feature.h"
#include "resources/toolbar_strip.h"
#include "transfer/card_feature.h"
#include "transfer/compile_feature.h"
#include "transfer/samba_feature.h"
#include "transfer/transfer_feature.h"

namespace {

// Page number of the configuration tab. terminalTopOf treats it apart: its feature's height goes
// into terminalTop as the grid height instead of replacing the result.
constexpr int kConfigTab = 1;
constexpr int kMacrosTab = 3;

// The terminal view's top under a tab: the tab's rule, or the height its feature reports.
std::function<int(int, int)> terminalTopOf(const TermProgram& program) {
    // Held through a shared_ptr, so every copy of the returned std::function uses the same rule
    // object.
    auto inputsHeader = std::make_shared<InputsHeaderRule>();
    // The program is captured by reference, so it must outlive the returned function.
    return [&program, inputsHeader](int page, int clientHeight) {
        const auto& tops = program.host.terminalTop;
        const auto featureTop = tops.find(page);
        // A page counts as reported only when it has an entry and that function is not empty.
        const bool reported = featureTop != tops.end() && featureTop->second;
        LayoutInputs in;
        in.page = page;
        in.clientHeight = clientHeight;
        if (reported && page == kConfigTab) in.configGridHeight = featureTop->second();
        in.inputsHeaderHeight = inputsHeader->apply(46);
        in.macrosHeaderHeight = 30;
        int y = terminalTop(in);
        // On other pages a reported height replaces the computed top, kept between 30 and
        // clientHeight - 110. For example, a report of 500 with clientHeight 400 gives min(500,
        // 290) = 290, and a clientHeight of 120 makes the upper bound 10, which max lifts to 30.
        if (page != kConfigTab && reported) y = std::max(30, std::min(featureTop->second(), clientHeight - 110));
        return y;
    };
}

}  // namespace

WindowLayout vorntermLayout(const TermProgram& program) {
    const Catalogue& texts = program.texts;
    // text follows the program's current catalogue; english always looks up the 'e' text and gives
    // an empty string for a missing key.
    auto text = [&](const char* key) { return msgText(texts, key); };
    auto english = [](const char* key) { return std::string(msgLookup(key, 'e').value_or("")); };
    const bool armMode = armcdtMode(program.settings);
    const bool debug = debugFlag(program.settings);
    const bool defaultProduct = program.product.isDefaultProduct();
    // The four configuration buttons sit at 10, 32, 54 and 76, 22 apart, so the next place is 98.
    // In arm mode those buttons are absent and the rest of the strip starts at 10.
    const int x0 = armMode ? 10 : 98;
    WindowLayout l;
    l.terminalTop = terminalTopOf(program);

    // The toolbar.
    if (!armMode) {
        l.buttons.push_back({kCmdLoadFromBoard, 10, toolbar_images::LoadFromBoard, text("McGetTip")});
        l.buttons.push_back({kCmdDownload, 32, toolbar_images::DownloadToBoard, text("McDownTip")});
        l.buttons.push_back({kCmdSaveFile, 54, toolbar_images::SaveToFile, text("McSave")});
        l.buttons.push_back({kCmdLoadFile, 76, toolbar_images::LoadFromFile, text("McLoad")});
    }
    l.buttons.push_back({kCmdSendTime, x0, toolbar_images::SendTime, text("McTime")});
    // The port box, the baud box and the Open button are the window's own (x0 + 31 to x0 + 251).
    l.buttons.push_back({kCmdPhoneBookButton, x0 + 251, toolbar_images::PhoneBook, text("Mphbook")});
    // The phone list is 200 wide from x0 + 272, ending at x0 + 472. The online check starts 10
    // later and is 60 wide, ending at x0 + 542, where the next button sits.
    l.fields.push_back({ToolbarFieldLayout::List, kCmdPhoneField, x0 + 272, 200, program.copies.phoneText});
    l.fields.push_back({ToolbarFieldLayout::Check, kCmdOnline, x0 + 482, 60, text("Mphonline")});
    l.buttons.push_back({kCmdShowData, x0 + 542, toolbar_images::InputsOnline, text("McBar")});
    l.buttons.push_back({cmd::kLanguageEnglish, x0 + 573, toolbar_images::English, "English"});
    l.buttons.push_back({cmd::kLanguageFrench, x0 + 594, toolbar_images::French, "Francais"});
    l.buttons.push_back({cmd::kLanguageGerman, x0 + 615, toolbar_images::German, "Deutsch"});
    // The factory test button follows German at x0 + 615, 21 further on, and appears only with the
    // debug setting.
    if (debug) l.buttons.push_back({kCmdFactoryTest, x0 + 636, toolbar_images::FactoryTest, "factory test"});

    // The menus.
    const MenuEntryLayout separator{};
    // The configuration menu is left out in arm mode, matching the toolbar buttons above.
    if (!armMode) {
        l.menus.push_back({text("MenConf"),
                           {{kCmdLoadFromBoard, text("McGet")},
                            {kCmdDownload, text("McDown")},
                            {kCmdEraseToFactory, text("McZ")},
                            {kCmdSendTime, text("McTime")},
                            {kCmdSendTimeHourBack, text("McTimS")},
                            {kCmdSendTimeAtSecond, text("McTimX")},
                            separator,
                            {kCmdSaveFile, text("McSave")},
                            {kCmdLoadFile, text("McLoad")},
                            {kCmdCompareFile, text("McCompare")}}});
    }
    l.menus.push_back({text("MenCom"),
                       {{kCmdPhoneBook, text("Mphbook")},
                        separator,
                        {cmd::kTerminalMode, text("MrTarget"), true, true},
                        {cmd::kModemMode, text("MrModem"), true}}});
    MenuLayout tools{text("MenTools"),
                     {{kCmdDownloadFirmware, text("Mdownload")}, {kCmdCardDownload, text("MdownloadF")}}};
    tools.entries.push_back(separator);
    // Three consecutive ids from kCmdModelE, labelled by modelStrings[0] to [2], which must
    // therefore hold at least three entries.
    for (int i = 0; i < 3; ++i) tools.entries.push_back({kCmdModelE + i, program.product.modelStrings[i]});
    tools.entries.push_back(separator);
    tools.entries.push_back({cmd::kLogNone, text("MlogNone"), true});
    tools.entries.push_back({cmd::kLogOn, text("MlogOn"), true});
    tools.entries.push_back({cmd::kLogDated, text("MlogDate"), true});
    // The log erase entry names the product's own log file.
    tools.entries.push_back({cmd::kLogErase, msgFormat(texts, "MlogErase", program.product.logFileName.c_str())});
    if (debug) {
        tools.entries.push_back(separator);
        tools.entries.push_back({cmd::kVerbose, text("Mverbose"), true});
        tools.entries.push_back({cmd::kTestPattern, "Special 1"});
    }
    l.menus.push_back(std::move(tools));
    // These two menus have no entries and carry a command id of their own.
    l.menus.push_back({text("MenClear"), {}, cmd::kClear});
    l.menus.push_back({text("MenStop"), {}, cmd::kStop});
    MenuLayout help{text("MenHelp"),
                    {{cmd::kUserGuide, text("MhGuide")},
                     separator,
                     {cmd::kManualEF, text("MhpdfE")},
                     {cmd::kManualEF2, text("MhpdfF")},
                     {cmd::kManualS, text("MhpdfS")}}};
    // The web site, version and About entries appear only for the default product, and their texts
    // stay English whatever the language.
    if (defaultProduct) {
        help.entries.push_back({cmd::kWebSite, english("Mweb")});
        help.entries.push_back(separator);
        help.entries.push_back(
            {cmd::kVersion, "VornTerm " + std::to_string(ProductIdentity::kVersion), false, false, true});
        help.entries.push_back({cmd::kAbout, english("Mabout"), false, false, true});
    }
    l.menus.push_back(std::move(help));
    if (debug) {
        l.menus.push_back({"debug",
                           {{kCmdSambaMode, "samba", true},
                            {kCmdSambaInit, "samba init"},
                            {kCmdOpenCom, "open com"},
                            {cmd::kLfOnEnter, "persil59", true},
                            {cmd::kCounters, "interns"}}});
    }

    // The main tabs.
    l.tabs.push_back({0, text("MtabTerm")});
    // Arm mode shows only the terminal and compile tabs. Otherwise the compile tab comes last, and
    // only for the default product.
    if (armMode) {
        l.tabs.push_back({kCompileTab, text("MtabComp")});
    } else {
        l.tabs.push_back({kConfigTab, text("MtabConf")});
        l.tabs.push_back({kInputsTab, text("MtabAnna"), true});
        l.tabs.push_back({kMacrosTab, text("MtabMacro"), true});
        l.tabs.push_back({kUploadTab, text("MtabUpld")});
        if (defaultProduct) l.tabs.push_back({kCompileTab, text("MtabComp")});
    }

    // The status line's factory test button and lamp.
    l.statusPlaces.push_back({kCmdFactoryTest, 450, 21});
    // The lamp's place takes two further numbers besides the command, x and width that the
    // button's place has.
    l.statusPlaces.push_back({kCmdFactoryLamp, 475, 18, 80, 16});
    return l;
}
