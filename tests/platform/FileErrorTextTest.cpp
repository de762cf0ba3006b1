#include "platform/FileErrorText.h"

#include <QSet>

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>

// The errors a user meets when a file cannot be written are told in German, each in words of
// its own; others keep the system's text.
TEST(FileErrorText, WriteErrorsAUserMeetsAreGerman)
{
    QSet<QString> seen;
    for (const int error : {ENOSPC, EDQUOT, EFBIG, EROFS, EIO}) {
        SCOPED_TRACE(std::strerror(error));
        const QString text = FileErrorText(error);
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, QString::fromLocal8Bit(std::strerror(error)));
        EXPECT_FALSE(seen.contains(text)) << text.toStdString();
        seen.insert(text);
    }
    EXPECT_EQ(FileErrorText(EFBIG), QStringLiteral("Die Datei hat die Größe erreicht, die das System für eine Datei "
                                                   "erlaubt"));
    for (const int error : {EBADF, ENAMETOOLONG})
        EXPECT_EQ(FileErrorText(error), QString::fromLocal8Bit(std::strerror(error)));
}
