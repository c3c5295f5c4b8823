/*
 * POSIX file helpers. replaceFile writes a temporary file in the target's folder and renames it
 * over the target. exists uses lstat, so a dangling link counts as existing, while isDirectory and
 * isRegularFile follow links. removeTree deletes by working through directory descriptors,
 * unlinking each name before trying it as a directory.
 */
#include "Platform/Foundation/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plexa::FileSystem {

bool replaceFile(const std::string& path, std::string_view bytes, mode_t mode)
{
    // mkostemp fills in the X's in place; the same folder keeps the rename on one filesystem.
    std::string temporary = path + ".XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    // Repeats until every byte is written, retrying after EINTR; a zero-byte write counts as
    // failure so the loop cannot spin.
    for (size_t written = 0; ok && written < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + written, bytes.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        written += ok ? size_t(n) : 0;
    }
    // fsync before rename makes sure the data is on disk before the name points to it.
    ok = ok && fchmod(fd, mode) == 0 && fsync(fd) == 0;
    // Close always runs, even after a failure, and its own error also fails the call.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok)
        unlink(temporary.c_str());
    return ok;
}

bool exists(const std::string& path)
{
    struct stat st;
    // lstat: a symbolic link exists even when its target does not.
    return lstat(path.c_str(), &st) == 0;
}

bool isDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isRegularFile(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string absolutePath(const std::string& path)
{
    if (path.empty())
        return path;
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(path, error);
    if (error)
        return path;
    std::string text = absolute.lexically_normal().string();
    // Keeps a lone "/"; "/a/b/" becomes "/a/b".
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

namespace {

// Empties the directory open as `dirFd` (which it closes). Each child directory is
// opened relative to its parent with O_NOFOLLOW, so the walk can never leave the tree.
void emptyDirectory(int dirFd)
{
    // Once fdopendir succeeds the DIR owns dirFd; on failure it has to be closed here.
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return;
    }
    // All names are read before anything is removed, so the removals cannot disturb readdir.
    std::vector<std::string> names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    for (const std::string& name : names) {
        // Files and links go with a plain unlink; only EISDIR sends a name down the directory
        // path, and any other error leaves it in place.
        if (unlinkat(dirfd(dir), name.c_str(), 0) == 0 || errno != EISDIR)
            continue;
        // O_NOFOLLOW makes the open fail if the name has become a link, and that entry is then
        // skipped.
        const int child = openat(dirfd(dir), name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (child < 0)
            continue;
        emptyDirectory(child);
        // The child's descriptor was closed by the recursive call; a failed rmdir is ignored.
        unlinkat(dirfd(dir), name.c_str(), AT_REMOVEDIR);
    }
    closedir(dir);
}

} // namespace

bool removeTree(const std::string& path)
{
    if (path.empty())
        return false;
    // A file or link is removed at once; only a directory is opened, without following links.
    if (unlink(path.c_str()) != 0 && errno == EISDIR) {
        const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) {
            emptyDirectory(fd);
            rmdir(path.c_str());
        }
    }
    // Success is judged by lstat, so a remaining link also counts as failure.
    return !exists(path);
}

} // namespace plexa::FileSystem
