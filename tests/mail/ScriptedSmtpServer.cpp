/*
 * Runs a scripted SMTP peer on a worker thread. The constructor starts run() and blocks until the
 * thread publishes its listening port through a promise, so port() is valid once construction
 * returns. run() owns the QTcpServer and socket on that thread and plays each step in order. It
 * appends every byte read to m_received and each accepted mail's data to m_accepted under m_mutex.
 * received() and acceptedMails() set m_clientDone, join the thread and then copy under the lock,
 * while receivedSoFar() only copies.
 */
#include "ScriptedSmtpServer.h"

#include <QDeadlineTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <memory>
#include <optional>
#include <sys/socket.h>

namespace {

// Bound in milliseconds for each wait in run(): the first connection, each consumeUntil as a
// whole, each write, and each drain or wait for a further connection.
constexpr int kWaitLimit = 10'000;

} // namespace

ScriptedSmtpServer::ScriptedSmtpServer(QList<Step> script)
{
    std::promise<quint16> ready;
    std::future<quint16> port = ready.get_future();
    m_thread = std::thread(&ScriptedSmtpServer::run, this, std::move(script), std::move(ready));
    // Blocks only until run() has called listen and set_value, which happens before run() waits
    // for any client.
    m_port = port.get();
}

ScriptedSmtpServer::~ScriptedSmtpServer()
{
    // Without a prior received() or acceptedMails(), m_clientDone stays false, so a pending
    // nextConnection step may hold this join for up to the full wait limit.
    if (m_thread.joinable())
        m_thread.join();
}

QByteArray ScriptedSmtpServer::received()
{
    // Set before joining so a nextConnection step waiting for another client gives up within one
    // 20 ms poll instead of the full limit.
    m_clientDone = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_received;
}

QByteArray ScriptedSmtpServer::receivedSoFar()
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

QList<QByteArray> ScriptedSmtpServer::acceptedMails()
{
    m_clientDone = true;
    if (m_thread.joinable())
        m_thread.join();
    std::lock_guard lock(m_mutex);
    return m_accepted;
}

void ScriptedSmtpServer::run(QList<Step> script, std::promise<quint16> ready)
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    ready.set_value(server.serverPort());
    // With no client in time, no step is played and received() returns an empty array.
    if (!server.waitForNewConnection(kWaitLimit))
        return;
    std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
    QByteArray pending;                 // received but not yet consumed by a step
    std::optional<QByteArray> mailData; // a mail's data read, its reply not yet sent
    const auto readMore = [&](const QDeadlineTimer& deadline) {
        // Bytes already buffered are taken without waiting; the deadline is shared by the caller's
        // loop, so several reads together stay within one wait limit.
        if (socket->bytesAvailable() == 0 && !socket->waitForReadyRead(int(deadline.remainingTime())))
            return false;
        const QByteArray bytes = socket->readAll();
        pending += bytes;
        // m_received is also read from the test thread by receivedSoFar(), hence the lock.
        std::lock_guard lock(m_mutex);
        m_received += bytes;
        return true;
    };
    // What came before end, or nothing when the client sent no end before it left.
    const auto consumeUntil = [&](const QByteArray& end) -> std::optional<QByteArray> {
        const QDeadlineTimer deadline(kWaitLimit);
        qsizetype at = -1;
        // Example: pending "EHLO a\r\nMAIL" with end "\n" gives at 7, returns "EHLO a\r" and
        // leaves "MAIL" for the next step.
        while ((at = pending.indexOf(end)) < 0) {
            if (!readMore(deadline))
                return std::nullopt;
        }
        const QByteArray before = pending.left(at);
        pending.remove(0, at + end.size());
        return before;
    };
    // Whatever the client still sends until it leaves is recorded too.
    const auto recordUntilGone = [&] {
        const QDeadlineTimer deadline(kWaitLimit);
        // readMore's result is ignored; the loop ends when the peer's disconnect changes the state
        // or the deadline passes.
        while (socket->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            readMore(deadline);
    };
    for (const Step& step : script) {
        if (step.kind == Step::Kind::NextConnection) {
            // Per-connection state is cleared after draining, so leftover bytes or a half-read
            // mail do not leak into the next connection.
            recordUntilGone();
            socket.reset();
            pending.clear();
            mailData.reset();
            const QDeadlineTimer deadline(kWaitLimit);
            // Polls in 20 ms slices so that m_clientDone, set by the test thread, is noticed
            // promptly.
            while (!server.hasPendingConnections() && !m_clientDone && !deadline.hasExpired())
                server.waitForNewConnection(20);
            // With no further client, the rest of the script is abandoned.
            if (!server.hasPendingConnections())
                return;
            socket.reset(server.nextPendingConnection());
            continue;
        }
        if (socket->state() != QAbstractSocket::ConnectedState)
            continue;
        switch (step.kind) {
        case Step::Kind::Send:
            // Only the first Send after a ReceiveData decides whether that mail counts as
            // accepted, because every Send clears mailData.
            if (mailData && step.bytes.startsWith('2')) {
                std::lock_guard lock(m_mutex);
                m_accepted.append(*mailData);
            }
            mailData.reset();
            socket->write(step.bytes);
            socket->waitForBytesWritten(kWaitLimit);
            break;
        case Step::Kind::ReceiveLine:
            consumeUntil("\n");
            break;
        case Step::Kind::ReceiveData:
            // The terminator arriving right after the DATA line means empty data, but only when it
            // is already buffered; it is dropped and no mail is kept.
            if (pending.startsWith(".\r\n"))
                pending.remove(0, 3);
            else
                mailData = consumeUntil("\r\n.\r\n");
            break;
        case Step::Kind::Close:
            socket->disconnectFromHost();
            break;
        case Step::Kind::Reset: {
            // Lingering switched on with a zero timeout makes the close send RST instead of FIN.
            const linger now{1, 0};
            ::setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &now, sizeof now);
            socket->abort();
            // Set only after abort, so a true resetDone() means the connection is already gone;
            // the unconnected socket then skips steps until a nextConnection.
            m_resetDone = true;
            break;
        }
        case Step::Kind::Pause:
            std::this_thread::sleep_for(std::chrono::milliseconds(step.milliseconds));
            break;
        case Step::Kind::Serve: {
            const auto say = [&](const char* reply) {
                socket->write(reply);
                socket->waitForBytesWritten(kWaitLimit);
            };
            for (;;) {
                // The client leaving mid-session ends Serve without a reply.
                const std::optional<QByteArray> line = consumeUntil("\r\n");
                if (!line || line->startsWith("QUIT")) {
                    if (line)
                        say("221 bye\r\n");
                    break;
                }
                if (!line->startsWith("DATA")) {
                    say("250 ok\r\n");
                    continue;
                }
                say("354 go\r\n");
                const std::optional<QByteArray> data = consumeUntil("\r\n.\r\n");
                if (!data)
                    break;
                {
                    std::lock_guard lock(m_mutex);
                    // Unlike the Send path, every data block that ends with the terminator is
                    // counted as accepted.
                    m_accepted.append(*data);
                }
                say("250 queued\r\n");
            }
            break;
        }
        case Step::Kind::Hold:
        case Step::Kind::NextConnection:
            break;
        }
    }
    // Keeps the thread recording whatever the client still sends until it disconnects or the limit
    // passes, so received() sees a trailing QUIT.
    recordUntilGone();
}
