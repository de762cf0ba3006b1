/*
 * Drives SendRun::execute against fakes and checks what it leaves behind: a scripted
 * FakeTransport, a FakeSource of recipients and a RecordingReporter. The checks cover the log file
 * it writes, the status lines and results the reporter records, and the transport's calls in
 * order. runWith builds one run from a RunSetup, creates the log file in a temporary directory,
 * executes with a fixed clock so the header line never changes, and splits the log at CRLF. Table
 * tests compare each scenario's log, statuses, result and step count. Other tests cap the file
 * size through FileSizeLimit so that log writes fail at a chosen byte, checking that the log keeps
 * only whole lines and that no mail goes out before its entry is in the file.
 */
#include "mail/SendRun.h"

#include "SendRunFakes.h"
#include "support/FileSizeLimit.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <gtest/gtest.h>

namespace {

// Host given to every run; it appears quoted in the connect lines and in the certificate message
// below.
const QString kHost = QStringLiteral("smtp.example.org");
// A non-empty user, so a run logs in whenever the transport announces authentication; kLogin and
// kRelogin quote it.
const QString kUser = QStringLiteral("newsuser");
const QStringList kThree{QStringLiteral("a@example.com"), QStringLiteral("b@example.com"),
                         QStringLiteral("c@example.com")};

// Passed to SendRun as its clock, so the header's time stamp is the same in every run and kHeader
// and the byte comparisons further down can match it exactly.
QDateTime fixedClock()
{
    return QDateTime(QDate(2026, 12, 8), QTime(10, 11, 12));
}

struct Outcome {
    SendResult result = SendResult::CancelSeen; // never reported
    // The log file's text split at CRLF, without the empty piece that follows the final line end.
    QStringList logLines;
    RecordingReporter reporter;
    // The transport's calls in order, as the tests read them: "connect", "login", "send
    // <address>", "next <address>" and "disconnect".
    QStringList calls;
};

// Defaults describe a three-recipient run that logs in, keeps one connection (mailsPerConnection
// 0), is unencrypted, has no scripted answers and does not pipeline. Scenarios change single
// fields with designated initializers.
struct RunSetup {
    QStringList recipients = kThree;
    // Zero, negative or at least the recipient count all give one connection, as
    // ReconnectsEveryNMails checks.
    int mailsPerConnection = 0;
    QString user = kUser;
    bool announcesAuth = true;
    QString encryption{};
    // Answers keyed by call name, taken in order for each occurrence of that call; a
    // default-constructed entry lets that occurrence succeed, so {{}, rejected(...)} for "login"
    // refuses only the second login.
    QMap<QString, QList<SmtpResult>> script{};
    // Index of the mail whose build fails: 0 the first, 1 the second; -1 lets every mail build.
    int buildFailsAt = -1;
    // Empty for no error; a text here makes the source's preparation fail with it, which the
    // picture scenario shows ends the run after connecting.
    QString prepareError{};
    // Which check of the reporter reports a cancel: 1 is the check before connecting; 0 leaves the
    // run uncancelled.
    int cancelAtCheck = 0;
    bool pipelines = false;
};

// Runs SendRun once with a setup laid onto fresh fakes and returns the log lines, the reporter and
// the transport calls. Everything lives in a temporary directory that goes away when the function
// returns, so each call starts from an empty log.
Outcome runWith(const RunSetup& setup)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
    // Creates the log file empty before the run, as the other tests here do, so the read below
    // finds a file even if the run writes nothing.
    QFile(logPath).open(QIODevice::WriteOnly);

    FakeTransport transport;
    transport.announcesAuth = setup.announcesAuth;
    transport.encryption = setup.encryption;
    transport.script = setup.script;
    transport.pipelines = setup.pipelines;
    FakeSource source(setup.recipients);
    source.failAt = setup.buildFailsAt;
    source.prepareError = setup.prepareError;
    Outcome outcome;
    outcome.reporter.cancelAtCheck = setup.cancelAtCheck;

    SendRunSettings settings;
    settings.Host = kHost;
    settings.UserId = setup.user;
    settings.Password = QStringLiteral("secret");
    settings.MailsPerConnection = setup.mailsPerConnection;
    // ProgressMax follows the recipient count; the scenario loop checks that the reporter's
    // progressMax equals it.
    settings.ProgressMax = int(setup.recipients.size());
    settings.LogFileName = logPath;
    outcome.result = SendRun(settings, transport, source, outcome.reporter, fixedClock).execute();

    QFile log(logPath);
    log.open(QIODevice::ReadOnly);
    // The log is read as Latin-1, the encoding its bytes use (the ü of kClear is byte 0xfc in a
    // later test), so German lines compare equal to the QStringLiterals.
    const QString text = QString::fromLatin1(log.readAll());
    // Every line ends with CRLF; a log that does not end so would leave its last line half
    // written.
    EXPECT_TRUE(text.isEmpty() || text.endsWith(QStringLiteral("\r\n")));
    outcome.logLines = text.split(QStringLiteral("\r\n"));
    // Splitting "A\r\nB\r\n" gives A, B and an empty piece; removeLast drops that piece. An empty
    // text splits into one empty piece, so an empty log gives an empty list.
    outcome.logLines.removeLast();
    outcome.calls = transport.calls;
    return outcome;
}

// The default prefix gives the first connection's line; kReconnect passes the prefix of a later
// connection.
QString connected(const QString& prefix = QStringLiteral("Verbindungsaufbau zum Mailserver "))
{
    return prefix + u'"' + kHost + QStringLiteral("\" ... erfolgreich.");
}

// One mail's entry: the address, then an ending that defaults to the success word; scenarios pass
// the failed, retried and cancelled endings.
QString sent(const QString& address, const QString& end = QStringLiteral("fertig."))
{
    return QStringLiteral("  Versenden der Nachricht an \"") + address + QStringLiteral("\" ... ") + end;
}

// The header line is followed by two empty lines, the same bytes as "...\r\n\r\n\r\n" in the
// byte-level tests.
const QStringList kHeader{QStringLiteral("Sendeprotokoll vom 08.12.2026 10:11:12"), {}, {}};
const QString kLogin = QStringLiteral("Anmelden des Benutzers \"newsuser\" am Mailserver erfolgreich.");
const QString kRelogin = QStringLiteral("Erneutes Anmelden des Benutzers \"newsuser\" am Mailserver erfolgreich.");
const QString kReconnect = connected(QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver "));
const QString kClear = QStringLiteral("    Verbindung nicht verschlüsselt.");
const QString kRetried = QStringLiteral("unterbrochen, neuer Versuch.");
const QString kServerClosed = QStringLiteral("Der Mailserver hat die Verbindung geschlossen");
const QString kQuitNote =
    QStringLiteral("Der Mailserver hat das Abmelden mit \"250 extra\" statt mit 221 beantwortet.");
const QString kUntrusted =
    QStringLiteral("Das Zertifikat des Mailservers \"smtp.example.org\" ist nicht vertrauenswürdig.");
const QString kDisconnected = QStringLiteral("Trennen vom MailServer ... erfolgreich.");
const QString kClosing421 = QStringLiteral("421 4.3.2 Service shutting down");
// The two status lines that scenarios append when the run ends by closing its connection.
const QStringList kClosing{QStringLiteral("Verbindung trennen"), QStringLiteral("Verbindung getrennt")};

// Entry for a recipient that is given up on after a failed reconnect or re-login.
QString notSent(const QString& address)
{
    return QStringLiteral("  Nicht versendet an \"") + address + u'"';
}

// Status line the reporter receives when a mail to that address is started.
QString sending(const QString& address)
{
    return QStringLiteral("Senden an ") + address;
}

// steps is the progress count the reporter ends with, compared with RecordingReporter::steps;
// result is both the returned value and the only result reported.
struct Scenario {
    const char* name;
    RunSetup setup;
    QStringList log;
    QStringList statuses;
    SendResult result;
    int steps;
};

} // namespace

TEST(SendRun, ScenariosWriteTheirLogStatusAndResult)
{
    const QString a = kThree[0], b = kThree[1], c = kThree[2];
    // The 550 reply scripted for b; the log must repeat it after "Fehlertext: ".
    const QString refused = QStringLiteral("550 5.1.1 <b@example.com>: no such user");
    // The status line of a run with login that sends a and b, reconnects, then sends c.
    const QStringList twoThenReconnect = QStringList{QStringLiteral("Verbinden..."),
                                                     QStringLiteral("Verbunden..."),
                                                     QStringLiteral("Anmelden..."),
                                                     sending(a),
                                                     sending(b),
                                                     QStringLiteral("Trennen nach 2 Mail(s)..."),
                                                     QStringLiteral("Verbunden..."),
                                                     QStringLiteral("Anmelden..."),
                                                     sending(c)} +
                                         kClosing;
    // The status line of a run without login that sends a, then cannot connect again.
    const QStringList oneThenNoReconnect =
        QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                    QStringLiteral("Trennen nach 1 Mail(s)..."),
                    QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver \"smtp.example.org\" fehlgeschlagen.")} +
        kClosing;
    // Worked example, the reference run: two mails per connection over three recipients gives
    // connect, login, a, b, "Trennen nach 2 Mail(s).", reconnect, re-login, c and the disconnect
    // entry, with result Done and three steps. Later rows change one setup field and name the
    // effect in their first string.
    const QList<Scenario> scenarios{
        {"reference run with login and two mails per connection",
         {.mailsPerConnection = 2},
         kHeader + QStringList{connected(), kClear, kLogin, sent(a), sent(b), QStringLiteral("Trennen nach 2 Mail(s)."),
                               kReconnect, kClear, kRelogin, sent(c), kDisconnected},
         twoThenReconnect,
         SendResult::Done,
         3},
        {"no authentication offered: no login, also not after a reconnect",
         {.recipients = {a, b}, .mailsPerConnection = 1, .announcesAuth = false},
         kHeader + QStringList{connected(), kClear, sent(a), QStringLiteral("Trennen nach 1 Mail(s)."), kReconnect,
                               kClear, sent(b), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     QStringLiteral("Trennen nach 1 Mail(s)..."), QStringLiteral("Verbunden..."), sending(b)} +
             kClosing,
         SendResult::Done,
         2},
        {"an empty user name skips the login although the server offers it",
         {.recipients = {a}, .user = QString()},
         kHeader + QStringList{connected(), kClear, sent(a), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a)} + kClosing,
         SendResult::Done,
         1},
        {"550 for recipient 2 of 3: the others are still sent",
         {.script = {{QStringLiteral("send b@example.com"), {FakeTransport::rejected(refused)}}}},
         kHeader + QStringList{connected(), kClear, kLogin, sent(a), sent(b, QStringLiteral("fehlgeschlagen.")),
                               QStringLiteral("    Fehlertext: ") + refused, sent(c), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), QStringLiteral("Anmelden..."),
                     sending(a), sending(b), sending(c)} +
             kClosing,
         SendResult::SendFailed,
         3},
        {"failed first connection: no disconnect entry, class name appended",
         {.script = {{QStringLiteral("connect"), {FakeTransport::failed(QStringLiteral("Connection refused"))}}}},
         kHeader + QStringList{QStringLiteral("Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... "
                                              "fehlgeschlagen."),
                               QStringLiteral("#215    Fehlertext: Connection refusedESmtpConnectionError")},
         {QStringLiteral("Verbinden..."),
          QStringLiteral("Verbindungsaufbau zum Mailserver \"smtp.example.org\" fehlgeschlagen.")},
         SendResult::NoConnection,
         0},
        {"the first mail fails to build (empty subject): the run still disconnects",
         {.buildFailsAt = 0},
         kHeader + QStringList{connected(), kClear, kLogin, QStringLiteral("Absenderdaten fehlerhaft."),
                               QStringLiteral("    Fehlertext: empty subject and/or empty sender"), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), QStringLiteral("Anmelden..."),
                     QStringLiteral("Fehler")} +
             kClosing,
         SendResult::BuildFailed,
         1},
        {"a later mail fails to build: the log names the last mail built",
         {.announcesAuth = false, .buildFailsAt = 1},
         kHeader + QStringList{connected(), kClear, sent(a),
                               QStringLiteral("Erstellen der Nachricht für \"a@example.com\" fehlgeschlagen."),
                               QStringLiteral("    Fehlertext: empty subject and/or empty sender"), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     QStringLiteral("Fehler")} +
             kClosing,
         SendResult::BuildFailed,
         2},
        {"login refused: nothing is sent",
         {.script = {{QStringLiteral("login"), {FakeTransport::rejected(QStringLiteral("535 5.7.8 bad"))}}}},
         kHeader + QStringList{connected(), kClear,
                               QStringLiteral("Anmelden des Benutzers \"newsuser\" am Mailserver fehlgeschlagen."),
                               kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), QStringLiteral("Anmelden..."),
                     QStringLiteral("Anmelden des Benutzers \"newsuser\" am Mailserver fehlgeschlagen.")} +
             kClosing,
         SendResult::LoginRefused,
         0},
        {"re-login refused: the built mail is neither sent nor counted",
         {.recipients = {a, b},
          .mailsPerConnection = 1,
          .script = {{QStringLiteral("login"), {{}, FakeTransport::rejected(QStringLiteral("535 5.7.8 bad"))}}}},
         kHeader + QStringList{connected(), kClear, kLogin, sent(a), QStringLiteral("Trennen nach 1 Mail(s)."),
                               kReconnect, kClear,
                               QStringLiteral("Erneutes Anmelden des Benutzers \"newsuser\" am Mailserver "
                                              "fehlgeschlagen."),
                               notSent(b), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), QStringLiteral("Anmelden..."),
                     sending(a), QStringLiteral("Trennen nach 1 Mail(s)..."), QStringLiteral("Verbunden..."),
                     QStringLiteral("Anmelden..."),
                     QStringLiteral("Erneutes Anmelden des Benutzers \"newsuser\" am Mailserver fehlgeschlagen.")} +
             kClosing,
         SendResult::LoginRefused,
         1},
        {"reconnect fails",
         {.recipients = {a, b},
          .mailsPerConnection = 1,
          .announcesAuth = false,
          .script = {{QStringLiteral("connect"), {{}, FakeTransport::failed(QStringLiteral("Connect timed out."))}}}},
         kHeader + QStringList{connected(), kClear, sent(a), QStringLiteral("Trennen nach 1 Mail(s)."),
                               QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... "
                                              "fehlgeschlagen."),
                               QStringLiteral("    Fehlertext: Connect timed out."), notSent(b), kDisconnected},
         oneThenNoReconnect,
         SendResult::NoConnection,
         1},
        {"a failed disconnect after a failed mail hides its 5",
         {.recipients = {a},
          .announcesAuth = false,
          .script = {{QStringLiteral("send a@example.com"),
                      {FakeTransport::failed(QStringLiteral("Connection closed by the server."))}},
                     {QStringLiteral("disconnect"),
                      {FakeTransport::failed(QStringLiteral("Timed out waiting for the server's reply."))}}}},
         kHeader + QStringList{connected(), kClear, sent(a, QStringLiteral("fehlgeschlagen.")),
                               QStringLiteral("    Fehlertext: Connection closed by the server."),
                               QStringLiteral("Trennen vom MailServer ... fehlgeschlagen."),
                               QStringLiteral("#202    Fehlertext: Timed out waiting for the server's reply.")},
         {QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
          QStringLiteral("Verbindung trennen"), QStringLiteral("Trennen vom MailServer fehlgeschlagen."),
          QStringLiteral("Verbindung getrennt")},
         SendResult::DisconnectFailed,
         1},
        {"a picture that cannot be read ends the run after an orderly disconnect",
         {.announcesAuth = false, .prepareError = QStringLiteral("Cannot read picture logo.png")},
         kHeader + QStringList{connected(), kClear, kDisconnected, QStringLiteral("fehlgeschlagen."),
                               QStringLiteral("#215    Fehlertext: Cannot read picture logo.pngEMessageBuildError")},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden...")} + kClosing +
             QStringList{QStringLiteral("Verbindungsaufbau zum Mailserver \"smtp.example.org\" fehlgeschlagen.")},
         SendResult::NoConnection,
         0},
        {"cancel before the start: no connection at all",
         {.cancelAtCheck = 1},
         kHeader + QStringList{{}, {}, QStringLiteral("Abbruch durch Benutzer.")},
         {QStringLiteral("Verbinden..."), QString()},
         SendResult::UserCancelled,
         0},
        {"cancel seen after the last mail hides the success",
         {.recipients = {a, b}, .announcesAuth = false, .cancelAtCheck = 3},
         kHeader + QStringList{connected(),
                               kClear,
                               sent(a),
                               sent(b),
                               kDisconnected,
                               {},
                               {},
                               QStringLiteral("Abbruch durch Benutzer.")},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a), sending(b),
                     QStringLiteral("Abbruch")} +
             kClosing + QStringList{QString()},
         SendResult::UserCancelled,
         2},
        {"cancel in the middle: later recipients are not attempted",
         {.announcesAuth = false, .cancelAtCheck = 2},
         kHeader +
             QStringList{
                 connected(), kClear, sent(a), kDisconnected, {}, {}, QStringLiteral("Abbruch durch Benutzer.")},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     QStringLiteral("Abbruch")} +
             kClosing + QStringList{QString()},
         SendResult::UserCancelled,
         1},
        {"a 421 ends the connection: the mail goes once more over a new connection that logs in again",
         {.script = {{QStringLiteral("send b@example.com"), {FakeTransport::closing(kClosing421)}}}},
         kHeader + QStringList{connected(), kClear, kLogin, sent(a), sent(b, kRetried),
                               QStringLiteral("    Fehlertext: ") + kClosing421, kServerClosed + u'.', kReconnect,
                               kClear, kRelogin, sent(b), sent(c), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), QStringLiteral("Anmelden..."),
                     sending(a), sending(b), kServerClosed + QStringLiteral("..."), QStringLiteral("Verbunden..."),
                     QStringLiteral("Anmelden..."), sending(b), sending(c)} +
             kClosing,
         SendResult::Done,
         3},
        {"a 421, then no new connection: the log names that mail and every one not attempted",
         {.announcesAuth = false,
          .script = {{QStringLiteral("send a@example.com"), {FakeTransport::closing(kClosing421)}},
                     {QStringLiteral("connect"), {{}, FakeTransport::failed(QStringLiteral("Connection refused"))}}}},
         kHeader + QStringList{connected(), kClear, sent(a, kRetried), QStringLiteral("    Fehlertext: ") + kClosing421,
                               kServerClosed + u'.',
                               QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... "
                                              "fehlgeschlagen."),
                               QStringLiteral("    Fehlertext: Connection refused"), notSent(a), notSent(b), notSent(c),
                               kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     kServerClosed + QStringLiteral("..."),
                     QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver \"smtp.example.org\" fehlgeschlagen.")} +
             kClosing,
         SendResult::NoConnection,
         0},
        {"the last mail meets a 421 twice: it is tried once more only and gives 5, not 6",
         {.recipients = {a},
          .announcesAuth = false,
          .script = {{QStringLiteral("send a@example.com"),
                      {FakeTransport::closing(kClosing421), FakeTransport::closing(kClosing421)}}}},
         kHeader + QStringList{connected(), kClear, sent(a, kRetried), QStringLiteral("    Fehlertext: ") + kClosing421,
                               kServerClosed + u'.', kReconnect, kClear, sent(a, QStringLiteral("fehlgeschlagen.")),
                               QStringLiteral("    Fehlertext: ") + kClosing421, kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     kServerClosed + QStringLiteral("..."), QStringLiteral("Verbunden..."), sending(a)} +
             kClosing,
         SendResult::SendFailed,
         1},
        {"a broken connection: the next mail connects again, and the log says why",
         {.announcesAuth = false,
          .script = {{QStringLiteral("send a@example.com"),
                      {FakeTransport::failed(QStringLiteral("Connection closed by the server."))}}}},
         kHeader + QStringList{connected(), kClear, sent(a, QStringLiteral("fehlgeschlagen.")),
                               QStringLiteral("    Fehlertext: Connection closed by the server."),
                               QStringLiteral("Verbindung zum Mailserver abgebrochen."), kReconnect, kClear, sent(b),
                               sent(c), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a),
                     QStringLiteral("Verbindung zum Mailserver abgebrochen..."), QStringLiteral("Verbunden..."),
                     sending(b), sending(c)} +
             kClosing,
         SendResult::SendFailed,
         3},
        {"an encrypted connection, and a QUIT answered otherwise than with 221",
         {.recipients = {a},
          .announcesAuth = false,
          .encryption = QStringLiteral("TLS 1.3"),
          .script = {{QStringLiteral("disconnect"), {{SmtpStatus::Ok, kQuitNote, {}, SmtpFault::QuitNot221}}}}},
         kHeader + QStringList{connected(), QStringLiteral("    Verbindung verschlüsselt (TLS 1.3)."), sent(a),
                               kDisconnected, QStringLiteral("    Hinweis: ") + kQuitNote},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a)} + kClosing,
         SendResult::Done,
         1},
        {"a first connection that failed for a reason told in German: no class name appended",
         {.script = {{QStringLiteral("connect"),
                      {{SmtpStatus::Failed, kUntrusted, {}, SmtpFault::CertificateUntrusted}}}}},
         kHeader + QStringList{QStringLiteral("Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... "
                                              "fehlgeschlagen."),
                               QStringLiteral("#215    Fehlertext: ") + kUntrusted},
         {QStringLiteral("Verbinden..."),
          QStringLiteral("Verbindungsaufbau zum Mailserver \"smtp.example.org\" fehlgeschlagen.")},
         SendResult::NoConnection,
         0},
        {"cancel while waiting for the server: the wait ends, the run closes and ends with 7",
         {.announcesAuth = false, .script = {{QStringLiteral("send b@example.com"), {FakeTransport::cancelled()}}}},
         kHeader + QStringList{connected(),
                               kClear,
                               sent(a),
                               sent(b, QStringLiteral("abgebrochen.")),
                               kDisconnected,
                               {},
                               {},
                               QStringLiteral("Abbruch durch Benutzer.")},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a), sending(b),
                     QStringLiteral("Abbruch")} +
             kClosing + QStringList{QString()},
         SendResult::UserCancelled,
         1},
        {"control characters in a server's reply are written as blanks",
         {.recipients = {a},
          .announcesAuth = false,
          .script = {{QStringLiteral("send a@example.com"),
                      {FakeTransport::rejected(QStringLiteral("550 bad") + QChar(u'\r') + QChar(0x1b) +
                                               QStringLiteral("[2J") + QChar(0) + QStringLiteral("user"))}}}},
         kHeader + QStringList{connected(), kClear, sent(a, QStringLiteral("fehlgeschlagen.")),
                               QStringLiteral("    Fehlertext: 550 bad  [2J user"), kDisconnected},
         QStringList{QStringLiteral("Verbinden..."), QStringLiteral("Verbunden..."), sending(a)} + kClosing,
         SendResult::SendFailed,
         1},
    };
    // Each scenario runs on its own fakes and temporary log through runWith, so no row sees
    // another's state.
    for (const Scenario& scenario : scenarios) {
        // Names the failing scenario in gtest's message, since all rows share the same EXPECT
        // lines.
        SCOPED_TRACE(scenario.name);
        const Outcome outcome = runWith(scenario.setup);
        EXPECT_EQ(outcome.logLines, scenario.log);
        EXPECT_EQ(outcome.reporter.statuses, scenario.statuses);
        EXPECT_EQ(outcome.result, scenario.result);
        // The reporter must receive exactly one result, the same value execute returned; a second
        // or missing report fails here.
        EXPECT_EQ(outcome.reporter.results, QList<SendResult>{scenario.result});
        EXPECT_EQ(outcome.reporter.steps, scenario.steps);
        // Checks that the ProgressMax set in runWith reaches the reporter for every scenario,
        // including those that stop before connecting.
        EXPECT_EQ(outcome.reporter.progressMax, scenario.setup.recipients.size());
    }
}

// Four recipients per case; the tuple holds n, the expected number of connections and the counts
// named in the "Trennen nach" lines. With n = 3 the run sends three mails, writes one line with 3,
// reconnects and sends d; with n = 1 it writes three lines, as no separation follows the last
// mail.
TEST(SendRun, ReconnectsEveryNMails)
{
    const QStringList four{QStringLiteral("a@x.de"), QStringLiteral("b@x.de"), QStringLiteral("c@x.de"),
                           QStringLiteral("d@x.de")};
    // n, connections, the mail counts of the "Trennen nach" lines
    const QList<std::tuple<int, int, QStringList>> cases{
        {0, 1, {}},
        {-1, 1, {}},
        {4, 1, {}},
        {3, 2, {QStringLiteral("3")}},
        {1, 4, {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}},
    };
    for (const auto& [n, connections, separations] : cases) {
        SCOPED_TRACE(n);
        RunSetup setup;
        setup.recipients = four;
        setup.mailsPerConnection = n;
        const Outcome outcome = runWith(setup);
        EXPECT_EQ(outcome.result, SendResult::Done);
        // Login and disconnect counts equal the connection count because the default setup
        // announces authentication and has a user, so each new connection logs in and each one is
        // closed.
        EXPECT_EQ(outcome.calls.count(QStringLiteral("connect")), connections);
        EXPECT_EQ(outcome.calls.count(QStringLiteral("login")), connections);
        EXPECT_EQ(outcome.calls.count(QStringLiteral("disconnect")), connections);
        QStringList counted;
        for (const QString& line : outcome.logLines) {
            // section(' ', 2, 2) takes the third word: "Trennen nach 3 Mail(s)." gives "3".
            if (line.startsWith(QStringLiteral("Trennen nach ")))
                counted.append(line.section(u' ', 2, 2));
        }
        EXPECT_EQ(counted, separations);
        // The filter matches "send " anywhere in a call name, counting one send per recipient
        // whatever n is.
        EXPECT_EQ(outcome.calls.filter(QStringLiteral("send ")).size(), 4);
    }
}

namespace {

// Settings without a user, so no login happens; ProgressMax is fixed at 3. As the tests below
// show, the fallback path is the log written to when LogFileName is empty.
SendRunSettings settingsLoggingTo(const QString& logPath, const QString& fallbackPath = {})
{
    SendRunSettings settings;
    settings.Host = kHost;
    settings.ProgressMax = 3;
    settings.LogFileName = logPath;
    settings.FallbackLogFileName = fallbackPath;
    return settings;
}

} // namespace

// Both settings point into "gone", a directory never created, once as the log name and once as the
// fallback with an empty log name; either way the run must report LogNotCreated before calling the
// transport at all.
TEST(SendRun, LogThatCannotBeOpenedSendsNothing)
{
    QTemporaryDir dir;
    for (const SendRunSettings& settings :
         {settingsLoggingTo(dir.filePath(QStringLiteral("gone/News_08122026_1.log"))),
          settingsLoggingTo(QString(), dir.filePath(QStringLiteral("gone/newsletter.log")))}) {
        FakeTransport transport;
        FakeSource source(kThree);
        RecordingReporter reporter;
        EXPECT_EQ(SendRun(settings, transport, source, reporter, fixedClock).execute(), SendResult::LogNotCreated);
        EXPECT_TRUE(transport.calls.isEmpty());
        EXPECT_EQ(reporter.results, QList<SendResult>{SendResult::LogNotCreated});
    }
}

// A fallback log left from an earlier run is written first; after the run its content must begin
// with the new header, so the old text is gone rather than kept in front.
TEST(SendRun, FallbackLogIsEmptiedFirst)
{
    QTemporaryDir dir;
    const QString fallback = dir.filePath(QStringLiteral("newsletter.log"));
    QFile old(fallback);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run\r\n");
    old.close();
    FakeTransport transport;
    transport.announcesAuth = false;
    FakeSource source({QStringLiteral("a@example.com")});
    RecordingReporter reporter;
    EXPECT_EQ(SendRun(settingsLoggingTo(QString(), fallback), transport, source, reporter, fixedClock).execute(),
              SendResult::Done);
    // Reopens the same QFile object, now for reading the whole file the run wrote.
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray text = old.readAll();
    EXPECT_TRUE(text.startsWith("Sendeprotokoll vom 08.12.2026 10:11:12\r\n\r\n\r\n")) << text.constData();
    EXPECT_TRUE(text.endsWith("Trennen vom MailServer ... erfolgreich.\r\n"));
}

// A limit of 150 bytes set only around execute: the expected log is the 44-byte header and the
// 70-byte connect line, 114 bytes, and nothing of the line that would pass the limit stays.
TEST(SendRun, LogWriteFailureEndsTheRunInOrder)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
    QFile(logPath).open(QIODevice::WriteOnly);
    FakeTransport transport;
    transport.announcesAuth = false;
    FakeSource source(kThree);
    RecordingReporter reporter;
    SendResult result = SendResult::CancelSeen; // never reported
    {
        // Room for the header, the connect line and a part of the first mail's entry.
        const FileSizeLimit limit(150);
        // The limit object lives only in this block, so the reads below run without it.
        result = SendRun(settingsLoggingTo(logPath), transport, source, reporter, fixedClock).execute();
    }
    EXPECT_EQ(result, SendResult::LogIncomplete);
    EXPECT_EQ(reporter.results, QList<SendResult>{SendResult::LogIncomplete});
    // The reason reaches the window (here the file size limit: EFBIG).
    EXPECT_EQ(reporter.details, QStringList{kFileSizeLimitReason});
    // The first mail's entry did not fit, so no mail went out, and the run ends in order.
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("connect"), QStringLiteral("disconnect")}));
    // No mail left, so none counts as sent and none is named as sent without a log line.
    EXPECT_EQ(reporter.outcome.mailsSent, 0);
    EXPECT_TRUE(reporter.outcome.unloggedRecipients.isEmpty());
    // No half line: the log ends after the connect line, the last line that fitted whole.
    QFile log(logPath);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll(), QByteArray("Sendeprotokoll vom 08.12.2026 10:11:12\r\n\r\n\r\n"
                                        "Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... erfolgreich.\r\n"));
}

// Returns an empty array when the file cannot be opened, so callers cannot tell a missing file
// from an empty one.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Where the server pipelines, the next mail is asked for only when it goes over the same
// connection; a mail that met a 421 goes again as it was, although the next one is built.
TEST(SendRun, PipelinedRunsAskForTheNextMailOnlyWhereItGoesOnThisConnection)
{
    const QString connect = QStringLiteral("connect");
    const QString login = QStringLiteral("login");
    const QString disconnect = QStringLiteral("disconnect");
    const QString sendA = QStringLiteral("send a@example.com");
    const QString sendB = QStringLiteral("send b@example.com");
    const QString sendC = QStringLiteral("send c@example.com");
    // "next" calls show the transport asking for the following mail while the current send is
    // under way.
    const QString nextB = QStringLiteral("next b@example.com");
    const QString nextC = QStringLiteral("next c@example.com");
    struct Row {
        const char* name;
        RunSetup setup;
        QStringList calls;
        SendResult result;
        // sent counts log lines ending in "... fertig.", the mails the log records as delivered.
        int sent;
    };
    // Rows: one connection asks for each next mail except after the last; with two per connection
    // no "next c" follows b, as c goes over the new connection; a next mail that fails to build
    // ends with one call to send; a 421 to a's end sends a again over a new connection and asks
    // for b once more.
    const QList<Row> rows{
        {"one connection",
         {.pipelines = true},
         {connect, login, sendA, nextB, sendB, nextC, sendC, disconnect},
         SendResult::Done,
         3},
        {"two mails per connection",
         {.mailsPerConnection = 2, .pipelines = true},
         {connect, login, sendA, nextB, sendB, disconnect, connect, login, sendC, disconnect},
         SendResult::Done,
         3},
        {"the next mail cannot be built",
         {.buildFailsAt = 1, .pipelines = true},
         {connect, login, sendA, disconnect},
         SendResult::BuildFailed,
         1},
        {"a 421 to the first mail's end",
         {.script = {{sendA, {FakeTransport::closing(QStringLiteral("421 4.3.2 closing"))}}}, .pipelines = true},
         {connect, login, sendA, nextB, disconnect, connect, login, sendA, nextB, sendB, nextC, sendC, disconnect},
         SendResult::Done,
         3},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const Outcome outcome = runWith(row.setup);
        EXPECT_EQ(outcome.calls, row.calls);
        EXPECT_EQ(outcome.result, row.result);
        // The joined log is printed only when the count differs, to show which lines were written.
        EXPECT_EQ(outcome.logLines.filter(QStringLiteral("... fertig.")).size(), row.sent)
            << outcome.logLines.join(u'\n').toStdString();
    }
}

// A log that cannot take the next mail's entry stops the run although that mail's envelope went
// out with the last mail's end: the mail itself never does.
TEST(SendRun, PipelinedMailWhoseEntryTheLogCannotTakeIsNotSent)
{
    QTemporaryDir dir;
    const QString logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
    QFile(logPath).open(QIODevice::WriteOnly);
    FakeTransport transport;
    transport.announcesAuth = false;
    transport.pipelines = true;
    FakeSource source(kThree);
    RecordingReporter reporter;
    // The exact bytes expected after a's entry; "\xfc" is the Latin-1 ü of the
    // unencrypted-connection line.
    const QByteArray written = "Sendeprotokoll vom 08.12.2026 10:11:12\r\n\r\n\r\n"
                               "Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... erfolgreich.\r\n"
                               "    Verbindung nicht verschl\xfcsselt.\r\n"
                               "  Versenden der Nachricht an \"a@example.com\" ... fertig.\r\n";
    {
        // Ten bytes beyond a's entry, far fewer than b's entry needs, so the log fails when b's
        // entry is written.
        const FileSizeLimit limit(rlim_t(written.size() + 10));
        SendRun(settingsLoggingTo(logPath), transport, source, reporter, fixedClock).execute();
    }
    // b was asked for during a's send ("next b") but never sent: the run goes from there to
    // disconnect.
    EXPECT_EQ(transport.calls, (QStringList{QStringLiteral("connect"), QStringLiteral("send a@example.com"),
                                            QStringLiteral("next b@example.com"), QStringLiteral("disconnect")}));
    EXPECT_EQ(reporter.outcome.result, SendResult::LogIncomplete);
    EXPECT_EQ(reporter.outcome.mailsSent, 1);
    EXPECT_TRUE(reporter.outcome.unloggedRecipients.isEmpty());
    // b's entry is not left half written: the file ends exactly after a's finished line.
    EXPECT_EQ(fileBytes(logPath), written);
}

namespace {

// Notes every mail that goes out while the log file does not end with that mail's own entry.
class LogWatchingTransport : public FakeTransport {
public:
    QString logPath;
    QStringList sentUnannounced;

protected:
    // Runs before each call's scripted answer: for a send it reads the log file from disk and
    // records the address unless the file ends with that mail's open entry, then answers as
    // FakeTransport does.
    SmtpResult answer(const QString& call) override
    {
        if (call.startsWith(QStringLiteral("send "))) {
            // Strips the five characters of "send " to get the address.
            const QString address = call.mid(5);
            if (!fileBytes(logPath).endsWith(
                    QByteArray("  Versenden der Nachricht an \"" + address.toLatin1() + "\" ... ")))
                sentUnannounced.append(address);
        }
        return FakeTransport::answer(call);
    }
};

struct FilledUpRun {
    SendResult result = SendResult::CancelSeen; // never reported
    QByteArray log;
    // The list excludes b, whose send is refused, so it holds only mails the server accepted.
    QStringList sent; // the mails the server accepted, in order
    QStringList sentUnannounced;
    SendRunOutcome outcome;
};

const QString kRefused = QStringLiteral("b@example.com");

// Four mails, the second refused, a reconnect after two, with room bytes for the log.
FilledUpRun runWithLogRoom(rlim_t room)
{
    QTemporaryDir dir;
    LogWatchingTransport transport;
    transport.announcesAuth = false;
    transport.logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
    transport.script[QStringLiteral("send ") + kRefused] = {FakeTransport::rejected(QStringLiteral("550 no"))};
    QFile(transport.logPath).open(QIODevice::WriteOnly);
    SendRunSettings settings = settingsLoggingTo(transport.logPath);
    settings.MailsPerConnection = 2;
    FakeSource source(kThree + QStringList{QStringLiteral("d@example.com")});
    RecordingReporter reporter;
    FilledUpRun run;
    {
        const FileSizeLimit limit(room);
        run.result = SendRun(settings, transport, source, reporter, fixedClock).execute();
    }
    run.log = fileBytes(transport.logPath);
    // Every send call except b's counts as accepted, since b's is the only scripted refusal.
    for (const QString& call : transport.calls) {
        if (call.startsWith(QStringLiteral("send ")) && call.mid(5) != kRefused)
            run.sent.append(call.mid(5));
    }
    run.sentUnannounced = transport.sentUnannounced;
    run.outcome = reporter.outcome;
    return run;
}

} // namespace

// Whatever byte of the run the file system fills up at: every mail the server accepted is in
// the log with its whole line or named to the window, the window learns how many went out, no
// mail goes out before its entry is in the file, and the log keeps only whole lines.
TEST(SendRun, LogThatFillsUpAnywhereLosesNoMail)
{
    // The unlimited run gives the full log and the reference result: SendFailed because of b, with
    // a, c and d logged as sent.
    const FilledUpRun whole = runWithLogRoom(RLIM_INFINITY);
    ASSERT_EQ(whole.result, SendResult::SendFailed);
    ASSERT_EQ(LoggedAsSent(whole.log), (QStringList{QStringLiteral("a@example.com"), QStringLiteral("c@example.com"),
                                                    QStringLiteral("d@example.com")}));
    // Tries every cap from 0 bytes up to the full log's size, so the log fails once at each byte
    // the run writes.
    for (rlim_t room = 0; room <= rlim_t(whole.log.size()); ++room) {
        SCOPED_TRACE(room);
        const FilledUpRun run = runWithLogRoom(room);
        // Only the cap that equals the full size lets the run finish as without a limit; every
        // smaller cap must end with LogIncomplete.
        const bool fits = room == rlim_t(whole.log.size());
        EXPECT_EQ(run.result, fits ? SendResult::SendFailed : SendResult::LogIncomplete);
        // What was kept must be a prefix of the full log, so a failure only cuts, never changes,
        // earlier lines.
        EXPECT_TRUE(whole.log.startsWith(run.log));
        EXPECT_TRUE(run.log.isEmpty() || run.log.endsWith("\r\n"));
        EXPECT_EQ(run.sentUnannounced, QStringList());
        // Each accepted mail, in order, is either logged as sent or named in unloggedRecipients.
        EXPECT_EQ(LoggedAsSent(run.log) + run.outcome.unloggedRecipients, run.sent);
        // Only the mail under way when the log failed can miss its line.
        EXPECT_LE(run.outcome.unloggedRecipients.size(), 1);
        if (!fits) {
            // Worked example: a cap that lets a and c go out gives mailsSent 2 and
            // recipientsWithoutMail 2, the refused b and the untried d.
            EXPECT_EQ(run.outcome.mailsSent, run.sent.size());
            // The refused mail and those never tried count as without a mail.
            EXPECT_EQ(run.outcome.recipientsWithoutMail, 4 - run.sent.size());
        }
    }
}

// An open entry that a timed flush wrote out is cut off again when the rest of its line does
// not fit, so the log never ends inside a line.
TEST(SendLogWriter, FailedWriteLeavesNoHalfLine)
{
    const QByteArray connected = "Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... erfolgreich.\r\n";
    const QByteArray entry = "  Versenden der Nachricht an \"a@example.com\" ... ";
    struct Case {
        const char* name;
        rlim_t roomAfterEntry;
        QByteArray kept;
    };
    const QList<Case> cases{
        {"no room for the rest of the entry", 0, connected},
        {"room for the entry's line end only", 9, connected + entry + "fertig.\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("News_08122026_1.log"));
        SendLogWriter log;
        // The second argument is passed as false in each test of the writer.
        ASSERT_TRUE(log.open(path, false));
        // line() appends the CRLF itself, so the connect line is passed with its CRLF chopped off.
        log.line(QString::fromLatin1(connected.chopped(2)));
        // An entry without a line end; the next line() call finishes it on the same line, as
        // "fertig.\r\n" follows the entry in the second case.
        log.openEntry(QString::fromLatin1(entry));
        // The wait hook of a run flushes like this while the server takes its time.
        const QDeadlineTimer deadline(30'000);
        // Polls flushIfDue every 10 ms for up to 30 seconds until the buffered text, including the
        // unfinished entry, is in the file.
        while (fileBytes(path) != connected + entry && !deadline.hasExpired()) {
            log.flushIfDue();
            QThread::msleep(10);
        }
        ASSERT_EQ(fileBytes(path), connected + entry);
        {
            // With 0 bytes of room nothing more fits and the entry already on disk is cut back,
            // leaving only the connect line; 9 bytes fit "fertig.\r\n" exactly, so a's line is
            // kept and b's line is not.
            const FileSizeLimit limit(rlim_t(connected.size() + entry.size()) + c.roomAfterEntry);
            log.line(QStringLiteral("fertig."));
            log.line(QStringLiteral("  Versenden der Nachricht an \"b@example.com\" ... fertig."));
            log.close();
        }
        EXPECT_TRUE(log.failed());
        // The reason reported is the one FileSizeLimit's header defines, not a system message in
        // another language.
        EXPECT_EQ(log.errorString(), kFileSizeLimitReason);
        EXPECT_EQ(fileBytes(path), c.kept);
    }
}

// The reason for a write that fails is told in German: a full device, the size limit for files.
TEST(SendLogWriter, FailedWriteNamesItsReasonInGerman)
{
    struct Case {
        const char* name;
        // /dev/full is a device on which every write fails for lack of space.
        bool toFullDevice; // else a file under a size limit of 0 bytes
        QString reason;
    };
    const QList<Case> cases{
        {"full device", true, QStringLiteral("Kein freier Speicherplatz auf dem Gerät vorhanden")},
        {"file size limit", false, kFileSizeLimitReason},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        SendLogWriter log;
        ASSERT_TRUE(
            log.open(c.toFullDevice ? QStringLiteral("/dev/full") : dir.filePath(QStringLiteral("a.log")), false));
        {
            // For the device no limit is needed; for the file a limit of 0 makes the first write
            // fail.
            const FileSizeLimit limit(c.toFullDevice ? RLIM_INFINITY : 0);
            log.line(QStringLiteral("Sendeprotokoll vom 08.12.2026 10:11:12"));
            // flush pushes the buffered header to the file, so the write and its failure happen
            // inside the limit's block.
            log.flush();
        }
        EXPECT_TRUE(log.failed());
        EXPECT_EQ(log.errorString(), c.reason);
    }
}

namespace {

// Waits in send() as a session waits for a server, asking the wait hook as it goes, until the
// log file holds the expected text.
class WaitingTransport : public FakeTransport {
public:
    // The file read while waiting, and the text that ends the wait once it appears there.
    QString logPath;
    QByteArray awaited;
    // Stays true after the first match, so only the first send waits.
    bool seen = false;

    // Keeps the hook the run installs; send calls it while waiting, as a session would between
    // reads.
    void setWaitHook(std::function<bool()> stopWaiting) override { m_hook = std::move(stopWaiting); }
    // Calls the hook and reads the log file every 10 ms until it contains awaited or 30 seconds
    // pass, then sends as FakeTransport does. The hook's return value is ignored here.
    SmtpResult send(const TMailMessage& mail, const NextMail& next) override
    {
        const QDeadlineTimer deadline(30'000);
        while (!seen && !deadline.hasExpired()) {
            m_hook();
            QFile file(logPath);
            seen = file.open(QIODevice::ReadOnly) && file.readAll().contains(awaited);
            QThread::msleep(10);
        }
        return FakeTransport::send(mail, next);
    }

private:
    std::function<bool()> m_hook;
};

} // namespace

// The log is buffered, but a run that waits for its server still gets its log written.
TEST(SendRun, LogReachesTheFileWhileTheRunWaits)
{
    QTemporaryDir dir;
    WaitingTransport transport;
    transport.announcesAuth = false;
    transport.logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
    // The connect line is written before the first send, so it can reach the file during that send
    // only through the run's hook.
    transport.awaited = "Verbindungsaufbau zum Mailserver \"smtp.example.org\" ... erfolgreich.\r\n";
    QFile(transport.logPath).open(QIODevice::WriteOnly);
    FakeSource source({QStringLiteral("a@example.com")});
    RecordingReporter reporter;
    EXPECT_EQ(SendRun(settingsLoggingTo(transport.logPath), transport, source, reporter, fixedClock).execute(),
              SendResult::Done);
    // seen shows the connect line reached the file while send still waited, not only after the
    // run.
    EXPECT_TRUE(transport.seen);
}

// A log that fails during the run: the result-9 window counts as sent only the mails still
// held sent (not one a shift took back), and the uncertain ones neither as sent nor as
// without a mail.
TEST(SendRun, LogThatFailsCountsNeitherTakenBackNorUncertainMailsAsSent)
{
    const QString b = kThree[1];
    const QString c = kThree[2];
    const QString d = QStringLiteral("d@example.com");
    // A failed reply to c's send with fault ReplyOutOfTurn that takes back b's answer, as accepted
    // with 250 or as refused with 554.
    const auto shiftTakingBack = [&](bool accepted) {
        SmtpResult shift = FakeTransport::failed(QStringLiteral("Der Mailserver hat außer der Reihe geantwortet."));
        shift.fault = SmtpFault::ReplyOutOfTurn;
        shift.takenBack = SmtpAnsweredMail{b, accepted, accepted ? QByteArray("250 ok") : QByteArray("554 no")};
        return shift;
    };
    // A send that ends without an answer, marked so the mail's fate is uncertain.
    SmtpResult noAnswer = FakeTransport::failed(QStringLiteral("Connection closed by the server."));
    noAnswer.mailUncertain = true;
    struct Row {
        const char* name;
        QList<SmtpResult> toB;
        SmtpResult toC;
        int sent;
        QStringList uncertain;
        int without;
    };
    // Worked rows: when b is taken back only a counts as sent, b is uncertain and c and d count as
    // without a mail; when c gets no answer, a and b count, c is uncertain and only d is without a
    // mail. A refused b that is taken back counts the same as an accepted one.
    const QList<Row> rows{
        {"b accepted, then taken back", {}, shiftTakingBack(true), 1, {b}, 2},
        {"b refused, then taken back",
         {FakeTransport::rejected(QStringLiteral("554 no"))},
         shiftTakingBack(false),
         1,
         {b},
         2},
        {"c without an answer to its end", {}, noAnswer, 2, {c}, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto run = [&](rlim_t room) {
            QTemporaryDir dir;
            const QString logPath = dir.filePath(QStringLiteral("News_08122026_1.log"));
            QFile(logPath).open(QIODevice::WriteOnly);
            FakeTransport transport;
            transport.announcesAuth = false;
            // An empty list leaves b's send to the default answer; the refused row scripts a 554.
            transport.script[QStringLiteral("send ") + b] = row.toB;
            transport.script[QStringLiteral("send ") + c] = {row.toC};
            FakeSource source(kThree + QStringList{d});
            RecordingReporter reporter;
            {
                const FileSizeLimit limit(room);
                SendRun(settingsLoggingTo(logPath), transport, source, reporter, fixedClock).execute();
            }
            return std::pair{reporter.outcome, fileBytes(logPath)};
        };
        // The unlimited run gives the full log, used only to find where d's entry starts.
        const QByteArray whole = run(RLIM_INFINITY).second;
        // The log fills up at d's entry, after everything the row is about.
        const qsizetype dEntry = whole.indexOf("  Versenden der Nachricht an \"d@example.com\"");
        // Stops the row if d's entry is missing, as a cap of -1 or 0 would test another case.
        ASSERT_GT(dEntry, 0) << whole.constData();
        // A cap at d's offset lets everything before d's entry fit, so the log fails exactly when
        // d is about to be logged.
        const SendRunOutcome outcome = run(rlim_t(dEntry)).first;
        EXPECT_EQ(outcome.result, SendResult::LogIncomplete);
        EXPECT_EQ(outcome.mailsSent, row.sent);
        EXPECT_EQ(outcome.uncertainRecipients, row.uncertain);
        EXPECT_EQ(outcome.recipientsWithoutMail, row.without);
        // The log fails before d goes out, so no mail is left sent without its line.
        EXPECT_EQ(outcome.unloggedRecipients, QStringList());
    }
}
