#pragma once

#include <QString>

// When folder, the database folder the settings name, is no folder, a German sentence that
// names it and what the user can do (name the right one in the settings file, or restore a
// backup); else empty.
QString DatabaseFolderMissingNote(const QString& folder);
