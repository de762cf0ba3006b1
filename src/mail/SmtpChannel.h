#pragma once

#include "mail/SmtpReply.h"
#include "mail/SmtpReplyTable.h"
#include "mail/SmtpResult.h"
#include "mail/SmtpTranscript.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QHostAddress>

#include <functional>
#include <memory>

class QSslSocket;

// The bytes under an SMTP dialogue: it writes batches of commands and data, reads replies and
// judges each against the command it answers (JudgeReply), and tells what came unasked. Every
// reply the session reads passes through reply(), so none can be taken for another command's,
// and every write first makes sure that nothing came unasked. It owns its socket, the TLS
// upgrade too. After a Failed or Cancelled step the channel is closed and writes nothing more.
// Blocking, every wait bounded by its time-out; one thread.
class SmtpChannel {
public:
    SmtpChannel(SmtpTranscript& transcript, const std::function<bool()>& stopWaiting);
    ~SmtpChannel();
    SmtpChannel(const SmtpChannel&) = delete;
    SmtpChannel& operator=(const SmtpChannel&) = delete;

    void open(std::unique_ptr<QSslSocket> socket);
    // Drops the connection without a word; also what every failure does.
    void close();
    bool isOpen() const;
    bool isEncrypted() const;
    // The TLS version of the open connection ("TLS 1.3"); empty when it is not encrypted.
    QString tlsProtocol() const;
    // This end's address of the open connection.
    QHostAddress localAddress() const;

    // RFC 5321 4.2, RFC 2920 3.1: before the client writes, every reply to what it wrote has been
    // read, so bytes waiting now answer nothing: they end the connection like a reply out of
    // turn (or a 421), and nothing is written. Then all of bytes; the wait ends when they are
    // out or when no byte went out for timeout milliseconds.
    SmtpResult write(const QByteArray& bytes, int timeout);
    // The same for pieces that go out one after the other, in one system call where it can.
    SmtpResult write(const QByteArrayList& pieces, int timeout);
    // A write while replies are owed (the next envelope behind a large mail's end): what came
    // meanwhile is read as their replies.
    SmtpResult writeAhead(const QByteArray& bytes, int timeout);
    // After a write that failed: how many of its last bytes surely never reached the system
    // (0 after one that succeeded).
    qint64 unsentOfLastWrite() const { return m_unsent; }
    // The next reply, judged for command: Ok when it accepts it, Rejected (message: its last
    // line) when it refuses it; a 421 ends the connection (ServerClosing), and so does a reply
    // the command cannot get (ReplyOutOfTurn, the line named).
    SmtpResult reply(SmtpCommand command, int timeout);
    // Whether bytes came unasked, as write() checks it, also asking the system what it holds
    // (a system call): after the reply that should be the last for a while.
    SmtpResult nothingUnread() { return unread(true); }
    // Upgrades the connection to TLS within timeout ms: after the server's 220 to STARTTLS
    // (RFC 3207), where bytes received in clear text would be taken as if encrypted (RFC 3207
    // 5: injected commands) and so end the connection, or from the first byte (RFC 8314). A
    // failed handshake ends the connection with its German reason (TlsFailed, a certificate).
    SmtpResult encrypt(int timeout);

    // Ends the connection with a reason in English.
    SmtpResult broken(const QString& why);
    // Ends the connection for the user's cancel.
    SmtpResult stopped();

private:
    enum class Wait { Done, TimedOut, Closed, Stopped };

    // Clear text with nothing queued: the pieces go straight to the system (writev), without
    // Qt's write buffer and its socket notifier; returns how many bytes it took (the rest goes
    // the buffered way).
    qint64 writeDirectly(const QByteArrayList& pieces);
    SmtpResult writeOut(const QByteArrayList& pieces, int timeout);
    // Bytes received and not yet read: out of turn. askSystem also asks the system.
    SmtpResult unread(bool askSystem);
    // Clear text: waits up to timeout ms for bytes and takes them straight from the system into
    // m_input; false when none came (m_peerClosed when the server closed the connection).
    bool receiveDirectly(int timeout);
    SmtpResult readReply(int timeout);
    SmtpResult readLine(QDeadlineTimer deadline, QByteArray& line);
    SmtpResult outOfTurn(const QByteArray& line);
    Wait waitFor(QDeadlineTimer deadline, const std::function<bool(int)>& step);

    SmtpTranscript& m_transcript;
    const std::function<bool()>& m_stopWaiting;
    std::unique_ptr<QSslSocket> m_socket;
    QByteArray m_input; // received bytes not yet taken as lines
    bool m_peerClosed = false;
    bool m_answeredInPart = false; // bytes came since the last write, and more are awaited
    qint64 m_unsent = 0;
    SmtpReplyParser m_parser;
};
