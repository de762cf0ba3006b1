/*
 * Table-driven tests of the settings readers and writers. readerCases gives each routine a valid
 * value line and one of the wrong type, a runner that renders its result as text, the expected
 * results and box messages, and whether it resets the cursor. prepare writes the settings for one
 * of four states, and the main test runs every routine in every state with a fresh environment and
 * recorder. It checks the result, the box texts and icon, and whether the hourglass set beforehand
 * was reset to default. Further tests cover folders that are not absolute paths, the differing
 * dial-up readers, and the writers' storing and key errors.
 */
#include "core/SettingsStore.h"

#include "core/Records.h"
#include "desktop/MessageBoxes.h"
#include "support/TestEnvironment.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

// KeyMissing removes the routine's key, ValueMissing keeps the key without its value, WrongType
// stores the value with the wrong registry type, and Valid stores a proper value.
enum class State { KeyMissing, ValueMissing, WrongType, Valid };

struct RoutineCase {
    const char* name;
    // The value lines that make the routine's value valid and of the wrong type.
    QString validLine;
    QString wrongLine;
    // True when the value lives in the database section, the second argument of
    // writeStandardRegistry, rather than the first.
    bool databaseKey;
    // Runs the routine and returns its result as text.
    std::function<QString()> run;
    QString validResult;
    // The result expected when a routine fails or its value is missing.
    QString neutralResult; // after a failure and for a missing value
    QString keyMessage;
    QString wrongTypeMessage;
    // Whether a shown box first sets the hourglass back to the default cursor.
    bool resetsCursor;
};

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

const QString kSettings = QStringLiteral("Registrierungeinträge für Einstellungen fehlerhaft!");
const QString kFolders = QStringLiteral("Registrierungeinträge für Verzeichniseinstellung fehlerhaft!");
const QString kAccess = QStringLiteral("Fehler beim Zugriff auf die Registrierungsdatenbank!");
const QString kDatabase = QStringLiteral("Werte für den Datenbankzugriff konnten nicht gelesen werden!");

// Builds a numbered wrong-type message, for example "#43 " and "DBPath" give "#43 Ungültiger
// Datentyp für 'DBPath'".
QString wrongType(const char* number, const char* value)
{
    return QString::fromLatin1(number) + QStringLiteral("Ungültiger Datentyp für '") + QString::fromLatin1(value) +
           u'\'';
}

QList<RoutineCase> readerCases()
{
    return {
        {"ReadDBPath", QStringLiteral("\"DBPath\"=\"/db\""), QStringLiteral("\"DBPath\"=dword:00000001"), true,
         []() -> QString {
             // ReadDBPath reports through out parameters. The path starts as "untouched" to show
             // that a failure leaves it alone: a valid value yields "false /db" and a failure
             // "true untouched".
             bool failed = false;
             QString path = QStringLiteral("untouched");
             ReadDBPath(failed, path);
             return boolText(failed) + u' ' + path;
         },
         QStringLiteral("false /db"), QStringLiteral("true untouched"), kDatabase, wrongType("#43 ", "DBPath"), true},
        {"ReadImportPath", QStringLiteral("\"ImportPath\"=\"/imp\""), QStringLiteral("\"ImportPath\"=dword:00000001"),
         false, []() -> QString { return ReadImportPath(); }, QStringLiteral("/imp"), QString(), kFolders,
         wrongType("#129 ", "ImportPath"), true},
        {"ReadTemplatePath", QStringLiteral("\"TemplatePath\"=\"/tpl\""),
         QStringLiteral("\"TemplatePath\"=dword:00000001"), false, []() -> QString { return ReadTemplatePath(); },
         QStringLiteral("/tpl"), QString(), kFolders, wrongType("#164 ", "TemplatePath"), true},
        {"ReadDialUp", QStringLiteral("\"DFUE\"=dword:00000000"), QStringLiteral("\"DFUE\"=\"0\""), false,
         []() -> QString { return boolText(ReadDialUp()); }, QStringLiteral("true"), QStringLiteral("false"),
         QStringLiteral("Registrierungeinträge für Verbindungseinstellung fehlerhaft!"), wrongType("#168 ", "DFUE"),
         true},
        {"ReadVersion", QStringLiteral("\"Ver\"=\"1.2\""), QStringLiteral("\"Ver\"=dword:00000001"), false,
         []() -> QString { return ReadVersion(); }, QStringLiteral("1.2"), QString(), kAccess,
         wrongType("#368 ", "Ver"), true},
        {"ReadMailsPerConnection", QStringLiteral("\"MAO\"=dword:00000007"), QStringLiteral("\"MAO\"=\"7\""), false,
         []() -> QString { return QString::number(ReadMailsPerConnection()); }, QStringLiteral("7"),
         QStringLiteral("0"), kAccess, QStringLiteral("ERegistryException: Ungültiger Datentyp für 'MAO'"), false},
        {"LoadOptions",
         QStringLiteral("\"ImportPath\"=\"/i\"\n\"TemplatePath\"=\"/t\"\n\"DFUE\"=dword:00000001\n"
                        "\"MAO\"=dword:00000005"),
         QStringLiteral("\"DFUE\"=\"1\""), false,
         []() -> QString {
             TOptionData data;
             const bool ok = LoadOptions(data);
             // The result reads as ok, DialUp, the two paths and the count. Empty paths leave runs
             // of spaces, as in "false true   0".
             return boolText(ok) + u' ' + boolText(data.DialUp) + u' ' + data.ImportPath + u' ' + data.TemplatePath +
                    u' ' + QString::number(data.MailsPerConnection);
         },
         QStringLiteral("true false /i /t 5"), QStringLiteral("false true   0"), kSettings, wrongType("#94 ", "DFUE"),
         true},
    };
}

void prepare(const TestEnvironment& env, const RoutineCase& c, State state)
{
    // ValueMissing gets no value line, so the key is written without that value.
    const QString line = state == State::Valid ? c.validLine : state == State::WrongType ? c.wrongLine : QString();
    switch (state) {
    case State::KeyMissing:
        // Only one key header is written. A database routine keeps a header without its own
        // section, and the others point to an unrelated key.
        env.writeRegistry(c.databaseKey ? QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\KUB\\News]\n")
                                        : QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Other]\n"));
        break;
    default:
        // The line goes to the routine's own section and the other section gets nothing extra.
        env.writeStandardRegistry(c.databaseKey ? QString() : line, c.databaseKey ? line : QString());
        break;
    }
}

TEST(SettingsStore, ReadersOverKeyAndValueStates)
{
    for (const RoutineCase& c : readerCases()) {
        for (State state : {State::KeyMissing, State::ValueMissing, State::WrongType, State::Valid}) {
            SCOPED_TRACE(std::string(c.name) + " state " + std::to_string(static_cast<int>(state)));
            TestEnvironment env;
            prepare(env, c, state);
            MessageBoxRecorder boxes;
            // The hourglass is set first, so after shows whether the routine reset it.
            ScreenCursor::set(CursorShape::Hourglass);
            const QString result = c.run();
            const CursorShape after = ScreenCursor::current();
            ScreenCursor::set(CursorShape::Default);

            QStringList expectedTexts;
            QString expectedResult = c.neutralResult;
            bool cursorReset = false;
            switch (state) {
            case State::KeyMissing:
                expectedTexts = {c.keyMessage};
                cursorReset = c.resetsCursor;
                break;
            case State::ValueMissing:
                // Only the database path reports a missing value, and it does so without resetting
                // the cursor. The other routines stay silent and return their neutral result.
                if (c.databaseKey)
                    expectedTexts = {c.keyMessage}; // shown without resetting the cursor
                // A missing value is no failure for LoadOptions: it answers true and keeps the
                // defaults.
                if (QString::fromLatin1(c.name) == QStringLiteral("LoadOptions"))
                    expectedResult = QStringLiteral("true true   0");
                break;
            case State::WrongType:
                expectedTexts = {c.wrongTypeMessage};
                cursorReset = c.resetsCursor;
                break;
            case State::Valid:
                expectedResult = c.validResult;
                break;
            }
            // A missing key, by contrast, makes LoadOptions answer false.
            if (state == State::KeyMissing && QString::fromLatin1(c.name) == QStringLiteral("LoadOptions"))
                expectedResult = QStringLiteral("false true   0");
            EXPECT_EQ(result, expectedResult);
            EXPECT_EQ(boxes.texts(), expectedTexts);
            for (const auto& box : boxes.boxes())
                EXPECT_EQ(box.icon, MsgIcon::Error);
            EXPECT_EQ(after, cursorReset ? CursorShape::Default : CursorShape::Hourglass);
        }
    }
}

// A folder that is no absolute path of the file system (relative, or a name of Qt's resources)
// counts as none: for the database the settings are faulty, the other folders are empty.
TEST(SettingsStore, AFolderThatIsNoPathOfTheFileSystemCountsAsNone)
{
    // "db" is relative, and ":/db" and ":db" name Qt resources.
    for (const QString& folder : {QStringLiteral("db"), QStringLiteral(":/db"), QStringLiteral(":db")}) {
        SCOPED_TRACE(folder.toStdString());
        TestEnvironment env;
        env.writeStandardRegistry(QStringLiteral("\"ImportPath\"=\"%1\"\n").arg(folder),
                                  QStringLiteral("\"DBPath\"=\"%1\"\n").arg(folder));
        MessageBoxRecorder boxes;
        bool failed = false;
        QString path = QStringLiteral("untouched");
        ReadDBPath(failed, path);
        // For the database, such a folder is a settings failure that leaves the path untouched and
        // shows the database box. The import folder just reads as empty, with no box.
        EXPECT_TRUE(failed);
        EXPECT_EQ(path, QStringLiteral("untouched"));
        EXPECT_EQ(boxes.texts(), QStringList{kDatabase});
        EXPECT_EQ(ReadImportPath(), QString());
    }
}

TEST(SettingsStore, TheTwoDialUpReadersDifferOnlyWhileTheValueIsMissing)
{
    // Each case is the DFUE line followed by what LoadOptions and ReadDialUp should report.
    const struct {
        QString line;
        bool loadOptions;
        bool readDialUp;
    } cases[] = {
        {QString(), true, false},
        {QStringLiteral("\"DFUE\"=dword:00000000"), true, true},
        {QStringLiteral("\"DFUE\"=dword:00000001"), false, false},
        {QStringLiteral("\"DFUE\"=dword:00000002"), false, false},
    };
    // A stored 0 reads as dial-up in both readers, and stored values of 1 and 2 read as not
    // dial-up in both. With the value missing, LoadOptions answers true and ReadDialUp false.
    for (const auto& c : cases) {
        TestEnvironment env;
        env.writeStandardRegistry(c.line);
        MessageBoxRecorder boxes;
        TOptionData data;
        EXPECT_TRUE(LoadOptions(data));
        EXPECT_EQ(data.DialUp, c.loadOptions) << c.line.toStdString();
        EXPECT_EQ(ReadDialUp(), c.readDialUp) << c.line.toStdString();
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
}

TEST(SettingsStore, WritersStoreAndReportMissingKeys)
{
    {
        TestEnvironment env;
        env.writeStandardRegistry();
        MessageBoxRecorder boxes;
        TOptionData data;
        data.DialUp = false;
        data.ImportPath = QStringLiteral("/imp ä");
        data.TemplatePath = QStringLiteral("/tpl");
        data.MailsPerConnection = 25;
        EXPECT_TRUE(SaveOptions(data));
        WriteVersion(QStringLiteral("1.2"));
        TOptionData back;
        EXPECT_TRUE(LoadOptions(back));
        EXPECT_FALSE(back.DialUp);
        EXPECT_EQ(back.ImportPath, data.ImportPath);
        EXPECT_EQ(back.TemplatePath, data.TemplatePath);
        EXPECT_EQ(back.MailsPerConnection, 25);
        EXPECT_EQ(ReadVersion(), QStringLiteral("1.2"));
        // DialUp false is stored as dword 1, the inverse of the flag.
        EXPECT_TRUE(env.readRegistry().contains(QStringLiteral("\"DFUE\"=dword:00000001")));
        EXPECT_TRUE(boxes.boxes().isEmpty());
    }
    {
        TestEnvironment env;
        env.writeRegistry(QStringLiteral("[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\n"));
        MessageBoxRecorder boxes;
        // With only an unrelated key present, SaveOptions answers false with the settings box, and
        // the two other writers each show the access box.
        EXPECT_FALSE(SaveOptions(TOptionData()));
        WriteVersion(QStringLiteral("1.2"));
        WriteMailsPerConnection(3);
        EXPECT_EQ(boxes.texts(), (QStringList{kSettings, kAccess, kAccess}));
        // A failed write does not create the missing key.
        EXPECT_FALSE(env.readRegistry().contains(QStringLiteral("KUB")));
    }
}

} // namespace
