/*
 * Reports the first of the "Tmp", "ADS_OLD" and log folders that contains the database folder or
 * lies inside it, comparing resolved paths and returning the folder as AppPaths gave it.
 */
#include "backup/WorkFolderOverlap.h"

#include "platform/AppPaths.h"
#include "platform/FileSystems.h"

namespace {

bool within(const QString& inner, const QString& outer)
{
    // The added "/" keeps "/data/db2" from counting as inside "/data/db".
    return inner == outer || inner.startsWith(outer.endsWith(u'/') ? outer : outer + u'/');
}

} // namespace

std::optional<QString> WorkFolderOverlapping(const QString& databaseFolder)
{
    const QString database = ResolvedPath(databaseFolder);
    for (const QString& folder : {AppPaths::tmpFolder(), AppPaths::oldDatabaseFolder(), AppPaths::logFolder()}) {
        const QString work = ResolvedPath(folder);
        if (within(database, work) || within(work, database))
            return folder;
    }
    return std::nullopt;
}
