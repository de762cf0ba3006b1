/*
 * Drives the main window's "Sichern" (backup) and "Einspielen" (restore) menu items end to end
 * against a test database. The target picker, free-space query, volume list, archive picker and
 * volume-folder picker are replaced by lambdas that read fixture fields. Because those lambdas
 * capture `this`, a test can change target, freeSpace, pollHook, archive or volumeFolder after the
 * window exists and before it triggers a menu item. The message box recorder collects every shown
 * text and hands out queued answers, so each test checks the whole sequence of boxes. The poll
 * hook runs inside each progress window and lets a test read labels, check Tmp permissions,
 * cancel, or re-enter the menu mid-run.
 */
#include "app/Main.h"
#include "backup/BackupUSPForm.h"
#include "controls/TFlatSB.h"
#include "core/NewsModuleFixture.h"
#include "desktop/MessageBoxes.h"
#include "platform/AppPaths.h"
#include "platform/VolumeProvider.h"
#include "platform/ZipEngine.h"
#include "platform/ZipTestSupport.h"
#include "platform/ZipVolumeWriter.h"
#include "support/FileModes.h"

#include <QAction>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>

namespace {

// Reports whatever `list` holds as the mounted volumes. SetUp puts one fixed root, one removable
// and one optical volume in it, under the fixture root.
class FakeVolumes : public VolumeProvider {
public:
    QList<VolumeInfo> list;
    QList<VolumeInfo> volumes() const override { return list; }
};

// Tmp and what lies in it when its rights reach beyond the owner's, as "name:mode".
QStringList widerThanOwnerInTmp()
{
    // Tmp itself is expected at 0700 and each file in it at 0600. Any other mode is recorded in
    // octal, so a file at 0644 named x becomes "x:644". Subfolders are not listed, only files
    // (hidden ones included).
    const QString tmp = AppPaths::tmpFolder();
    QStringList wide;
    if (FileMode(tmp) != 0700)
        wide.append(QStringLiteral("Tmp:") + QString::number(FileMode(tmp), 8));
    for (const QString& name : QDir(tmp).entryList(QDir::Files | QDir::Hidden)) {
        if (const int mode = FileMode(tmp + u'/' + name); mode != 0600)
            wide.append(name + u':' + QString::number(mode, 8));
    }
    return wide;
}

QString todaysArchive()
{
    // The archive name the backup is expected to write today, with the date in dd.MM.yyyy form.
    return QStringLiteral("BackupNews_") + QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")) +
           QStringLiteral(".zip");
}

// The main window on the fixture's database, with backup and restore reaching only fakes.
class BackupRestoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The root is resolved through symlinks so that the mount points listed below have the
        // canonical form of targets under the root.
        const QString root = QFileInfo(module.root()).canonicalFilePath();
        volumes.list = {
            {QStringLiteral("/"), QStringLiteral("/dev/sda1"), QStringLiteral("ext4"), VolumeKind::Fixed, {}},
            {root + QStringLiteral("/usb"),
             QStringLiteral("/dev/sdb1"),
             QStringLiteral("vfat"),
             VolumeKind::Removable,
             {}},
            {root + QStringLiteral("/cd"),
             QStringLiteral("/dev/sr0"),
             QStringLiteral("iso9660"),
             VolumeKind::Optical,
             {}}};
        // Creates the default target and the two mount folders. An ASSERT failing here stops the
        // test before the window is built.
        for (const QString& name : {QStringLiteral("/Sicherung"), QStringLiteral("/usb"), QStringLiteral("/cd")})
            ASSERT_TRUE(QDir().mkpath(module.root() + name));
        // By default the backup goes to a folder on the fixed volume.
        target = module.root() + QStringLiteral("/Sicherung");
        // The global data module is set before the window is built and is cleared in TearDown only
        // after the window is destroyed.
        DM2 = module.dm.get();
        makeWindow();
    }
    void TearDown() override
    {
        // The window goes first, while the database module it uses still exists.
        form.reset();
        DM2 = nullptr;
    }

    void makeWindow()
    {
        TMainFormSeams seams;
        seams.backup.volumes = &volumes;
        seams.backup.chooseTarget = [this]() -> std::optional<QString> {
            // Counts every time the picker is asked. An empty target stands for the user
            // cancelling the picker.
            ++targetQuestions;
            return target.isEmpty() ? std::nullopt : std::optional<QString>(target);
        };
        // Calls through the member, so a test that assigns freeSpace later still reaches the
        // backup.
        seams.backup.freeSpace = [this](const QString& folder) { return freeSpace(folder); };
        // pollHook is read when the progress window is created, that is, during the menu action.
        // Tests therefore set it before triggering.
        seams.backup.formCreated = [this](TBackupUSPForm& window) { window.setPollHook(pollHook); };
        // restoreSeams is copied here once, so later changes to it do not reach this window.
        seams.restore = restoreSeams;
        seams.restore.chooseArchive = [this] { return archive; };
        // The second argument is ignored; the folder depends only on the part number.
        seams.restore.chooseVolumeFolder = [this](int part, const QString&) { return volumeFolder(part); };
        seams.restore.formCreated = [this](TBackupUSPForm& window) { window.setPollHook(pollHook); };
        form = std::make_unique<TMainForm>(seams);
    }

    void trigger(const QString& caption)
    {
        // Looks up the item by its caption in the Datensicherung1 menu and triggers only the first
        // match.
        for (QAction* action : form->Datensicherung1->actions()) {
            if (action->text() == caption) {
                action->trigger();
                return;
            }
        }
        // FAIL only returns from this helper; the calling test goes on after the failure is
        // recorded.
        FAIL() << "no menu item " << caption.toStdString();
    }

    QString backUp()
    {
        trigger(QStringLiteral("Sichern"));
        // Returns the path the archive should have. Whether it exists is left to the caller.
        return target + u'/' + todaysArchive();
    }

    // Deletes every recipient, then restores path through the menu, confirming it.
    void restoreOverEmptiedRecipients(const QString& path)
    {
        // Emptying the recipients makes the restore's effect visible as the return of the
        // backed-up rows.
        module.dm->AdsConnection1.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Adressen"));
        boxes.clear();
        archive = path;
        // The single Yes answers the restore's confirmation box.
        boxes.answerNext(MsgAnswer::Yes);
        trigger(QStringLiteral("Einspielen"));
    }

    NewsModuleFixture module;
    MessageBoxRecorder boxes;
    FakeVolumes volumes;
    QString target;
    int targetQuestions = 0;
    // By default every folder reports 1 TiB (2^40 bytes) free, so no space check refuses.
    std::function<qint64(const QString&)> freeSpace = [](const QString&) { return qint64(1) << 40; };
    std::function<void(TBackupUSPForm&)> pollHook;
    TRestoreSeams restoreSeams;
    std::optional<QString> archive;
    // By default no folder is offered for a missing volume.
    std::function<std::optional<QString>(int part)> volumeFolder = [](int) { return std::optional<QString>(); };
    std::unique_ptr<TMainForm> form;
};

TEST_F(BackupRestoreTest, ARoundTripThroughTheMenuGivesBackTheBackedUpContent)
{
    const QString backedUp = module.content();
    QList<bool> cancelEnabledWhileCopying;
    QStringList wide;
    // On every poll, records whether the cancel button is enabled while the archive is copied to
    // the target, and collects any loosened permissions in Tmp.
    pollHook = [&](TBackupUSPForm& window) {
        if (window.Label2->text() == QLatin1String("Sicherungsdatei wird auf Ziel kopiert"))
            cancelEnabledWhileCopying.append(window.FlatSB1->isEnabled());
        wide += widerThanOwnerInTmp();
    };
    const QString path = backUp();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")});
    ASSERT_FALSE(cancelEnabledWhileCopying.isEmpty());
    // Cancel must stay disabled during every poll of the copy step.
    EXPECT_FALSE(cancelEnabledWhileCopying.contains(true));
    EXPECT_EQ(FileMode(path), 0600);
    // Tmp is removed once the backup ends.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
    // `unzip -Z1` prints one entry name per line. Exactly the two tables and their indexes are
    // expected, in this order.
    const ToolRun listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}, target);
    EXPECT_EQ(listing.output.trimmed().split(u'\n'),
              (QStringList{QStringLiteral("Adressen.ADI"), QStringLiteral("Adressen.ADT"),
                           QStringLiteral("Verfasser.ADI"), QStringLiteral("Verfasser.ADT")}));
    // "Defl:X" is unzip's mark for deflate at maximum compression; a count of 4 means every entry
    // uses it.
    EXPECT_EQ(
        runTool(QStringLiteral("unzip"), {QStringLiteral("-v"), path}, target).output.count(QStringLiteral("Defl:X")),
        4);
    // `-tq` tests the archive's integrity; exit code 0 means all entries passed.
    EXPECT_EQ(runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), path}, target).exitCode, 0);

    // One row removed and one added, so the database differs from the backup and the restore must
    // bring the difference back.
    module.dm->AdsConnection1.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Adressen WHERE ID = 3"));
    module.dm->AdsConnection1.execute(
        QStringLiteral("Test"),
        QStringLiteral("INSERT INTO Adressen (AbsenderID, Name, Email) VALUES (2, 'Neu', 'neu@example.org')"));
    ASSERT_NE(module.content(), backedUp);

    boxes.clear();
    archive = path;
    boxes.answerNext(MsgAnswer::Yes);
    trigger(QStringLiteral("Einspielen"));
    // The confirmation names the archive with two spaces on each side of the quotes; the success
    // box follows it.
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Wollen Sie die Sicherungsdatei  \"") + todaysArchive() +
                                              QStringLiteral("\"  jetzt einspielen?"),
                                          QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!")}));
    EXPECT_TRUE(module.dm->AdsConnection1.isConnected());
    EXPECT_FALSE(form->databaseUnavailable());
    EXPECT_EQ(module.content(), backedUp);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
    // After the restore, neither Tmp nor the folder holding the previous database is left behind.
    EXPECT_FALSE(QFileInfo::exists(AppPaths::oldDatabaseFolder()));

    // Other local users can read none of it, at no step.
    EXPECT_EQ(wide, QStringList());
    // The database folder ends at 0700 and every file in it at 0600.
    EXPECT_EQ(FileMode(module.folder()), 0700);
    for (const QString& name : QDir(module.folder()).entryList(QDir::Files | QDir::Hidden))
        EXPECT_EQ(FileMode(module.folder() + u'/' + name), 0600) << name.toStdString();
}

// An index file left empty (by a disk that filled while it was written) is written whole again
// in the copy the backup packs: the backup that says it succeeded gives an archive the restore
// takes.
TEST_F(BackupRestoreTest, ABackupOfAFolderWithAnEmptyIndexFileCanBeRestored)
{
    const QString backedUp = module.content();
    QFile index(module.folder() + QStringLiteral("/Verfasser.ADI"));
    // Opening with Truncate and closing at once leaves the index file at zero bytes.
    ASSERT_TRUE(index.open(QIODevice::WriteOnly | QIODevice::Truncate));
    index.close();

    const QString path = backUp();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")});

    restoreOverEmptiedRecipients(path);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!"));
    EXPECT_EQ(module.content(), backedUp);
}

TEST_F(BackupRestoreTest, ABackupOntoSmallRemovableMediaRestoresThroughTheJoiner)
{
    // Enough rows that do not compress well to need several volumes of 64 KiB.
    DbTransaction transaction(module.dm->AdsConnection1);
    // A fixed seed makes the rows, and so the number of volumes, the same on every run.
    QRandomGenerator random(11);
    for (int i = 0; i < 1500; ++i) {
        QString name;
        // Sixty random lowercase letters per name compress poorly. 1500 such rows, inserted in one
        // transaction, make an archive larger than one medium.
        for (int c = 0; c < 60; ++c)
            name += QChar(u'a' + random.bounded(26));
        module.dm->AdsConnection1.execute(
            QStringLiteral("Test"), QStringLiteral("INSERT INTO Adressen (AbsenderID, Name, Email) VALUES (1, ?, ?)"),
            {QVariant(name), QVariant(name.left(30) + QStringLiteral("@example.org"))});
    }
    transaction.commit();
    const QString backedUp = module.content();
    target = module.root() + QStringLiteral("/usb");
    // The file system keeps 64 KiB of each medium's 128 free for itself.
    freeSpace = [](const QString&) { return qint64(128 * 1024); };
    // Twenty Yes answers are queued for the "next medium" prompts; any left unused are simply not
    // consumed.
    for (int i = 0; i < 20; ++i)
        boxes.answerNext(MsgAnswer::Yes); // the same folder for every next medium

    const QString path = backUp();
    ASSERT_EQ(boxes.texts().last(), QStringLiteral("Sicherung wurde erfolgreich abgeschlossen."));
    // All boxes except the last success box are prompts for the next medium.
    const int prompts = int(boxes.texts().size()) - 1;
    ASSERT_GE(prompts, 1);
    EXPECT_TRUE(boxes.texts().first().startsWith(QStringLiteral("Der Datenträger ist voll.")));
    // The first continuation volume is the archive name without its four-character ".zip", plus
    // ".z01".
    EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/") + todaysArchive().left(todaysArchive().size() - 4) +
                                  QStringLiteral(".z01")));
    // No volume may be larger than the 64 KiB the medium leaves usable.
    for (const QString& name : QDir(target).entryList(QDir::Files))
        EXPECT_LE(QFileInfo(target + u'/' + name).size(), 64 * 1024) << name.toStdString();

    restoreOverEmptiedRecipients(path);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!"));
    EXPECT_EQ(module.content(), backedUp);
}

TEST_F(BackupRestoreTest, ACancelDuringTheArchiveStepEndsQuietlyAndTheNextBackupWorks)
{
    pollHook = [](TBackupUSPForm& window) {
        // Cancels only once Label3 shows text during the archive step, so the cancel falls in the
        // middle of packing.
        if (window.Label2->text() == QLatin1String("Sicherungsdatei wird erstellt") && !window.Label3->text().isEmpty())
            window.Cancelled = true;
    };
    backUp();
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(u'|').toStdString();
    // The target was never asked for: the cancel ended the command before the picker step.
    EXPECT_EQ(targetQuestions, 0);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
    EXPECT_FALSE(QFileInfo::exists(target + u'/' + todaysArchive()));

    // The second run has no hook, showing that the cancelled run left nothing that blocks a new
    // backup.
    pollHook = {};
    backUp();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")});
    EXPECT_TRUE(QFileInfo::exists(target + u'/' + todaysArchive()));
}

TEST_F(BackupRestoreTest, WhileABackupRunsNothingElseStartsAndTheWindowStaysOpen)
{
    bool tried = false;
    // Acts only on the first poll. It tries restore, backup, and closing the window while the
    // backup runs; each attempt must be refused.
    pollHook = [&](TBackupUSPForm&) {
        if (tried)
            return;
        tried = true;
        trigger(QStringLiteral("Einspielen"));
        trigger(QStringLiteral("Sichern"));
        EXPECT_FALSE(form->close());
    };
    backUp();
    const QString refusal =
        QStringLiteral("Der Vorgang \"Datensicherung\" läuft noch.\r\nBitte warten Sie, bis er abgeschlossen ist.");
    // Three refusals, one each for restore, backup and close, then the running backup's own
    // success.
    EXPECT_EQ(boxes.texts(),
              (QStringList{refusal, refusal, refusal, QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")}));
}

TEST_F(BackupRestoreTest, TargetsThatCannotTakeTheArchiveEndTheCommand)
{
    struct Case {
        const char* name;
        QString folder;
        qint64 free;
        QList<MsgAnswer> answers;
        QStringList boxes;
    };
    const QString optical =
        QStringLiteral("Auf diesem Laufwerk kann nicht gesichert werden.\r\n\r\nBitte wählen Sie einen "
                       "Ordner auf einer Festplatte, einem Wechseldatenträger oder einem Netzlaufwerk.");
    const QString tooSmall = QStringLiteral("Zu wenig Speicherplatz auf dem Sicherungsziel!\r\n\r\n"
                                            "Möchten Sie ein anderes Sicherungsziel auswählen?");
    const QList<Case> cases{
        {"picker cancelled", QString(), 0, {}, {}},
        {"an optical drive", QStringLiteral("/cd"), qint64(1) << 30, {}, {optical}},
        {"a full fixed drive, answer No", QStringLiteral("/Sicherung"), 10, {MsgAnswer::No}, {tooSmall}},
        {"a removable medium of unknown size",
         QStringLiteral("/usb"),
         -1,
         {},
         {QStringLiteral("Speicherplatz auf Zieldatenträger konnte nicht ermittelt werden!")}},
        {"a removable medium with 1000 bytes free",
         QStringLiteral("/usb"),
         1000,
         {},
         {QStringLiteral("Auf dem Datenträger sind weniger als 128 KB frei.")}},
        {"a removable medium with 100 KiB free, 64 of them the file system's",
         QStringLiteral("/usb"),
         100 * 1024,
         {},
         {QStringLiteral("Auf dem Datenträger sind weniger als 128 KB frei.")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // An empty folder in a case means the picker is cancelled.
        target = c.folder.isEmpty() ? QString() : module.root() + c.folder;
        // Each case's free space is captured by reference to the row in cases, which lives for the
        // whole loop.
        freeSpace = [&c](const QString&) { return c.free; };
        for (const MsgAnswer answer : c.answers)
            boxes.answerNext(answer);
        backUp();
        EXPECT_EQ(boxes.texts(), c.boxes);
        // Whatever the refusal, no Tmp is left and nothing is written to the removable medium.
        EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
        EXPECT_TRUE(QDir(module.root() + QStringLiteral("/usb")).isEmpty());
    }
}

} // namespace

namespace {

TEST_F(BackupRestoreTest, AFullFixedTargetLetsTheUserChooseAnother)
{
    const QString full = module.root() + QStringLiteral("/Sicherung");
    const QString roomy = module.root() + QStringLiteral("/Platz");
    ASSERT_TRUE(QDir().mkpath(roomy));
    // Only the first target reports 10 bytes free; any other folder reports 1 TiB.
    freeSpace = [full](const QString& folder) { return folder == full ? qint64(10) : qint64(1) << 40; };
    // Yes answers the question whether to choose another target.
    boxes.answerNext(MsgAnswer::Yes);
    int picked = 0;
    // The window is rebuilt with its own seams: no poll hook, no restore seams, and a picker that
    // returns the full folder first and the roomy one on every later call.
    form.reset();
    target.clear();
    TMainFormSeams seams;
    seams.backup.volumes = &volumes;
    seams.backup.freeSpace = [this](const QString& folder) { return freeSpace(folder); };
    seams.backup.chooseTarget = [&]() -> std::optional<QString> { return ++picked == 1 ? full : roomy; };
    form = std::make_unique<TMainForm>(seams);
    trigger(QStringLiteral("Sichern"));
    EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("Zu wenig Speicherplatz auf dem Sicherungsziel!\r\n\r\n"
                                                         "Möchten Sie ein anderes Sicherungsziel auswählen?"),
                                          QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")}));
    EXPECT_TRUE(QFileInfo::exists(roomy + u'/' + todaysArchive()));
    EXPECT_FALSE(QFileInfo::exists(full + u'/' + todaysArchive()));
}

} // namespace

namespace {

TEST_F(BackupRestoreTest, WhatAnEarlierRunLeftInTmpNeverEndsTheBackupSilently)
{
    const QString tmp = AppPaths::tmpFolder();
    const QString other = module.root() + QStringLiteral("/Anderes");
    ASSERT_TRUE(QDir().mkpath(other));
    writeText(other + QStringLiteral("/Brief.txt"), "bleibt");
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList boxes;
    };
    const QList<Case> cases{
        {"a folder where the archive goes and a stray file",
         [&] {
             // A folder already sitting at the archive's name in Tmp, plus a stray journal file,
             // must not stop the backup.
             ASSERT_TRUE(QDir().mkpath(tmp + u'/' + todaysArchive()));
             writeText(tmp + QStringLiteral("/Adressen.ADT-journal"), "stale");
         },
         {QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")}},
        {"Tmp a link to another folder",
         [&] { ASSERT_TRUE(QFile::link(other, tmp)); },
         {QStringLiteral("Es konnte kein temporäres Verzeichnis angelegt werden!\r\n\r\n\"") + tmp +
          QStringLiteral("\" ist eine Verknüpfung und kein Verzeichnis")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Removes the previous case's archive so the existence checks below see only this run's
        // result.
        QFile::remove(target + u'/' + todaysArchive());
        c.arrange();
        const QString path = backUp();
        EXPECT_EQ(boxes.texts(), c.boxes);
        // The branch follows the case's expected outcome: a finished backup holds all four files
        // and removes Tmp; a refused one writes no archive.
        if (c.boxes.first().startsWith(QLatin1String("Sicherung"))) {
            const ToolRun listing = runTool(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path}, target);
            EXPECT_EQ(listing.output.trimmed().split(u'\n').size(), 4) << listing.output.toStdString();
            EXPECT_FALSE(QFileInfo::exists(tmp));
        } else {
            EXPECT_FALSE(QFileInfo::exists(path));
        }
        EXPECT_EQ(readAll(other + QStringLiteral("/Brief.txt")), QByteArray("bleibt"));
        // The folder Tmp pointed at gains no file and keeps its letter, so the backup never wrote
        // through the link.
        EXPECT_EQ(QDir(other).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("Brief.txt")});
        // Removes the symlink itself, or nothing if Tmp is already gone, before the next case.
        QFile::remove(tmp);
    }
}

TEST_F(BackupRestoreTest, ASplitBackupSpreadOverSeveralMediaIsRestored)
{
    const QString backedUp = module.content();
    // A normal backup first produces the whole archive that is then split.
    const QString whole = backUp();
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("Sicherung wurde erfolgreich abgeschlossen.")});
    // Volume N on the medium in folder "TeilN", the last one holding the ".zip".
    const auto mediumOf = [this](int volume) -> QString {
        return module.root() + QStringLiteral("/Teil") + QString::number(volume);
    };
    TZipVolumeWriter writer;
    // For each further volume, creates the folder "TeilN" and keeps the previous medium's size
    // bound.
    writer.setNextMedium([&](int volume, const ZipMedium& previous) {
        QDir().mkpath(mediumOf(volume));
        return std::optional<ZipMedium>({mediumOf(volume), previous.bound});
    });
    ASSERT_TRUE(QDir().mkpath(mediumOf(1)));
    // A 1024-byte bound per volume forces the archive into several parts.
    const TZipVolumeWriter::Result written = writer.write(whole, {mediumOf(1), 1024}, todaysArchive());
    ASSERT_EQ(written.status, TZipVolumeWriter::Status::Ok) << written.message.toStdString();
    // Every volume before the last is a numbered part; the last holds the ".zip".
    const int parts = written.volumes - 1;
    ASSERT_GE(parts, 2);

    module.dm->AdsConnection1.execute(QStringLiteral("Test"), QStringLiteral("DELETE FROM Adressen"));
    // When asked for another folder, the test offers the medium folder of the requested part.
    volumeFolder = [&](int part) { return std::optional<QString>(mediumOf(part)); };
    boxes.clear();
    archive = mediumOf(written.volumes) + u'/' + todaysArchive();
    boxes.answerNext(MsgAnswer::Yes);
    // After the Yes for the confirmation, a No for each part asks to choose another folder, which
    // volumeFolder then supplies.
    for (int part = 1; part <= parts; ++part)
        boxes.answerNext(MsgAnswer::No); // another folder
    trigger(QStringLiteral("Einspielen"));

    // The boxes are the confirmation, one prompt per part, and the success box, giving parts + 2.
    ASSERT_EQ(boxes.texts().size(), parts + 2) << boxes.texts().join(u'|').toStdString();
    const QString stem = todaysArchive().left(todaysArchive().size() - 4);
    const QString last = mediumOf(written.volumes);
    // The first part is first looked for in the folder of the opened ".zip", that is, the last
    // medium.
    EXPECT_EQ(boxes.texts()[1],
              QStringLiteral("Teil 1 der Sicherung (\"") + stem + QStringLiteral(".z01\") wurde in \"") + last +
                  QStringLiteral("\" nicht gefunden.\r\n\r\nBitte legen Sie den Datenträger mit Teil 1 der "
                                 "Sicherung ein.\r\n\r\nJa: Teil 1 in \"") +
                  last +
                  QStringLiteral("\" suchen\r\nNein: einen anderen Ordner wählen\r\nAbbrechen: Einspielen abbrechen"));
    EXPECT_EQ(boxes.boxes()[1].icon, MsgIcon::Question);
    EXPECT_EQ(boxes.boxes()[1].buttons, MsgButtons::YesNoCancel);
    // Each part is looked for where the one before it was found.
    EXPECT_TRUE(boxes.texts()[2].contains(QStringLiteral("Teil 2 in \"") + mediumOf(1) + u'"'));
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Einspielen der Datensicherung erfolgreich abgeschlossen!"));
    EXPECT_EQ(module.content(), backedUp);
    EXPECT_FALSE(QFileInfo::exists(AppPaths::tmpFolder()));
}

} // namespace
