#include "MapData/ExtractionFolder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa {
namespace {

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The folder at `path`, made when missing and locked, as an open descriptor; -1 when
// another holder has it, or it is no folder of ours to take.
int lockFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return -1;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat locked {}, named {};
    // The holder before may have removed the folder between our open and our lock, and
    // someone made a new one under the name: the lock must be on the folder the name shows.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0 || fstat(fd, &locked) != 0 || lstat(path.c_str(), &named) != 0
        || !sameFile(locked, named)) {
        close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::shared_ptr<ExtractionFolder> ExtractionFolder::claim(const std::string& preferred)
{
    for (int n = 1; n <= kMaxFolders; ++n) {
        const std::string path = n == 1 ? preferred : preferred + "-" + std::to_string(n);
        if (const int fd = lockFolder(path); fd >= 0)
            return std::shared_ptr<ExtractionFolder>(new ExtractionFolder(path, fd));
    }
    return nullptr;
}

ExtractionFolder::ExtractionFolder(std::string path, int lock)
    : path_(std::move(path))
    , lock_(lock)
{
}

ExtractionFolder::~ExtractionFolder()
{
    close(lock_);
}

} // namespace plexa
