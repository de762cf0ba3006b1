/*
 * FakeTransport routes each call through answer(), which records the call text and pops the next
 * scripted result for it. connectToHost and disconnect also track connected state, and any Failed
 * or Cancelled answer clears it. FakeSource hands out one mail per address, built from a template
 * mail plus an optional per-address body. LoggedAsSent pulls the recipients of the success lines
 * out of a send log.
 */
#include "SendRunFakes.h"

#include <QRegularExpression>

SmtpResult FakeTransport::connectToHost(const QString&, quint16, SmtpTls)
{
    const SmtpResult result = answer(QStringLiteral("connect"));
    // answer() may already have cleared the flag; this sets it only when connect's answer is ok.
    m_connected = result.ok();
    return result;
}

SmtpResult FakeTransport::login(const QString&, const QString&)
{
    return answer(QStringLiteral("login"));
}

SmtpResult FakeTransport::send(const TMailMessage& mail, const NextMail& next)
{
    const QString call = QStringLiteral("send ") + mail.Recipient;
    // next() is called before this send's own answer, so calls reads "send a", then "next b".
    const TMailMessage* following = pipelines ? next() : nullptr;
    const QString followingAddress = following ? following->Recipient : QString();
    const SmtpResult result = answer(call);
    if (following)
        calls.append(QStringLiteral("next ") + followingAddress);
    return result;
}

SmtpResult FakeTransport::disconnect()
{
    const SmtpResult result = answer(QStringLiteral("disconnect"));
    // Cleared whatever disconnect's own answer is.
    m_connected = false;
    return result;
}

SmtpResult FakeTransport::answer(const QString& call)
{
    calls.append(call);
    // operator[] inserts an empty list for an unscripted call, so the script gains a key for every
    // call made.
    QList<SmtpResult>& planned = script[call];
    const SmtpResult result = planned.isEmpty() ? SmtpResult{} : planned.takeFirst();
    if (result.status == SmtpStatus::Failed || result.status == SmtpStatus::Cancelled)
        m_connected = false;
    return result;
}

SmtpSessionOptions LoopbackSessionOptions()
{
    SmtpSessionOptions options;
    // Each of the seven timeouts is 10 seconds, and the transcript path is cleared.
    options.timeouts = {10'000, 10'000, 10'000, 10'000, 10'000, 10'000, 10'000};
    options.localHostName = QStringLiteral("client.example.org");
    options.transcriptPath.clear();
    return options;
}

bool FakeSource::prepare()
{
    m_error = prepareError;
    return prepareError.isEmpty();
}

bool FakeSource::buildNext()
{
    if (beforeBuild)
        beforeBuild(int(m_next));
    // Checked before m_next advances, so after a failed build that address stays in
    // remainingRecipients() and done() stays false.
    if (m_next == failAt) {
        m_error = buildError;
        return false;
    }
    m_mail = mail;
    m_mail.Recipient = m_addresses.value(m_next);
    // Falls back to the template's body when the address has no entry in bodyFor.
    m_mail.Body = bodyFor.value(m_mail.Recipient, mail.Body);
    ++m_next;
    return true;
}

QStringList LoggedAsSent(const QByteArray& log)
{
    // The "\r" before "$" is needed because the log ends its lines with CR LF and the multiline
    // "$" matches only before the LF.
    static const QRegularExpression line(
        QStringLiteral("^  Versenden der Nachricht an \"(.*)\" \\.\\.\\. fertig\\.\r$"),
        QRegularExpression::MultilineOption);
    QStringList addresses;
    for (const QRegularExpressionMatch& match : line.globalMatch(QString::fromLatin1(log)))
        addresses.append(match.captured(1));
    return addresses;
}
