#pragma once
// Files and folders that are the program's own (settings, the scratch folder,
// work files): created for this user alone whatever the umask, and modes
// carried from one file to its replacement (the calendar through compaction,
// backup and restore).
#include <QString>

#include <optional>

namespace PrivateFiles {

inline constexpr unsigned FileMode = 0600;
inline constexpr unsigned FolderMode = 0700;

// Creates `folder` and its missing parents; every folder created here gets
// FolderMode exactly. True when the folder exists afterwards.
bool MakeFolder(const QString& folder);
// MakeFolder, and an existing folder that others may enter is narrowed to
// FolderMode: for folders that only the program itself uses.
bool MakeOwnFolder(const QString& folder);

// The permission bits (07777) of a file or folder; none when it cannot be
// looked at. Links are followed.
std::optional<unsigned> ModeOf(const QString& path);
// Sets the permission bits exactly (chmod); false when that failed.
bool SetMode(const QString& path, unsigned mode);
bool SetMode(int fd, unsigned mode);

} // namespace PrivateFiles
