#pragma once

#include <QString>

// The reason for a failed file write, from the system's error number: in German for the errors a
// user meets when writing a file (a full disk or quota, the size limit for files, a read-only or
// failing medium), else the system's own text. Any thread.
QString FileErrorText(int systemError);
