#include "platform/DbTableUse.h"

#include "platform/FileHolders.h"
#include "platform/FileLocks.h"

namespace {

struct SideFile {
    const char* suffix;
    bool wal; // a file that only WAL mode uses
};
constexpr SideFile kFiles[] = {{"", false}, {"-journal", false}, {"-wal", true}, {"-shm", true}};

void addOnce(QStringList& list, const QStringList& items)
{
    for (const QString& item : items) {
        if (!list.contains(item))
            list.append(item);
    }
}

} // namespace

DbTableUse TableFileUse(const QString& tableFile, bool withOpeners)
{
    DbTableUse use;
    for (const SideFile& side : kFiles) {
        const QString file = tableFile + QLatin1String(side.suffix);
        if (withOpeners)
            addOnce(use.openedBy, ProcessesHolding(file));
        const bool table = side.suffix[0] == '\0';
        for (const FileLock& lock : LocksHeldByOthers(file)) {
            use.locked = true;
            // An open file description lock names no process; those with the file open hold it.
            addOnce(use.lockHolders, lock.pid > 0 ? QStringList{ProcessLabel(lock.pid)} : ProcessesHolding(file));
            use.keepsWritersOut = use.keepsWritersOut || side.wal || (table && lock.write);
        }
    }
    return use;
}
