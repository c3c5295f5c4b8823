#pragma once

#include <string>

// File operations the map code needs, with the safety rules it relies on.

namespace plexa::FileSystem {

bool exists(const std::string& path);
// True for a directory, also one reached through a symbolic link.
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// Removes `path` and, when it is a real directory, everything below it. Best effort:
// an item that cannot be removed is left and the walk goes on. Symbolic links are
// removed as links and never followed, so nothing outside `path` is touched even when
// links inside it point elsewhere or a directory is swapped for a link during the walk.
// Returns true when `path` no longer exists afterwards.
bool removeTree(const std::string& path);

} // namespace plexa::FileSystem
