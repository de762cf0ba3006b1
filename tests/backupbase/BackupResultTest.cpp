/*
 * Checks how BackupResultBox turns a result into the icon and text of a message box. The first
 * test feeds one engine text with many engine codes through ZipEngineResult and compares each box
 * with the expected one. The second test fills the named fields of a result directly. Both compare
 * the exact text, including the "\r\n\r\n" paragraph breaks, so any change in wording or layout
 * shows up here.
 */
#include "backup/BackupResult.h"

#include "platform/ZipEngine.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <zip.h>

namespace {

// What the engine reports becomes the box the user reads: our own German text where we know the
// cause, the engine's code and text otherwise, nothing for a cancel.
TEST(BackupResultTest, EngineMessagesGiveTheirBoxes)
{
    // One row: the engine code fed in, and the icon and exact text the box must show for it. Icon
    // None with an empty text is the cancel case, where the user is shown nothing.
    struct Case {
        int code;
        BackupBoxIcon icon;
        QString text;
    };
    // Every row uses the same engine text, so the rows differ only in how each code frames it.
    // Most codes put it after a German sentence. The duplicate-name code adds a German clause
    // after it. The missing-member code quotes it as the missing file's name. ZIP_ER_MEMORY, which
    // has no German sentence, gives a warning made of "Fehlercode: ", the code's number, two
    // spaces and the text.
    const QList<Case> cases{
        {TZipEngine::kCancelledCode, BackupBoxIcon::None, QString()},
        {TZipEngine::kDamagedCode, BackupBoxIcon::Error,
         QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n"
                        "Adressen.ADT: more data than declared")},
        {TZipEngine::kDiskFullCode, BackupBoxIcon::Error,
         QStringLiteral("Auf dem Datenträger ist nicht genug Platz für die Dateien der Datensicherung.\r\n\r\n"
                        "Bitte schaffen Sie Platz und versuchen Sie es erneut.\r\n\r\n"
                        "Adressen.ADT: more data than declared")},
        {TZipEngine::kDuplicateNameCode, BackupBoxIcon::Error,
         QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n"
                        "Adressen.ADT: more data than declared: Ein Dateiname kommt darin zweimal vor.")},
        {ZIP_ER_CRC, BackupBoxIcon::Error,
         QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n"
                        "Adressen.ADT: more data than declared")},
        {ZIP_ER_NOZIP, BackupBoxIcon::Error,
         QStringLiteral("Die Datensicherung ist beschädigt und kann nicht eingespielt werden.\r\n\r\n"
                        "Adressen.ADT: more data than declared")},
        {TZipEngine::kMemberMissingCode, BackupBoxIcon::Error,
         QStringLiteral("Die Sicherungsdatei enthält keine gültige Datenbank!\r\n\r\n"
                        "Die Datei \"Adressen.ADT: more data than declared\" fehlt darin.")},
        {ZIP_ER_MEMORY, BackupBoxIcon::Warning,
         QStringLiteral("Fehlercode: 14  Adressen.ADT: more data than declared")},
    };
    for (const Case& c : cases) {
        const BackupBox box = BackupResultBox(ZipEngineResult(c.code, QStringLiteral("Adressen.ADT: more data than "
                                                                                     "declared")));
        // Streaming c.code into each expectation names the failing row, since the loop has no
        // SCOPED_TRACE.
        EXPECT_EQ(box.icon, c.icon) << c.code;
        EXPECT_EQ(box.text, c.text) << c.code;
    }
}

TEST(BackupResultTest, NamedFieldsFillTheText)
{
    // Designated initializers set only outcome, folder and names; every other field of the result
    // keeps its default.
    const BackupBox box = BackupResultBox({.outcome = BackupOutcome::ForeignFiles,
                                           .folder = QStringLiteral("/d/Datenbank"),
                                           .names = {QStringLiteral("a.txt"), QStringLiteral("b")}});
    EXPECT_EQ(box.icon, BackupBoxIcon::Error);
    // The folder is quoted, the names are joined with ", " in the order given, and the whole reads
    // as one error box.
    EXPECT_EQ(box.text, QStringLiteral("Das Datenbankverzeichnis \"/d/Datenbank\" enthält Dateien, die nicht zur "
                                       "Datenbank gehören:\r\n\r\na.txt, b\r\n\r\nBitte entfernen Sie diese, bevor "
                                       "Sie eine Sicherung einspielen."));
}

} // namespace
