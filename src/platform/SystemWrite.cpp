/*
 * Thin wrappers over write(2) and errno values for callers that must tell a full disk from other
 * write failures.
 */
#include "platform/SystemWrite.h"

#include <cerrno>
#include <unistd.h>

int WriteAll(int descriptor, const char* data, qint64 length)
{
    while (length > 0) {
        const ssize_t written = ::write(descriptor, data, size_t(length));
        if (written < 0 && errno == EINTR)
            continue;
        // A write of zero bytes makes no progress, so it is reported as EIO instead of looping.
        if (written <= 0)
            return written < 0 ? errno : EIO;
        data += written;
        length -= written;
    }
    return 0;
}

bool IsDiskFull(int systemError)
{
    return systemError == ENOSPC || systemError == EDQUOT || systemError == EFBIG;
}
