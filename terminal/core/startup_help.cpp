// Start-up help texts (UTF-8 in the source; shown as Latin-1 like every terminal text).
#include "startup_help.h"

#include "text_encoding.h"

#include <initializer_list>

namespace {

// Puts a CR LF after each line, the last included, so an empty string in the list gives a blank
// line; e.g. {"a", "", "b"} gives "a\r\n\r\nb\r\n".
std::string join(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines) {
        text += line;
        text += "\r\n";
    }
    return text;
}

}  // namespace

// Picks the text by language letter: 'f' and 'd' get their own texts, any other letter the English
// one.
std::string startupHelpText(char language) {
    // The French and German texts hold accented letters written as UTF-8 in this source, so the
    // joined text passes through latin1FromUtf8 to match the view's 8-bit text.
    if (language == 'f')
        return latin1FromUtf8(join(
            {"VornLog S:", "1. Seléctionner un port COM, 115200 bd, ouvrir le port",
             "   (USB se présente comme un port COM virtuel)", "2. Configuration/Charger à partir de VornLog", "",
             "VornLog E, VornLog F:", "1. Seléctionner un port COM, 9600 bd, ouvrir le port",
             "2. Basculer VornLog en mode STOP ou Reset sans carte CF", "3. Configuration/Charger à partir de VornLog",
             "", "Chaque caractère reçu par la carte VornLog, apparaît dans cette fenêtre",
             "Chaque caractère frappé dans cette fenêtre est envoyé à la carte VornLog"}));
    if (language == 'd')
        return latin1FromUtf8(join(
            {"VornLog S:", "1. Wählen Sie einen COM Port, 115200 baud, Öffnen Sie den Port",
             "   (USB erscheint als virtueller COM Port)", "2. Konfiguration > Laden von VornLog", "",
             "VornLog E, VornLog F:", "1. Wählen Sie einen COM Port, 9600 baud, Öffnen Sie den Port",
             "2. Schalten Sie VornLog auf STOP, oder Reset ohne CompactFlash", "3. Konfiguration > Laden von VornLog",
             "", "Jedes Zeichen, das Sie hier eingeben, wird an VornLog geschickt",
             "Jedes von VornLog empfangene Zeichen wird in diesem Fenster angezeigt"}));
    // The English text is plain ASCII, so it is returned without conversion; like the others it
    // covers two groups of boards, one at 115200 baud and one at 9600.
    return join({"VornLog S:", "1. Select a COM port, 115200 baud, open the port",
                 "   (USB connection appears as a virtual COM port)", "2. Configuration/Load from board", "",
                 "VornLog E, VornLog F:", "1. Select a COM port, 9600 baud, open the port",
                 "2. Switch board to STOP, or reset board without CF", "3. Configuration/Load from board", "",
                 "Any char received from the target, appears in this window",
                 "Any char typed into this window, is sent to the target"});
}
