#include "mail/SendRun.h"

#include <exception>

namespace {

const QString kSucceeded = QStringLiteral("erfolgreich.");
const QString kFailed = QStringLiteral("fehlgeschlagen.");
const QString kErrorText = QStringLiteral("    Fehlertext: ");
const QString kNote = QStringLiteral("    Hinweis: ");
// A mail whose end of data got no reply in turn: the server may hold it.
const QString kUncertain = QStringLiteral("nicht sicher.");
const QString kNoAnswer = QStringLiteral("Auf ihr Ende kam keine passende Antwort.");
// Why the run connects again, when it is not the count of mails per connection.
const QString kServerClosed = QStringLiteral("Der Mailserver hat die Verbindung geschlossen");
const QString kConnectionLost = QStringLiteral("Verbindung zum Mailserver abgebrochen");

QString quoted(const QString& value)
{
    return u'"' + value + u'"';
}

} // namespace

SendRun::SendRun(SendRunSettings settings, IMailTransport& transport, IMailSource& source, ISendRunReporter& reporter,
                 Clock clock)
    : m_settings(std::move(settings)), m_transport(transport), m_source(source), m_reporter(reporter),
      m_clock(clock ? std::move(clock) : Clock([] { return QDateTime::currentDateTime(); }))
{}

SendResult SendRun::execute()
{
    const bool fallback = m_settings.LogFileName.isEmpty();
    const QString path = fallback ? m_settings.FallbackLogFileName : m_settings.LogFileName;
    // Without a log nobody could tell which mails went out, so nothing is sent.
    if (path.isEmpty() || !m_log.open(path, fallback)) {
        m_result = SendResult::LogNotCreated;
        m_reporter.reportResult({m_result, m_log.errorString()});
        return m_result;
    }
    m_transport.setWaitHook([this] {
        m_log.flushIfDue();
        return m_reporter.cancelRequested();
    });
    const auto recipients = static_cast<int>(m_source.remainingRecipients().size());
    try {
        run();
    } catch (...) {
        // Only an exhausted process gets here (run() handles every failure of its own).
        m_result = SendResult::NoConnection;
    }
    m_log.close();
    SendRunOutcome outcome{m_result};
    if (m_log.failed())
        // Mails of uncertain acceptance are named apart; they are not to be sent again blindly.
        outcome = {SendResult::LogIncomplete, m_log.errorString(), m_mailsSent, unloggedRecipients(),
                   recipients - m_mailsSent - static_cast<int>(m_uncertain.size())};
    else
        outcome.detail = m_detail;
    outcome.uncertainRecipients = m_uncertain;
    m_result = outcome.result;
    m_reporter.reportResult(outcome);
    return m_result;
}

void SendRun::run()
{
    m_reporter.initProgress(m_settings.ProgressMax);
    status(QStringLiteral("Verbinden..."));
    m_log.line(QStringLiteral("Sendeprotokoll vom ") + m_clock().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    m_log.line();
    m_log.line();
    checkCancel();
    if (!m_cancel && !logFailed())
        connectAndSend();
    cancelEnd();
}

void SendRun::connectAndSend()
{
    m_log.openEntry(QStringLiteral("Verbindungsaufbau zum Mailserver ") + quoted(m_settings.Host) +
                    QStringLiteral(" ... "));
    try {
        const SmtpResult connected = m_transport.connectToHost(m_settings.Host, m_settings.Port, m_settings.Tls);
        if (cancelled(connected))
            return;
        if (!connected.ok())
            throw abortOn(connected);
        status(QStringLiteral("Verbunden..."));
        m_log.line(kSucceeded);
        logEncryption();
        // Every way out of an open connection passes through the disconnect step.
        try {
            sendAll();
        } catch (...) {
            disconnectStep();
            throw;
        }
        disconnectStep();
    } catch (const Abort& abort) {
        catchAll(abort);
    } catch (const std::exception& e) {
        catchAll({QString::fromLocal8Bit(e.what()), QStringLiteral("std::exception")});
    }
}

void SendRun::sendAll()
{
    // A server that offers authentication gets AUTH LOGIN, unless no user name is set: then a
    // server that really needs it refuses at MAIL FROM, which the log shows.
    if (m_transport.offersAuthentication() && !m_settings.UserId.isEmpty()) {
        m_loginUsed = true;
        if (!loginStep(QStringLiteral("Anmelden")).ok())
            return;
    }
    if (logFailed())
        return;
    if (!m_source.prepare())
        throw Abort{m_source.errorText(), QStringLiteral("EMessageBuildError")};
    Went went = Went::On;
    while (went == Went::On && (m_next || !m_source.done()) && !m_cancel && !logFailed()) {
        went = sendNext();
        if (went == Went::Ended)
            return;
        m_reporter.stepProgress();
        checkCancel();
    }
    if (m_cancel)
        status(QStringLiteral("Abbruch"));
}

SendRun::Went SendRun::sendNext()
{
    const bool built = m_next ? *m_next : m_source.buildNext();
    m_next.reset();
    m_held.reset();
    if (!built) {
        logBuildFailure();
        return Went::Stopped;
    }
    // Reconnect only for a mail that was built, so a run of exactly N mails never does. A
    // connection the server closed (421) or that broke is opened again the same way.
    const bool lost = !m_transport.isConnected();
    if (lost || (m_settings.MailsPerConnection > 0 && m_mailsOnConnection == m_settings.MailsPerConnection)) {
        const QString why =
            !lost ? QStringLiteral("Trennen nach ") + QString::number(m_mailsOnConnection) + QStringLiteral(" Mail(s)")
            : m_lastFault == SmtpFault::ServerClosing ? kServerClosed
                                                      : kConnectionLost;
        if (!connectAgain(why))
            return Went::Ended;
    }
    ++m_mailsOnConnection;
    const QString recipient = m_source.message().Recipient;
    std::optional<SmtpResult> sent = sendMessage(m_source.message());
    // RFC 5321 3.8: after a 421 before its end of data was accepted the server holds nothing of
    // the mail, so it goes once more over a new connection.
    if (sent && sent->fault == SmtpFault::ServerClosing) {
        m_log.line(QStringLiteral("unterbrochen, neuer Versuch."));
        m_log.line(kErrorText + sent->message);
        takeBack(*sent);
        if (!connectAgain(kServerClosed))
            return Went::Ended;
        m_mailsOnConnection = 1;
        sent = sendMessage(m_held ? *m_held : m_source.message());
    }
    if (!sent)
        return Went::Ended;
    m_lastFault = sent->fault;
    return settle(recipient, *sent) ? Went::On : Went::Ended;
}

const TMailMessage* SendRun::buildAhead()
{
    if (!m_next) {
        if (m_source.done() || logFailed() ||
            (m_settings.MailsPerConnection > 0 && m_mailsOnConnection >= m_settings.MailsPerConnection))
            return nullptr;
        m_held = m_source.message();
        m_next = m_source.buildNext();
    }
    return *m_next ? &m_source.message() : nullptr;
}

bool SendRun::settle(const QString& recipient, const SmtpResult& sent)
{
    const bool stopped = cancelled(sent);
    if (stopped) {
        status(QStringLiteral("Abbruch"));
    } else if (sent.ok()) {
        m_log.line(QStringLiteral("fertig."));
        noteSent(recipient);
    } else {
        m_result = SendResult::SendFailed;
        m_log.line(sent.mailUncertain ? kUncertain : kFailed);
        m_log.line(kErrorText + sent.message);
    }
    if (sent.mailUncertain)
        noteUncertain(recipient, kNoAnswer);
    takeBack(sent);
    return !stopped;
}

bool SendRun::connectAgain(const QString& why)
{
    if (reconnect(why)) {
        m_mailsOnConnection = 0;
        return true;
    }
    // A run that cannot connect again names every mail it does not send.
    if (!m_cancel)
        logNotAttempted();
    return false;
}

void SendRun::logBuildFailure()
{
    m_result = SendResult::BuildFailed;
    status(QStringLiteral("Fehler"));
    const QString address = m_source.message().Recipient;
    m_log.line(address.isEmpty() ? QStringLiteral("Absenderdaten fehlerhaft.")
                                 : QStringLiteral("Erstellen der Nachricht für ") + quoted(address) +
                                       QStringLiteral(" fehlgeschlagen."));
    m_log.line(kErrorText + m_source.errorText());
}

std::optional<SmtpResult> SendRun::sendMessage(const TMailMessage& mail)
{
    status(QStringLiteral("Senden an ") + mail.Recipient);
    m_log.openEntry(QStringLiteral("  Versenden der Nachricht an ") + quoted(mail.Recipient) + QStringLiteral(" ... "));
    // The entry is in the file before the mail goes out: a log that cannot take it (a full disk)
    // stops the run before a mail is sent that the log could not record.
    m_log.flush();
    if (logFailed())
        return std::nullopt;
    return m_transport.send(mail, [this] { return buildAhead(); });
}

bool SendRun::reconnect(const QString& why)
{
    // A QUIT that cannot be written means the old connection is gone already: connect anew.
    const SmtpResult closed = m_transport.disconnect();
    status(why + QStringLiteral("..."));
    m_log.line(why + u'.');
    logNote(closed);
    takeBack(closed);

    m_log.openEntry(QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver ") + quoted(m_settings.Host) +
                    QStringLiteral(" ... "));
    const SmtpResult connected = m_transport.connectToHost(m_settings.Host, m_settings.Port, m_settings.Tls);
    if (cancelled(connected))
        return false;
    if (!connected.ok())
        return reconnectFailed(connected);
    status(QStringLiteral("Verbunden..."));
    m_log.line(kSucceeded);
    logEncryption();

    // Only the first connection decides whether the run logs in.
    if (m_loginUsed && !loginStep(QStringLiteral("Erneutes Anmelden")).ok())
        return false;
    return !logFailed();
}

void SendRun::noteSent(const QString& recipient)
{
    ++m_mailsSent;
    m_sentNotYetHeld.append({m_log.mark(), recipient});
    while (!m_sentNotYetHeld.isEmpty() && m_log.holds(m_sentNotYetHeld.first().logMark))
        m_sentNotYetHeld.removeFirst();
}

void SendRun::noteUncertain(const QString& recipient, const QString& why)
{
    m_result = SendResult::SendFailed;
    m_uncertain.append(recipient);
    m_log.line(kNote + QStringLiteral("Ob der Mailserver die Nachricht an ") + quoted(recipient) +
               QStringLiteral(" angenommen hat, ist nicht sicher: ") + why +
               QStringLiteral(" Sie gilt als nicht versendet und wird nicht noch einmal gesendet; bitte prüfen Sie "
                              "beim Empfänger, ob sie angekommen ist."));
}

void SendRun::takeBack(const SmtpResult& step)
{
    if (!step.takenBack)
        return;
    const SmtpAnsweredMail& mail = *step.takenBack;
    if (mail.accepted) {
        --m_mailsSent;
        for (qsizetype i = m_sentNotYetHeld.size() - 1; i >= 0; --i) {
            if (m_sentNotYetHeld[i].recipient == mail.recipient) {
                m_sentNotYetHeld.removeAt(i);
                break;
            }
        }
    }
    // The reply taken as its answer is the line that may have come unasked.
    noteUncertain(mail.recipient, QStringLiteral("Die Antworten des Mailservers sind verschoben; ") +
                                      quoted(QString::fromLatin1(mail.answer)) +
                                      QStringLiteral(", als Antwort auf ihr Ende genommen, kann unaufgefordert "
                                                     "gekommen sein."));
}

QStringList SendRun::unloggedRecipients() const
{
    QStringList unlogged;
    for (const SentMail& mail : m_sentNotYetHeld) {
        if (!m_log.holds(mail.logMark))
            unlogged.append(mail.recipient);
    }
    return unlogged;
}

bool SendRun::cancelled(const SmtpResult& step)
{
    if (step.status != SmtpStatus::Cancelled)
        return false;
    m_log.line(QStringLiteral("abgebrochen."));
    m_cancel = true;
    m_result = SendResult::CancelSeen;
    return true;
}

void SendRun::logNotAttempted()
{
    // The mail held for its new attempt comes first, then the one built ahead of it, if any.
    QStringList addresses;
    if (m_held)
        addresses.append(m_held->Recipient);
    if (!m_held || (m_next && *m_next))
        addresses.append(m_source.message().Recipient);
    addresses += m_source.remainingRecipients();
    for (const QString& address : std::as_const(addresses))
        m_log.line(QStringLiteral("  Nicht versendet an ") + quoted(address));
}

SmtpResult SendRun::loginStep(const QString& what)
{
    const QString entry = what + QStringLiteral(" des Benutzers ") + quoted(m_settings.UserId);
    status(QStringLiteral("Anmelden..."));
    m_log.openEntry(entry + QStringLiteral(" am Mailserver "));
    const SmtpResult login = m_transport.login(m_settings.UserId, m_settings.Password);
    if (login.ok()) {
        m_log.line(kSucceeded);
        return login;
    }
    if (cancelled(login))
        return login;
    // RFC 4954 6: only 535 says the credentials are wrong; a temporary failure, a mechanism or a
    // connection the server will not take for a login says nothing of the password.
    const bool refused = login.status == SmtpStatus::Rejected;
    if (refused && login.reply.code == 535) {
        m_result = SendResult::LoginRefused;
    } else {
        m_result = SendResult::NoConnection;
        m_detail = refused ? QStringLiteral("Der Mailserver hat die Anmeldung abgelehnt: ") + quoted(login.message) +
                                 QStringLiteral(".")
                           : abortOn(login).windowDetail;
    }
    status(entry + QStringLiteral(" am Mailserver fehlgeschlagen."));
    // The entry ends here, whatever broke it off, so the steps after it stand on lines of their own.
    m_log.line(kFailed);
    if (m_result != SendResult::LoginRefused)
        m_log.line(kErrorText + login.message);
    return login;
}

bool SendRun::reconnectFailed(const SmtpResult& step)
{
    m_result = SendResult::NoConnection;
    m_detail = abortOn(step).windowDetail;
    status(QStringLiteral("Erneuter Verbindungsaufbau zum Mailserver ") + quoted(m_settings.Host) +
           QStringLiteral(" fehlgeschlagen."));
    m_log.line(kFailed);
    m_log.line(kErrorText + step.message);
    return false;
}

SendRun::Abort SendRun::abortOn(const SmtpResult& step)
{
    // A fault's German text says what the user can do; the status window shows it too.
    return {step.message, step.errorClassName(), step.explained() ? step.message : QString()};
}

void SendRun::logEncryption()
{
    const QString protocol = m_transport.tlsProtocol();
    m_log.line(protocol.isEmpty() ? QStringLiteral("    Verbindung nicht verschlüsselt.")
                                  : QStringLiteral("    Verbindung verschlüsselt (") + protocol + QStringLiteral(")."));
}

void SendRun::logNote(const SmtpResult& step)
{
    if (step.ok() && !step.message.isEmpty())
        m_log.line(kNote + step.message);
}

void SendRun::disconnectStep()
{
    status(QStringLiteral("Verbindung trennen"));
    m_log.openEntry(QStringLiteral("Trennen vom MailServer ... "));
    const SmtpResult closed = m_transport.disconnect();
    if (closed.ok()) {
        m_log.line(kSucceeded);
        logNote(closed);
        takeBack(closed);
    } else {
        m_result = SendResult::DisconnectFailed;
        status(QStringLiteral("Trennen vom MailServer fehlgeschlagen."));
        m_log.line(kFailed);
        m_log.line(QStringLiteral("#202") + kErrorText + closed.message);
    }
    status(QStringLiteral("Verbindung getrennt"));
}

void SendRun::catchAll(const Abort& abort)
{
    m_result = SendResult::NoConnection;
    m_detail = abort.windowDetail;
    status(QStringLiteral("Verbindungsaufbau zum Mailserver ") + quoted(m_settings.Host) +
           QStringLiteral(" fehlgeschlagen."));
    m_log.line(kFailed);
    m_log.line(QStringLiteral("#215") + kErrorText + abort.message + abort.className);
}

void SendRun::cancelEnd()
{
    if (!m_cancel)
        return;
    m_result = SendResult::UserCancelled;
    status(QString());
    m_log.line();
    m_log.line();
    m_log.line(QStringLiteral("Abbruch durch Benutzer."));
}

void SendRun::status(const QString& text)
{
    m_reporter.showStatus(BlankControls(text));
}

void SendRun::checkCancel()
{
    m_cancel = m_reporter.cancelRequested();
    if (m_cancel)
        m_result = SendResult::CancelSeen;
}
