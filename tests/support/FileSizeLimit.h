#pragma once

#include <QString>

#include <signal.h>
#include <sys/resource.h>

// The reason the program gives for a write past the limit (EFBIG).
inline const QString kFileSizeLimitReason =
    QStringLiteral("Die Datei hat die Größe erreicht, die das System für eine Datei erlaubt");

// Limits the size of every file this process writes while it lives, so a write beyond the
// limit fails like one on a full disk (EFBIG instead of a SIGXFSZ).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_old;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_old);
        signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_old{};
    sighandler_t m_oldHandler;
};
