#include "backup/DatabaseRecovery.h"
#include "backup/RestoreRecord.h"
#include "backup/WorkFolderOverlap.h"
#include "core/DMTestDatabase.h"
#include "platform/AppPaths.h"
#include "platform/ZipTestSupport.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace {

using Kind = TDatabaseRecovery::Kind;

// HOME points at a folder of the test while it lives.
class FakeHome {
public:
    explicit FakeHome(const QString& folder) : m_old(qgetenv("HOME")) { qputenv("HOME", folder.toUtf8()); }
    ~FakeHome() { qputenv("HOME", m_old); }
    FakeHome(const FakeHome&) = delete;
    FakeHome& operator=(const FakeHome&) = delete;

private:
    QByteArray m_old;
};

// Everything a folder holds: its files' hashes and its folders' names.
struct Contents {
    explicit Contents(const QString& folder)
        : files(folderHashes(folder)),
          folders(QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    {}
    bool operator==(const Contents&) const = default;

    std::map<QString, QByteArray> files;
    QStringList folders;
};

// A database with a user's folder of documents and a home folder of files beside it.
struct Beside {
    Beside() : home(db.env.root() + QStringLiteral("/Benutzer"))
    {
        db.connection.disconnect();
        for (const QString& folder : {documents(), home.folder})
            EXPECT_TRUE(QDir().mkpath(folder + QStringLiteral("/Unterordner")));
        writeText(documents() + QStringLiteral("/Brief.odt"), "Lieber Hans");
        writeText(home.folder + QStringLiteral("/.profile"), "PATH=/bin");
        writeText(home.folder + QStringLiteral("/Notizen.txt"), "Einkaufen");
    }

    QString documents() const { return db.env.root() + QStringLiteral("/Dokumente"); }

    void withPrevious() const
    {
        EXPECT_TRUE(QDir().mkpath(AppPaths::oldDatabaseFolder()));
        for (const QString& name : QDir(db.folder()).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(db.folder() + u'/' + name, AppPaths::oldDatabaseFolder() + u'/' + name));
    }

    TDatabaseRecovery start() const { return RecoverDatabaseFolder(db.folder(), newsDatabaseSchema()); }

    NewsTestDatabase db;
    struct Home {
        explicit Home(const QString& path) : folder(path), fake(path) {}
        QString folder;
        FakeHome fake;
    } home;
};

QString quoted(const QString& text)
{
    return u'"' + text + u'"';
}

QString staleText(const Beside& b, const QString& recordFolder)
{
    return QStringLiteral("Die Datei ") + quoted(AppPaths::workFolder() + QStringLiteral("/Einspielen.stand")) +
           QStringLiteral(" hält den Stand eines Einspielens in das Verzeichnis ") + quoted(recordFolder) +
           QStringLiteral(" fest; die Einstellungen nennen aber ") + quoted(b.db.folder()) +
           QStringLiteral(" als Datenbankverzeichnis. Sie gilt daher nicht und wurde entfernt. Kein Verzeichnis "
                          "wurde verändert.");
}

QString unreadableText()
{
    return QStringLiteral("Die Datei ") + quoted(AppPaths::workFolder() + QStringLiteral("/Einspielen.stand")) +
           QStringLiteral(" enthält keinen vollständigen Stand eines Einspielens. Sie gilt daher nicht und wurde "
                          "entfernt. Kein Verzeichnis wurde verändert.");
}

// A record names a folder other than the one the settings name, or it cannot be read whole: the
// start removes it, says so once in German and moves nothing, whatever step it tells of and
// whether "ADS_OLD" is there. The folder it names and the database folder stay as they were.
TEST(StaleRecordTest, ARecordOfAnotherFolderMovesNothing)
{
    struct Target {
        const char* name;
        std::function<QByteArray(const Beside&)> databaseLine; // without its line break
        std::function<QString(const Beside&)> watched;         // the folder the record would reach
        bool readable;                                         // the record names a folder
    };
    const auto line = [](const QString& folder) -> QByteArray { return "database=" + QUrl::toPercentEncoding(folder); };
    const QList<Target> targets{
        {"another folder with files", [&](const Beside& b) { return line(b.documents()); },
         [](const Beside& b) { return b.documents(); }, true},
        {"the home folder", [&](const Beside&) { return line(QDir::homePath()); },
         [](const Beside& b) { return b.home.folder; }, true},
        {"the root folder", [&](const Beside&) { return line(QStringLiteral("/")); },
         [](const Beside&) { return QStringLiteral("/"); }, true},
        {"a path with ..", [&](const Beside& b) { return line(b.db.folder() + QStringLiteral("/../Dokumente")); },
         [](const Beside& b) { return b.documents(); }, true},
        {"a link to another folder",
         [&](const Beside& b) {
             EXPECT_TRUE(QFile::link(b.documents(), b.db.env.root() + QStringLiteral("/Verweis")));
             return line(b.db.env.root() + QStringLiteral("/Verweis"));
         },
         [](const Beside& b) { return b.documents(); }, true},
        {"a relative path", [&](const Beside&) { return line(QStringLiteral("Dokumente")); },
         [](const Beside& b) { return b.documents(); }, false},
        {"a name of Qt's resources", [&](const Beside& b) { return line(u':' + b.documents()); },
         [](const Beside& b) { return b.documents(); }, false},
        {"the database folder cut short",
         [&](const Beside& b) {
             const QByteArray whole = line(b.db.folder());
             return whole.left(whole.size() - 4);
         },
         [](const Beside& b) { return b.db.folder().chopped(4); }, false},
    };
    const QList<QByteArray> steps{"step=moving-aside\n", "step=moving-aside\nprevious=none\n", "step=complete\n",
                                  "step=replacing\n"};
    for (const Target& target : targets) {
        for (const QByteArray& step : steps) {
            for (const bool previous : {false, true}) {
                SCOPED_TRACE(std::string(target.name) + " | " + step.toStdString() + (previous ? "ADS_OLD" : ""));
                Beside b;
                if (previous)
                    b.withPrevious();
                const QByteArray databaseLine = target.databaseLine(b);
                const bool cut = QByteArray(target.name).contains("cut");
                writeText(AppPaths::restoreRecordFile(), step + databaseLine + (cut ? "" : "\nkeptAside=\n"));
                const QString watched = target.watched(b);
                const Contents watchedBefore(watched);
                const Contents databaseBefore(b.db.folder());
                const Contents oldBefore(AppPaths::oldDatabaseFolder());
                const Contents besideBefore(b.db.env.root());
                const Contents aboveWatched(QFileInfo(watched).absolutePath());

                const TDatabaseRecovery recovery = b.start();

                EXPECT_EQ(recovery.kind, Kind::StaleRecordRemoved);
                const QString named =
                    QString::fromUtf8(QByteArray::fromPercentEncoding(databaseLine.mid(int(qstrlen("database=")))));
                EXPECT_EQ(DatabaseRecoveryText(recovery), target.readable ? staleText(b, named) : unreadableText());
                EXPECT_EQ(Contents(watched), watchedBefore);
                EXPECT_EQ(Contents(QFileInfo(watched).absolutePath()), aboveWatched);
                EXPECT_EQ(Contents(b.db.folder()), databaseBefore);
                EXPECT_EQ(Contents(AppPaths::oldDatabaseFolder()), oldBefore);
                EXPECT_EQ(QFileInfo::exists(AppPaths::oldDatabaseFolder()), previous);
                EXPECT_EQ(Contents(b.db.env.root()), besideBefore);
                EXPECT_FALSE(RestoreRecord::present());

                // Told once: the next start goes by what it finds, and says nothing of the record.
                const TDatabaseRecovery next = b.start();
                EXPECT_EQ(next.kind, previous ? Kind::OldLeft : Kind::Nothing);
                EXPECT_EQ(Contents(watched), watchedBefore);
                EXPECT_EQ(Contents(b.db.folder()), databaseBefore);
            }
        }
    }
}

// A record of the database folder named another way (through ".." or a link) is the database
// folder's: the start after an interrupted restore puts the previous database back.
TEST(StaleRecordTest, ARecordOfTheSameFolderNamedAnotherWayIsActedOn)
{
    for (const QString& spelling : {QStringLiteral("/Dokumente/../Datenbank/"), QStringLiteral("/Verweis")}) {
        SCOPED_TRACE(spelling.toStdString());
        Beside b;
        ASSERT_TRUE(QFile::link(b.db.folder(), b.db.env.root() + QStringLiteral("/Verweis")));
        b.withPrevious();
        const auto previous = folderHashes(b.db.folder());
        ASSERT_TRUE(QFile::remove(b.db.folder() + QStringLiteral("/Adressen.ADI")));
        const auto incomplete = folderHashes(b.db.folder());
        ASSERT_TRUE(
            RestoreRecord::write({TRestoreRecord::Step::MovingAside, b.db.env.root() + spelling, QString(), true}));

        const TDatabaseRecovery recovery = b.start();

        EXPECT_EQ(recovery.kind, Kind::Recovered);
        EXPECT_EQ(folderHashes(b.db.folder()), previous);
        EXPECT_EQ(folderHashes(recovery.keptAside), incomplete);
        EXPECT_TRUE(recovery.keptAside.startsWith(b.db.folder() + QStringLiteral("_unvollständig_")));
        EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));
    }
}

// A record of the database folder whose kept-aside name is none the start gives (a user's
// folder) is not believed: the box never says that folder was set aside, and it stays. What
// the record says of the database folder itself still counts.
TEST(StaleRecordTest, AKeptAsideNameTheStartDoesNotGiveIsNotBelieved)
{
    for (const TRestoreRecord::Step step :
         {TRestoreRecord::Step::MovingAside, TRestoreRecord::Step::Replacing, TRestoreRecord::Step::Complete}) {
        for (const bool hadDatabase : {true, false}) {
            SCOPED_TRACE(int(step) * 2 + int(hadDatabase));
            Beside b;
            const Contents documents(b.documents());
            const Contents database(b.db.folder());
            ASSERT_TRUE(RestoreRecord::write({step, b.db.folder(), b.documents(), hadDatabase}));

            const TDatabaseRecovery recovery = b.start();

            EXPECT_FALSE(DatabaseRecoveryText(recovery).contains(b.documents()))
                << DatabaseRecoveryText(recovery).toStdString();
            EXPECT_NE(recovery.keptAside, b.documents());
            EXPECT_EQ(Contents(b.documents()), documents);
            // Without "ADS_OLD" only a restore into a folder that was not there set it aside.
            const bool setAside = !hadDatabase && step != TRestoreRecord::Step::Complete;
            EXPECT_EQ(QFileInfo::exists(b.db.folder()), !setAside);
            EXPECT_TRUE(setAside || Contents(b.db.folder()) == database);
            EXPECT_EQ(recovery.kind, setAside ? Kind::IncompleteSetAside : Kind::Nothing);
            EXPECT_FALSE(RestoreRecord::present());
        }
    }
}

// Settings that name no path of the file system leave everything as it is; the look for an
// overlap with the work folders ends for them too.
TEST(StaleRecordTest, SettingsThatNameNoFolderOfTheFileSystemTouchNothing)
{
    Beside b;
    b.withPrevious();
    ASSERT_TRUE(RestoreRecord::write({TRestoreRecord::Step::MovingAside, b.db.folder(), QString(), true}));
    const Contents beside(b.db.env.root());
    const Contents database(b.db.folder());
    for (const QString& folder :
         QStringList{u':' + b.db.folder(), QStringLiteral(":Datenbank"), QStringLiteral("Datenbank")}) {
        SCOPED_TRACE(folder.toStdString());
        const TDatabaseRecovery recovery = RecoverDatabaseFolder(folder, newsDatabaseSchema());
        EXPECT_EQ(recovery.kind, Kind::Nothing);
        EXPECT_EQ(WorkFolderOverlapping(folder), std::nullopt);
        EXPECT_EQ(Contents(b.db.env.root()), beside);
        EXPECT_EQ(Contents(b.db.folder()), database);
        EXPECT_TRUE(RestoreRecord::present());
    }
}

} // namespace
