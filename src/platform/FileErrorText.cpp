#include "platform/FileErrorText.h"

#include <QtGlobal>

#include <array>
#include <cerrno>

namespace {

struct ErrorText {
    int systemError;
    const char* text; // UTF-8
};

// ENOSPC keeps the words of Qt's German catalogue, which the program showed for it before.
constexpr std::array kTexts{
    ErrorText{ENOSPC, "Kein freier Speicherplatz auf dem Gerät vorhanden"},
    ErrorText{EDQUOT, "Der Speicherplatz, der Ihnen auf dem Gerät zusteht (Quota), ist aufgebraucht"},
    ErrorText{EFBIG, "Die Datei hat die Größe erreicht, die das System für eine Datei erlaubt"},
    ErrorText{EROFS, "Das Dateisystem ist schreibgeschützt"},
    ErrorText{EIO, "Ein- oder Ausgabefehler des Geräts"},
};

} // namespace

QString FileErrorText(int systemError)
{
    for (const ErrorText& entry : kTexts) {
        if (entry.systemError == systemError)
            return QString::fromUtf8(entry.text);
    }
    return qt_error_string(systemError);
}
