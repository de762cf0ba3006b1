/*
 * Reads and writes the program's settings as values under two registry keys in the local-machine
 * root. Every routine goes through withKey, which opens the key, runs the given work on it and
 * closes it. A key that will not open, or a registry exception, becomes an error box worded by the
 * routine. Readers return a default when a value is absent or the access fails. Folder settings
 * that are not absolute file-system paths read as empty.
 */
#include "core/SettingsStore.h"

#include "core/Records.h"
#include "desktop/MessageBoxes.h"
#include "desktop/ScreenCursor.h"
#include "platform/FileSystems.h"
#include "platform/RegistryStore.h"

#include <QDir>

#include <functional>

namespace {

const QString kNewsKey = QStringLiteral("Software\\KUB\\News");
const QString kDatabaseKey = QStringLiteral("Software\\KUB\\News\\Database");

const QString kSettingsFaulty = QStringLiteral("Registrierungeinträge für Einstellungen fehlerhaft!");
const QString kFolderFaulty = QStringLiteral("Registrierungeinträge für Verzeichniseinstellung fehlerhaft!");
const QString kRegistryAccess = QStringLiteral("Fehler beim Zugriff auf die Registrierungsdatenbank!");

// How a routine reports a registry exception: "#<number> <message>", or the exception's class
// name and message when number is 0.
struct Routine {
    QString key;
    QString keyMessage;
    int number;
    // number tags the message of an exception (0 selects the class-name form); resetsCursor sets
    // the default cursor before the box appears.
    bool resetsCursor;
};

void report(const Routine& routine, const QString& text)
{
    // Without this, a busy cursor set by the caller would stay over the message box.
    if (routine.resetsCursor)
        ScreenCursor::set(CursorShape::Default);
    MessageBoxes::error(text);
}

// Runs work on the routine's opened key; returns false after reporting a failure.
bool withKey(const Routine& routine, const std::function<void(RegistryStore&)>& work)
{
    try {
        RegistryStore registry;
        registry.setRoot(RegistryRoot::LocalMachine);
        // A key that does not open is reported with keyMessage, and work never runs.
        if (!registry.openKey(routine.key, false)) {
            report(routine, routine.keyMessage);
            return false;
        }
        work(registry);
        registry.closeKey();
        return true;
    } catch (const ERegistryException& e) {
        // For example, routine number 43 gives "#43 " followed by the exception's message.
        report(routine, routine.number != 0 ? QStringLiteral("#%1 %2").arg(routine.number).arg(e.message())
                                            : ERegistryException::className() + QStringLiteral(": ") + e.message());
        return false;
    }
}

// Nothing is resolved against the process's current folder: a relative folder counts as none,
// and so does a name of Qt's resources.
QString absoluteOrNone(const QString& folder)
{
    return IsFileSystemPath(folder) ? folder : QString();
}

} // namespace

void ReadDBPath(bool& Failed, QString& Path)
{
    // Failed is set again by the work when the value is absent or relative, or below when the key
    // fails. Path changes only on success.
    Failed = false;
    const QString keyMessage = QStringLiteral("Werte für den Datenbankzugriff konnten nicht gelesen werden!");
    const bool opened = withKey({kDatabaseKey, keyMessage, 43, true}, [&](RegistryStore& registry) {
        const bool stored = registry.valueExists(QStringLiteral("DBPath"));
        const QString value = stored ? registry.readString(QStringLiteral("DBPath")) : QString();
        // An empty value is the database module's to report; a relative one counts as missing.
        if (stored && (value.isEmpty() || IsFileSystemPath(value))) {
            Path = value;
        } else {
            Failed = true;
            // withKey reports only key and exception failures, so the missing or relative value is
            // reported here. For example, "News" is refused, while an absolute folder is kept.
            MessageBoxes::error(keyMessage);
        }
    });
    // withKey has already shown its own message.
    if (!opened)
        Failed = true;
}

bool LoadOptions(TOptionData& Data)
{
    const bool ok = withKey({kNewsKey, kSettingsFaulty, 94, true}, [&](RegistryStore& registry) {
        if (registry.valueExists(QStringLiteral("ImportPath")))
            Data.ImportPath = registry.readString(QStringLiteral("ImportPath"));
        if (registry.valueExists(QStringLiteral("TemplatePath")))
            Data.TemplatePath = registry.readString(QStringLiteral("TemplatePath"));
        if (registry.valueExists(QStringLiteral("DFUE")))
            Data.DialUp = registry.readInteger(QStringLiteral("DFUE")) == 0;
    });
    // Values read before an exception stay in Data, and MailsPerConnection is left untouched.
    if (!ok)
        return false;
    // MAO goes through its own routine. Its failure shows a box, but the result here is still
    // true, with 0.
    Data.MailsPerConnection = ReadMailsPerConnection();
    return true;
}

bool SaveOptions(const TOptionData& Data)
{
    const bool ok = withKey({kNewsKey, kSettingsFaulty, 126, true}, [&](RegistryStore& registry) {
        registry.writeString(QStringLiteral("ImportPath"), Data.ImportPath);
        registry.writeString(QStringLiteral("TemplatePath"), Data.TemplatePath);
        registry.writeInteger(QStringLiteral("DFUE"), Data.DialUp ? 0 : 1);
    });
    if (!ok)
        return false;
    // A failed write of MAO is shown by its routine but does not change the result.
    WriteMailsPerConnection(Data.MailsPerConnection);
    return true;
}

namespace {

QString readOptionalString(const Routine& routine, const QString& name)
{
    QString result;
    // The result stays empty when the value is absent or the key fails; withKey has already
    // reported a failure.
    withKey(routine, [&](RegistryStore& registry) {
        if (registry.valueExists(name))
            result = registry.readString(name);
    });
    return result;
}

} // namespace

QString ReadImportPath()
{
    return absoluteOrNone(readOptionalString({kNewsKey, kFolderFaulty, 129, true}, QStringLiteral("ImportPath")));
}

QString ReadTemplatePath()
{
    return absoluteOrNone(readOptionalString({kNewsKey, kFolderFaulty, 164, true}, QStringLiteral("TemplatePath")));
}

bool ReadDialUp()
{
    // Unlike LoadOptions, which keeps the caller's default, an absent DFUE or a failed read gives
    // false here.
    bool dialUp = false;
    const Routine routine{kNewsKey, QStringLiteral("Registrierungeinträge für Verbindungseinstellung fehlerhaft!"), 168,
                          true};
    withKey(routine, [&](RegistryStore& registry) {
        if (registry.valueExists(QStringLiteral("DFUE")))
            dialUp = registry.readInteger(QStringLiteral("DFUE")) == 0;
    });
    return dialUp;
}

QString ReadVersion()
{
    return readOptionalString({kNewsKey, kRegistryAccess, 368, true}, QStringLiteral("Ver"));
}

void WriteVersion(const QString& Value)
{
    withKey({kNewsKey, kRegistryAccess, 401, true},
            [&](RegistryStore& registry) { registry.writeString(QStringLiteral("Ver"), Value); });
}

int ReadMailsPerConnection()
{
    int result = 0;
    // Number 0 reports an exception by class name and message, and the cursor is left as it is.
    withKey({kNewsKey, kRegistryAccess, 0, false}, [&](RegistryStore& registry) {
        if (registry.valueExists(QStringLiteral("MAO")))
            result = registry.readInteger(QStringLiteral("MAO"));
    });
    return result;
}

void WriteMailsPerConnection(int Value)
{
    withKey({kNewsKey, kRegistryAccess, 0, false},
            [&](RegistryStore& registry) { registry.writeInteger(QStringLiteral("MAO"), Value); });
}
