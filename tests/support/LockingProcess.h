#pragma once

#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// Another program (python3's sqlite3) that runs statements on an SQLite file on a connection of
// its own, in autocommit mode, and then keeps the connection as they left it (by default under
// an exclusive lock) until release() or its end.
class LockingProcess {
public:
    // True once the statements have run; on false, error() says why.
    bool lock(const QString& file, const QStringList& statements = {QStringLiteral("BEGIN EXCLUSIVE")})
    {
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{QStringLiteral("-c"),
                                    QStringLiteral("import sqlite3, sys\n"
                                                   "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                                                   "c.create_collation('DE', lambda a, b: (a > b) - (a < b))\n"
                                                   "for statement in sys.argv[2:]:\n"
                                                   "    c.execute(statement).fetchall()\n"
                                                   "print('locked', flush=True)\n"
                                                   "sys.stdin.read()\n"),
                                    file} +
                            statements);
        return m_process.waitForStarted(30000) && m_process.waitForReadyRead(30000) &&
               m_process.readAllStandardOutput().trimmed() == "locked";
    }
    QString error() { return QString::fromUtf8(m_process.readAllStandardError()) + m_process.errorString(); }
    qint64 processId() const { return m_process.processId(); }
    bool release()
    {
        m_process.closeWriteChannel();
        return m_process.waitForFinished(30000);
    }
    ~LockingProcess()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(30000);
        }
    }

private:
    QProcess m_process;
};

// What another program runs on the recipients' table to keep writers out: a writer in
// rollback-journal mode (exclusive, or reserved with a change) and in WAL mode, and a reader idle
// in WAL mode.
inline QList<QStringList> HoldsThatKeepWritersOut()
{
    const QString wal = QStringLiteral("PRAGMA journal_mode = WAL");
    const QString change = QStringLiteral("UPDATE Adressen SET Ort = 'Neu' WHERE ID = 1");
    return {
        {QStringLiteral("BEGIN EXCLUSIVE")},
        {QStringLiteral("BEGIN IMMEDIATE"), change},
        {wal, QStringLiteral("SELECT count(*) FROM Adressen")},
        {wal, QStringLiteral("BEGIN IMMEDIATE"), change},
    };
}
