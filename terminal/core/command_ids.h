// The command and control ids of the main window's own menu entries, buttons and fields. Every
// control carries its id as object name ("id803"); tests and the posted commands use the numbers,
// so they stay as they are. The features name their own ids in their headers; each number means
// one thing.
#pragma once

namespace cmd {
inline constexpr int kVerbose = 600;       // Tools (debug): transfers print more
inline constexpr int kTerminalMode = 601;  // Communication: the port talks to the board
inline constexpr int kModemMode = 602;     // Communication: the port talks to a modem
inline constexpr int kTestPattern = 603;   // Tools (debug): "Special 1"
inline constexpr int kLogNone = 604;       // Tools: no log; kLogNone + mode selects a log mode
inline constexpr int kLogOn = 605;
inline constexpr int kLogDated = 606;
inline constexpr int kLogErase = 607;
inline constexpr int kStop = 708;             // menu bar: Stop
inline constexpr int kLanguageEnglish = 716;  // toolbar: the language of the next start
inline constexpr int kLanguageFrench = 717;
inline constexpr int kLanguageGerman = 718;
inline constexpr int kWebSite = 751;      // Help
inline constexpr int kVersion = 753;      // Help, always disabled
inline constexpr int kAbout = 754;        // Help, always disabled
inline constexpr int kStatusField = 770;  // status line fields
inline constexpr int kTargetField = 771;
inline constexpr int kProgressField = 772;
inline constexpr int kClockField = 773;
inline constexpr int kStopwatch = 774;
inline constexpr int kPortBox = 800;  // toolbar
inline constexpr int kBaudBox = 801;
inline constexpr int kOpenPort = 803;
inline constexpr int kClear = 805;  // menu bar: Clear
inline constexpr int kMainTabs = 811;
inline constexpr int kLfOnEnter = 854;   // debug menu
inline constexpr int kCounters = 855;    // debug menu
inline constexpr int kPortName = 900;    // the open port's name in place of the port box
inline constexpr int kTypedChar = 911;   // a key typed into the terminal (payload: the byte)
inline constexpr int kLayout = 1057;     // lay the window out again
inline constexpr int kUserGuide = 7500;  // Help: the suite's user guide
inline constexpr int kManualEF = 7501;   // Help: the manuals
inline constexpr int kManualEF2 = 7502;
inline constexpr int kManualS = 7503;
}  // namespace cmd
