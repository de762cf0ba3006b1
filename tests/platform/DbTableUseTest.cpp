#include "platform/DbTableUse.h"

#include "DbTestSchema.h"
#include "support/LockingProcess.h"

#include <gtest/gtest.h>

namespace {

// What the kernel shows of another program on a table file, by journal mode and by what the
// program does: a reader keeps no writer out in rollback-journal mode, any connection in WAL
// mode does, and a connection between its statements holds no lock but has the file open.
TEST(DbTableUseTest, TellsLocksAndOpenFilesOfAnotherProgram)
{
    const QString wal = QStringLiteral("PRAGMA journal_mode = WAL");
    const QString read = QStringLiteral("SELECT count(*) FROM Items");
    struct Case {
        QStringList statements;
        bool locked;
        bool keepsWritersOut;
    };
    const QList<Case> cases{
        {{read}, false, false},
        {{QStringLiteral("BEGIN"), read}, true, false},
        {{QStringLiteral("BEGIN IMMEDIATE")}, true, true},
        {{QStringLiteral("BEGIN EXCLUSIVE")}, true, true},
        {{wal, read}, true, true},
        {{wal, QStringLiteral("BEGIN IMMEDIATE")}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statements.join(u';').toStdString());
        TestDatabase db;
        db.connection.disconnect();
        const QString table = db.file(QStringLiteral("Items.ADT"));
        LockingProcess other;
        ASSERT_TRUE(other.lock(table, c.statements)) << other.error().toStdString();
        const QString label = QString::number(other.processId()) + QStringLiteral(" (python3)");

        const DbTableUse use = TableFileUse(table, true);

        EXPECT_EQ(use.locked, c.locked);
        EXPECT_EQ(use.keepsWritersOut, c.keepsWritersOut);
        EXPECT_EQ(use.lockHolders, c.locked ? QStringList{label} : QStringList());
        EXPECT_EQ(use.openedBy, QStringList{label});
        EXPECT_TRUE(TableFileUse(table, false).openedBy.isEmpty());
        EXPECT_TRUE(other.release());
        EXPECT_FALSE(TableFileUse(table, true).locked);
    }
}

} // namespace
