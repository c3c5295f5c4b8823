#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

// File operations the map code needs, with the safety rules it relies on.

namespace plexa::FileSystem {

bool exists(const std::string& path);
// True for a directory, also one reached through a symbolic link.
bool isDirectory(const std::string& path);
bool isRegularFile(const std::string& path);

// `path` made absolute against the current folder, with "." and ".." steps and a
// trailing slash taken away by reading the text (links are not followed); "" stays "".
// A folder kept for later stays the same folder when the process changes its current
// one, and names built on it never climb with "..".
std::string absolutePath(const std::string& path);

// Removes `path` and, when it is a real directory, everything below it. Best effort:
// an item that cannot be removed is left and the walk goes on. Symbolic links are
// removed as links and never followed, so nothing outside `path` is touched even when
// links inside it point elsewhere or a directory is swapped for a link during the walk.
// Returns true when `path` no longer exists afterwards.
bool removeTree(const std::string& path);

// Writes `bytes` to `path` through a temporary file in the same folder, flushed to the
// disk and then renamed over `path`, so that the path holds the old content or the new,
// never a part, even when the disk fills or the process dies. The file gets `mode`.
// False, with `path` as it was and no temporary file left, when any step fails.
bool replaceFile(const std::string& path, std::string_view bytes, mode_t mode = 0644);

} // namespace plexa::FileSystem
