/*
 * Carries SMTP over one owned QSslSocket: writes commands, reads and judges replies, upgrades the
 * connection to TLS, and reports each outcome as an SmtpResult. In clear text it bypasses Qt's
 * buffers, sending with sendmsg and receiving with recv on the socket's descriptor; behind TLS it
 * uses the socket's own waits. Every wait goes through waitFor in slices of at most kWaitSliceMs,
 * asking the stop-waiting callback between slices, so a cancel ends even a long wait. Any failure
 * or cancel goes through broken() or stopped(), which close the socket and drop buffered input and
 * the partial reply, so the channel must be opened again before it is used. Bytes already waiting
 * before a new command are taken as a reply out of turn, or as a closing 421.
 */
#include "mail/SmtpChannel.h"

#include "mail/SendResult.h"
#include "mail/TlsFailureText.h"

#include <QSslCipher>
#include <QSslSocket>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <vector>

namespace {

// How often a wait asks the wait hook whether to go on.
constexpr qint64 kWaitSliceMs = 100;
// RFC 5321 3.8: the server is closing the transmission channel.
constexpr int kServiceClosing = 421;
// How much of a line received out of turn the log names.
constexpr qsizetype kNamedLineLength = 200;

// "421 Bye" and "421-..." match, and so does a bare "421"; "4210" does not, because the fourth
// byte must be a space or a hyphen.
bool isClosingLine(const QByteArray& line)
{
    return line.startsWith(QByteArray::number(kServiceClosing)) &&
           (line.size() == 3 || line[3] == ' ' || line[3] == '-');
}

// What came, as a log can show it: control bytes as \xNN.
QString printable(const QByteArray& bytes)
{
    // For example, the bytes "250\r" come out as "250\x0D". Bytes of 0x80 and above become the
    // Latin-1 character of the same value.
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            text += QStringLiteral("\\x") + QString::number(byte, 16).toUpper().rightJustified(2, u'0');
        else
            text += QChar(byte);
    }
    return text;
}

} // namespace

SmtpChannel::SmtpChannel(SmtpTranscript& transcript, const std::function<bool()>& stopWaiting)
    : m_transcript(transcript), m_stopWaiting(stopWaiting)
{}

SmtpChannel::~SmtpChannel()
{
    close();
}

void SmtpChannel::open(std::unique_ptr<QSslSocket> socket)
{
    // Opening closes any earlier socket first, so the new connection starts with no leftover input
    // and no half-read reply.
    close();
    m_socket = std::move(socket);
}

void SmtpChannel::close()
{
    if (m_socket) {
        // abort() drops any unwritten bytes at once instead of waiting for them to drain.
        m_socket->abort();
        m_socket.reset();
    }
    m_input.clear();
    // Taking the reply empties the parser, so a half-read multi-line reply never carries over to
    // the next connection.
    m_parser.takeReply();
    m_peerClosed = false;
}

bool SmtpChannel::isOpen() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

bool SmtpChannel::isEncrypted() const
{
    return isOpen() && m_socket->isEncrypted();
}

QString SmtpChannel::tlsProtocol() const
{
    if (!isEncrypted())
        return {};
    // "TLSv1.3" as the library names it.
    QString name = m_socket->sessionCipher().protocolString();
    // "TLSv1.3" becomes "TLS 1.3"; names without the prefix are returned unchanged.
    if (name.startsWith(QLatin1String("TLSv")))
        name = QStringLiteral("TLS ") + name.mid(4);
    return name;
}

QHostAddress SmtpChannel::localAddress() const
{
    return m_socket ? m_socket->localAddress() : QHostAddress();
}

SmtpResult SmtpChannel::encrypt(int timeout)
{
    if (!isOpen())
        return broken(QStringLiteral("Not connected."));
    // Bytes the server sent before STARTTLS completed would be a reply out of turn, so they end
    // the step before the handshake starts.
    const SmtpResult clear = unread(true);
    if (!clear.ok())
        return clear;
    m_socket->startClientEncryption();
    const QDeadlineTimer deadline(timeout);
    bool encrypted = false;
    bool stop = false;
    // Each slice waits at most 100 ms; the stop callback is asked only after a slice ends without
    // encryption.
    while (!encrypted && !stop && !deadline.hasExpired() && isOpen()) {
        encrypted = m_socket->waitForEncrypted(int(std::min<qint64>(deadline.remainingTime(), kWaitSliceMs)));
        stop = !encrypted && m_stopWaiting && m_stopWaiting();
    }
    if (encrypted && m_socket->isEncrypted()) {
        m_transcript.note(QStringLiteral("TLS established: ") + tlsProtocol() + u' ' +
                          m_socket->sessionCipher().name());
        return {};
    }
    if (stop)
        return stopped();
    // An expired deadline is reported as "timed out" rather than the socket's last error.
    const TlsFailure failure =
        ExplainTlsFailure(m_socket->sslHandshakeErrors(), m_socket->peerVerifyName(),
                          deadline.hasExpired() ? QStringLiteral("timed out") : m_socket->errorString());
    SmtpResult result = broken(failure.text);
    result.fault = failure.fault;
    return result;
}

SmtpResult SmtpChannel::write(const QByteArray& bytes, int timeout)
{
    return write(QByteArrayList{bytes}, timeout);
}

SmtpResult SmtpChannel::write(const QByteArrayList& pieces, int timeout)
{
    // m_unsent starts at the total of all pieces and shrinks as the system takes bytes, so after a
    // failure it tells how much never left. With pieces of 10 and 20 bytes of which sendmsg took
    // 15, it is 15.
    m_unsent = 0;
    for (const QByteArray& piece : pieces)
        m_unsent += piece.size();
    // Without a socket the unread check is skipped; writeOut then reports the closed connection.
    if (m_socket) {
        const SmtpResult clear = unread(false);
        if (!clear.ok())
            return clear;
    }
    return writeOut(pieces, timeout);
}

SmtpResult SmtpChannel::writeAhead(const QByteArray& bytes, int timeout)
{
    // Unlike write(), no check for unread bytes is made, so replies already waiting stay in place
    // for the next read.
    m_unsent = bytes.size();
    return writeOut({bytes}, timeout);
}

SmtpResult SmtpChannel::writeOut(const QByteArrayList& pieces, int timeout)
{
    if (!isOpen())
        return broken(QStringLiteral("Connection closed."));
    // Cleared so that receiveDirectly sets TCP_QUICKACK only after part of the replies to this
    // write has come.
    m_answeredInPart = false;
    // What the system did not take goes to the socket's buffer, from where it left off.
    qint64 skip = writeDirectly(pieces);
    m_unsent -= skip;
    // Skips what sendmsg already took. With pieces of 10 and 20 bytes and 15 written, the first
    // piece is skipped whole and the second is buffered from offset 5, 15 bytes.
    for (const QByteArray& piece : pieces) {
        const qint64 taken = std::min<qint64>(skip, piece.size());
        skip -= taken;
        const qint64 rest = piece.size() - taken;
        if (rest > 0 && m_socket->write(piece.constData() + taken, rest) != rest)
            return broken(QStringLiteral("Write failed: ") + m_socket->errorString());
    }
    // What the system takes at once goes without a wait. Writing alone never sees the server's
    // close: a socket that is gone after it broke off while Qt still held bytes (and dropped
    // them), so those never reached the system.
    m_socket->flush();
    if (!isOpen() && m_unsent > 0)
        return broken(QStringLiteral("Write failed: ") + m_socket->errorString());
    qint64 left = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
    QDeadlineTimer deadline(timeout);
    while (left > 0) {
        // In clear text what Qt still holds never reached the system; behind TLS only the text
        // not yet encrypted is known to be unsent.
        m_unsent = m_socket->bytesToWrite();
        const Wait wait = waitFor(deadline, [this](int ms) { return m_socket->waitForBytesWritten(ms); });
        if (wait == Wait::Done && !isOpen() && m_socket->bytesToWrite() > 0)
            return broken(QStringLiteral("Write failed: ") + m_socket->errorString());
        switch (wait) {
        case Wait::Done:
            break;
        case Wait::TimedOut:
            m_unsent = m_socket->bytesToWrite();
            return broken(QStringLiteral("Write timed out."));
        case Wait::Closed:
            return broken(QStringLiteral("Write failed: ") + m_socket->errorString());
        case Wait::Stopped:
            m_unsent = m_socket->bytesToWrite();
            return stopped();
        }
        const qint64 now = m_socket->bytesToWrite() + m_socket->encryptedBytesToWrite();
        // The deadline restarts whenever bytes left since the last check, so the timeout limits a
        // stall rather than the whole write.
        if (now < left)
            deadline.setRemainingTime(timeout);
        left = now;
    }
    m_unsent = 0;
    return {};
}

qint64 SmtpChannel::writeDirectly(const QByteArrayList& pieces)
{
    // Direct sending is used only in clear text and only while Qt holds nothing unsent; otherwise
    // these bytes would overtake the buffered ones, and TLS data must go through the socket's
    // encryption.
    if (m_socket->mode() != QSslSocket::UnencryptedMode || m_socket->bytesToWrite() > 0)
        return 0;
    const int descriptor = int(m_socket->socketDescriptor());
    std::vector<iovec> vectors;
    vectors.reserve(size_t(pieces.size()));
    for (const QByteArray& piece : pieces) {
        if (!piece.isEmpty())
            vectors.push_back({const_cast<char*>(piece.constData()), size_t(piece.size())});
    }
    qint64 written = 0;
    size_t first = 0;
    while (first < vectors.size()) {
        msghdr message{};
        message.msg_iov = vectors.data() + first;
        // One sendmsg call takes at most IOV_MAX vectors; the loop sends the rest in further
        // calls.
        message.msg_iovlen = std::min<size_t>(vectors.size() - first, IOV_MAX);
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE;
        // MSG_DONTWAIT returns at once when the system buffer is full.
        const ssize_t sent = ::sendmsg(descriptor, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            break; // full (the rest is buffered) or broken (the buffered write tells)
        written += sent;
        // Past the pieces the system took, into the one it took in part.
        for (size_t taken = size_t(sent); taken > 0;) {
            iovec& vector = vectors[first];
            const size_t step = std::min(taken, vector.iov_len);
            vector.iov_base = static_cast<char*>(vector.iov_base) + step;
            vector.iov_len -= step;
            taken -= step;
            if (vector.iov_len == 0)
                ++first;
        }
    }
    return written;
}

bool SmtpChannel::receiveDirectly(int timeout)
{
    const int descriptor = int(m_socket->socketDescriptor());
    // A zero timeout is only a check for data, so no acknowledgement is forced then.
    if (m_answeredInPart && timeout > 0) {
        // Part of the replies came and we wait for the rest: acknowledge at once. A server that
        // writes each reply of a pipelined group apart holds the next one back (Nagle) until the
        // last is acknowledged, which the system would otherwise delay by up to 40 ms.
        const int on = 1;
        ::setsockopt(descriptor, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
    pollfd ready{descriptor, POLLIN, 0};
    int polled = 0;
    do
        polled = ::poll(&ready, 1, timeout);
    while (polled < 0 && errno == EINTR);
    // Zero means the timeout passed and a negative value a poll error; neither case reads
    // anything.
    if (polled <= 0)
        return false;
    // At most 16 KiB are read per call; readLine's loop calls again for the rest.
    char buffer[16 * 1024];
    ssize_t received = 0;
    do
        received = ::recv(descriptor, buffer, sizeof buffer, MSG_DONTWAIT);
    while (received < 0 && errno == EINTR);
    if (received > 0) {
        m_input.append(buffer, received);
        m_answeredInPart = true;
        return true;
    }
    // 0: the server closed the connection; EAGAIN: nothing after all.
    if (received == 0 || (errno != EAGAIN && errno != EWOULDBLOCK))
        m_peerClosed = true;
    return false;
}

SmtpResult SmtpChannel::reply(SmtpCommand command, int timeout)
{
    SmtpResult read = readReply(timeout);
    if (!read.ok())
        return read;
    // A 421 is checked before the command's own judgement, so it means a closing server after any
    // command; the channel closes but the reply is still returned with the ServerClosing fault.
    if (read.reply.code == kServiceClosing) {
        const QString text = read.reply.lastLine();
        broken(QStringLiteral("The server closes the connection."));
        return {SmtpStatus::Failed, text, std::move(read.reply), SmtpFault::ServerClosing};
    }
    switch (JudgeReply(command, read.reply.code)) {
    case SmtpVerdict::Accepted:
        return read;
    case SmtpVerdict::Refused:
        return {SmtpStatus::Rejected, read.reply.lastLine(), std::move(read.reply)};
    case SmtpVerdict::OutOfTurn:
        break;
    }
    // A reply code that does not fit the command is reported by naming its last line.
    SmtpResult shifted = outOfTurn(read.reply.lines.last());
    shifted.reply = std::move(read.reply);
    return shifted;
}

SmtpResult SmtpChannel::unread(bool askSystem)
{
    if (!m_socket)
        return {};
    // askSystem makes one zero-timeout wait, so bytes still held by the system are also seen.
    if (askSystem && m_input.isEmpty() && m_socket->bytesAvailable() == 0)
        m_socket->waitForReadyRead(0);
    if (m_socket->bytesAvailable() > 0)
        m_input += m_socket->readAll();
    if (m_input.isEmpty())
        return {};
    // Up to the first line end; bytes that have none (not even SMTP) are named all the same.
    const qsizetype end = m_input.indexOf('\n');
    // Only the first line, at most 200 bytes of it, is named; broken() then discards the rest of
    // the input.
    QByteArray line = end >= 0 ? m_input.left(end) : m_input;
    if (line.endsWith('\r'))
        line.chop(1);
    m_transcript.server(line.left(kNamedLineLength));
    // A 421 among unexpected bytes is reported as ServerClosing rather than out of turn, which
    // lets the caller connect again instead of failing.
    if (isClosingLine(line)) {
        broken(QStringLiteral("The server closes the connection."));
        return {SmtpStatus::Failed, QString::fromLatin1(line), {kServiceClosing, {line}}, SmtpFault::ServerClosing};
    }
    return outOfTurn(line);
}

SmtpResult SmtpChannel::outOfTurn(const QByteArray& line)
{
    const QString named = printable(line.left(kNamedLineLength));
    SmtpResult result = broken(SmtpFaultText(SmtpFault::ReplyOutOfTurn, {named}));
    result.fault = SmtpFault::ReplyOutOfTurn;
    return result;
}

SmtpResult SmtpChannel::readReply(int timeout)
{
    const QDeadlineTimer deadline(timeout);
    for (;;) {
        QByteArray line;
        SmtpResult read = readLine(deadline, line);
        if (!read.ok())
            return read;
        m_transcript.server(line);
        switch (m_parser.feedLine(line)) {
        case SmtpReplyParser::Status::NeedMore:
            continue;
        case SmtpReplyParser::Status::Complete:
            return {SmtpStatus::Ok, {}, m_parser.takeReply()};
        case SmtpReplyParser::Status::Malformed:
            return broken(m_parser.error());
        }
    }
}

SmtpResult SmtpChannel::readLine(QDeadlineTimer deadline, QByteArray& line)
{
    if (!m_socket)
        return broken(QStringLiteral("Not connected."));
    for (;;) {
        // A line ends at LF, and a CR before it is dropped, so a bare LF also ends a line.
        const qsizetype end = m_input.indexOf('\n');
        if (end >= 0) {
            line = m_input.left(end);
            m_input.remove(0, end + 1);
            if (line.endsWith('\r'))
                line.chop(1);
            return {};
        }
        // A line with no end that outgrows the parser's limit ends the connection instead of
        // buffering without bound.
        if (m_input.size() > SmtpReplyParser::kMaxLineLength)
            return broken(QStringLiteral("Reply line too long."));
        if (m_socket->bytesAvailable() > 0) {
            m_input += m_socket->readAll();
            continue;
        }
        // In clear text receiveDirectly reads into m_input itself; behind TLS the socket decrypts
        // and buffers, and readAll takes the data on the next pass.
        const bool clearText = m_socket->mode() == QSslSocket::UnencryptedMode;
        const Wait wait = m_socket->state() != QAbstractSocket::ConnectedState ? Wait::Closed
                          : clearText ? waitFor(deadline, [this](int ms) { return receiveDirectly(ms); })
                                      : waitFor(deadline, [this](int ms) { return m_socket->waitForReadyRead(ms); });
        // Data that arrived along with a timeout or a close is consumed first, so a reply sent
        // just before the server closed is still read.
        if (m_socket->bytesAvailable() > 0)
            continue;
        switch (wait) {
        case Wait::Done:
            continue;
        case Wait::TimedOut:
            return broken(QStringLiteral("Timed out waiting for the server's reply."));
        case Wait::Stopped:
            return stopped();
        case Wait::Closed:
            return broken(m_parser.inReply() || !m_input.isEmpty()
                              ? QStringLiteral("Connection closed inside a reply.")
                              : QStringLiteral("Connection closed by the server."));
        }
    }
}

SmtpChannel::Wait SmtpChannel::waitFor(QDeadlineTimer deadline, const std::function<bool(int)>& step)
{
    for (;;) {
        const qint64 left = deadline.remainingTime();
        // The slice is clamped to 0..100 ms, so after the deadline passes the step runs once more
        // with zero wait before TimedOut is returned.
        if (step(int(std::clamp<qint64>(left, 0, kWaitSliceMs))))
            return Wait::Done;
        // A close takes precedence over a timeout, and the stop callback is asked only when
        // neither happened.
        if (m_peerClosed || m_socket->state() != QAbstractSocket::ConnectedState)
            return Wait::Closed;
        if (deadline.hasExpired())
            return Wait::TimedOut;
        if (m_stopWaiting && m_stopWaiting())
            return Wait::Stopped;
    }
}

SmtpResult SmtpChannel::broken(const QString& why)
{
    m_transcript.note(why);
    close();
    return {SmtpStatus::Failed, why, {}};
}

SmtpResult SmtpChannel::stopped()
{
    const QString why = QStringLiteral("Cancelled while waiting for the server.");
    m_transcript.note(why);
    close();
    return {SmtpStatus::Cancelled, why, {}};
}
