#pragma once

#include <QString>

// Whether path is an absolute path of the file system: it begins with "/". A path that Qt
// takes for absolute because it begins with ":" names its resources, never a folder.
bool IsFileSystemPath(const QString& path);

// The absolute path with ".." and links resolved as far as it exists, the rest appended; a
// path that is no IsFileSystemPath is taken from the root folder.
QString ResolvedPath(const QString& path);

// Whether two paths name the same folder once resolved (ResolvedPath).
bool SameFolder(const QString& a, const QString& b);

// Whether both existing paths lie on one file system, so that a rename can move one into the
// other's folder.
bool SameFileSystem(const QString& a, const QString& b);

// Writes a file's or a folder's data through to the disk (fsync); false when it cannot.
bool SyncToDisk(const QString& path);

// The bytes free for the user on the file system of an existing path; -1 when unknown.
qint64 FreeSpaceOf(const QString& path);
