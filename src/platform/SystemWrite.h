#pragma once

#include <QString>

// Writes all of data to the file descriptor, past any buffer of Qt's, so a failure comes with
// the system's error number; 0, or that number.
int WriteAll(int descriptor, const char* data, qint64 length);

// Whether the storage takes no more bytes: the disk or the quota is full, or the file would pass
// the largest size the file system or the process's limit allows (ENOSPC, EDQUOT, EFBIG).
bool IsDiskFull(int systemError);
