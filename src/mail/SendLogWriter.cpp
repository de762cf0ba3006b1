#include "mail/SendLogWriter.h"

#include "platform/FileErrorText.h"
#include "platform/PrivateFiles.h"
#include "platform/TextCodec.h"

#include <cerrno>
#include <unistd.h>

namespace {

constexpr qint64 kFlushIntervalMs = 1000;

// One write to the file descriptor: the bytes written, or -1 with the system's error number in
// error (a write that takes nothing counts as an I/O error).
qint64 writeOnce(int descriptor, const char* data, qint64 length, int& error)
{
    ssize_t written = 0;
    do
        written = ::write(descriptor, data, size_t(length));
    while (written < 0 && errno == EINTR);
    if (written > 0)
        return written;
    error = written < 0 ? errno : EIO;
    return -1;
}

} // namespace

QString BlankControls(const QString& text)
{
    QString shown = text;
    for (QChar& c : shown) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    }
    return shown;
}

bool SendLogWriter::open(const QString& path, bool emptyFirst)
{
    m_file.setFileName(path);
    const QIODevice::OpenMode mode =
        QIODevice::WriteOnly | QIODevice::Unbuffered | (emptyFirst ? QIODevice::Truncate : QIODevice::Append);
    if (!m_file.open(mode, PrivateFiles::kFilePermissions)) {
        m_failed = true;
        m_error = m_file.errorString();
        return false;
    }
    m_size = m_file.size();
    m_completeSize = m_size;
    m_sinceFlush.start();
    return true;
}

void SendLogWriter::openEntry(const QString& text)
{
    append(text, false);
}

void SendLogWriter::line(const QString& text)
{
    append(text, true);
}

void SendLogWriter::flushIfDue()
{
    if (!m_buffer.isEmpty() && m_sinceFlush.hasExpired(kFlushIntervalMs))
        flush();
}

void SendLogWriter::close()
{
    if (!m_file.isOpen())
        return;
    flush();
    m_file.close();
    if (!m_failed && m_file.error() != QFileDevice::NoError) {
        m_failed = true;
        m_error = m_file.errorString();
    }
}

void SendLogWriter::append(const QString& text, bool endsLine)
{
    if (m_failed || !m_file.isOpen())
        return;
    m_buffer += TextCodec::toWindows1252(BlankControls(text));
    if (endsLine)
        m_buffer += "\r\n";
    flushIfDue();
}

void SendLogWriter::flush()
{
    m_sinceFlush.restart();
    if (m_failed || m_buffer.isEmpty())
        return;
    // A short write is retried, so the second attempt reports the system's reason. The file is
    // written past QFile, whose text for the error loses its number.
    for (qsizetype done = 0; done < m_buffer.size();) {
        int error = 0;
        const qint64 written = writeOnce(m_file.handle(), m_buffer.constData() + done, m_buffer.size() - done, error);
        if (written < 0)
            return fail(done, error);
        done += written;
    }
    const qsizetype lineEnd = m_buffer.lastIndexOf("\r\n");
    if (lineEnd >= 0)
        m_completeSize = m_size + lineEnd + 2;
    m_size += m_buffer.size();
    m_buffer.clear();
}

void SendLogWriter::fail(qsizetype writtenOfBuffer, int systemError)
{
    m_failed = true;
    m_error = FileErrorText(systemError);
    // Cut back to the last complete line, also one written by an earlier flush when an open
    // entry went out after it; making a file shorter needs no room.
    const qsizetype lineEnd = writtenOfBuffer < 2 ? -1 : m_buffer.lastIndexOf("\r\n", writtenOfBuffer - 2);
    const qint64 keep = lineEnd < 0 ? m_completeSize : m_size + lineEnd + 2;
    (void)m_file.resize(keep);
    m_completeSize = keep;
    m_buffer.clear();
}
