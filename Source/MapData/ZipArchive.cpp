/*
 * Implements ZipArchive on top of minizip and POSIX calls. UnzipFileTo steps through the archive's
 * entries. Each entry goes to extractCurrentEntry, which checks the name with safeComponents and
 * opens folders one step at a time with openFolders, relative to a descriptor of the destination.
 * It then writes the data through copyCurrentEntry into a temporary file and renames that file
 * into place. Writing an archive takes CreateZipFile2, then addFileToZip for each file, then
 * CloseZipFile2. Apart from the delegate, the object's only state is its two minizip handles.
 */
#include "MapData/ZipArchive.h"

#include <minizip/unzip.h>
#include <minizip/zip.h>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace plexa {
namespace {

// A file descriptor closed when it goes out of scope.
class Fd {
public:
    // -1 means no descriptor is held. release hands the descriptor to the caller so the destructor
    // will not close it.
    explicit Fd(int fd = -1) : fd_(fd) { }
    ~Fd() { reset(); }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;

    int get() const { return fd_; }
    int release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

// The folders and file an entry name stands for, or nullopt when the name could lead
// outside the destination: empty, absolute, with a ".." step or a NUL byte. Backslashes
// count as separators, as archives made on Windows use them.
std::optional<std::vector<std::string>> safeComponents(std::string name)
{
    // A NUL byte would cut the name short once it reaches the file system calls through c_str.
    if (name.empty() || name.find('\0') != std::string::npos)
        return std::nullopt;
    for (char& c : name) {
        if (c == '\\')
            c = '/';
    }
    if (name.front() == '/')
        return std::nullopt;
    std::vector<std::string> components;
    size_t start = 0;
    // The <= bound lets the text after the last separator count as a component. For example,
    // "a//./b/" yields "a", "", ".", "b" and "", which leaves only ["a","b"].
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        const std::string component = name.substr(start, end - start);
        if (component == "..")
            return std::nullopt;
        if (!component.empty() && component != ".")
            components.push_back(component);
        start = end + 1;
    }
    // A name made only of "." and empty steps, such as "./", has nothing to extract.
    if (components.empty())
        return std::nullopt;
    return components;
}

bool isSymbolicLink(int dirFd, const std::string& name)
{
    struct stat st;
    return fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

enum class Descent { Opened, ThroughLink, Failed };

// Opens (making them when missing) the folders `components[0, count)` below `dirFd`,
// one step at a time and never following a symbolic link, so that no link, whether
// planted before or by an earlier entry, can lead the walk out of the destination.
Descent openFolders(int dirFd, const std::vector<std::string>& components, size_t count, Fd& result)
{
    // The destination descriptor is duplicated so that current can close every level it steps
    // through without closing the caller's descriptor.
    Fd current(dup(dirFd));
    if (current.get() < 0)
        return Descent::Failed;
    for (size_t i = 0; i < count; ++i) {
        const char* name = components[i].c_str();
        const int flags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        int next = openat(current.get(), name, flags);
        // A folder is created only when openat reports ENOENT. Any other failure of openat, or a
        // failed mkdirat, ends the walk.
        if (next < 0 && errno == ENOENT && mkdirat(current.get(), name, 0777) == 0)
            next = openat(current.get(), name, flags);
        // O_NOFOLLOW makes a link fail to open. A check with AT_SYMLINK_NOFOLLOW then tells a link
        // apart from other failures, so the caller can report the entry as unsafe.
        if (next < 0)
            return isSymbolicLink(current.get(), components[i]) ? Descent::ThroughLink : Descent::Failed;
        current.reset(next);
    }
    result.reset(current.release());
    return Descent::Opened;
}

// Builds the path shown to the delegate's OverWriteOperation. For example, "out" with
// ["a","b.txt"] gives "out/a/b.txt".
std::string joined(const std::string& folder, const std::vector<std::string>& components)
{
    std::string path = folder;
    for (const std::string& component : components) {
        if (path.empty() || path.back() != '/')
            path += '/';
        path += component;
    }
    return path;
}

// A name for the file being written that no finished entry is likely to use; O_EXCL
// makes sure an existing file is never taken.
int createTemporary(int dirFd, std::string& name)
{
    // Tries up to 100 names numbered by attempt and stops at the first failure other than EEXIST,
    // returning -1 with openat's errno.
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = ".plexa-part-" + std::to_string(getpid()) + "-" + std::to_string(attempt);
        const int fd = openat(dirFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool writeAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop carries on from where it stopped.
        // EINTR is retried, and a result of zero counts as a failure so the loop cannot spin
        // forever.
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

ZipArchive::~ZipArchive()
{
    // Both handles are closed whether or not they are open; each close call does nothing when its
    // handle is null.
    CloseZipFile2();
    UnzipCloseFile();
}

void ZipArchive::errorMessage(const std::string& message) const
{
    // lock yields null once the delegate has been destroyed, and the message is then dropped.
    if (const auto delegate = delegate_.lock())
        delegate->ErrorMessage(message);
}

bool ZipArchive::isZipArchive(const std::string& path)
{
    char magic[4] = {};
    const Fd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0 || read(fd.get(), magic, sizeof magic) != sizeof magic)
        return false;
    // "PK" followed by bytes 3,4 is a local file header; 5,6 is the end record of an empty
    // archive. A file shorter than four bytes is rejected by the read check above.
    return magic[0] == 'P' && magic[1] == 'K' && ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

bool ZipArchive::UnzipOpenFile(const std::string& path)
{
    UnzipCloseFile();
    unzFile_ = unzOpen(path.c_str());
    if (!unzFile_)
        return false;
    // Read as the archive is opened; its entry count is not needed afterwards.
    unz_global_info info;
    unzGetGlobalInfo(unzFile_, &info);
    return true;
}

bool ZipArchive::UnzipCloseFile()
{
    // Nothing open counts as a clean close.
    if (!unzFile_)
        return true;
    const int result = unzClose(unzFile_);
    unzFile_ = nullptr;
    return result == UNZ_OK;
}

bool ZipArchive::UnzipFileTo(const std::string& path, bool overWrite)
{
    std::error_code ignored;
    // Errors are ignored here. If the folder cannot be opened, destination holds -1 and each entry
    // is later passed over without a message.
    std::filesystem::create_directories(path, ignored);
    const Fd destination(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    // minizip answers a null handle with a parameter error, which gives the same
    // messages as an archive without entries.
    if (unzGoToFirstFile(unzFile_) != UNZ_OK)
        errorMessage("Failed");
    int next = UNZ_OK;
    // When unzGoToFirstFile fails, the loop is still entered, and unzOpenCurrentFile then fails
    // with "Error occurs". The loop ends at the first result other than UNZ_OK from
    // unzGoToNextFile, including the end of the list.
    while (next == UNZ_OK) {
        if (unzOpenCurrentFile(unzFile_) != UNZ_OK) {
            errorMessage("Error occurs");
            return false;
        }
        unz_file_info64 info;
        std::string name;
        // The first call only learns the name's length; the second fills the sized string. An
        // entry with an empty name keeps an empty name and is later refused as unsafe.
        bool gotInfo = unzGetCurrentFileInfo64(unzFile_, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK;
        if (gotInfo && info.size_filename > 0) {
            name.resize(info.size_filename);
            gotInfo = unzGetCurrentFileInfo64(unzFile_, nullptr, name.data(), name.size(), nullptr, 0, nullptr, 0)
                == UNZ_OK;
        }
        if (!gotInfo) {
            errorMessage("Error occurs while getting file info");
            unzCloseCurrentFile(unzFile_);
            return false;
        }
        // The result is not checked: each entry reports its own problems, and extraction moves on
        // to the next entry.
        extractCurrentEntry(destination.get(), path, name, info.compressed_size, info.uncompressed_size, overWrite);
        next = unzGoToNextFile(unzFile_);
    }
    return true;
}

void ZipArchive::extractCurrentEntry(int destinationFd, const std::string& destination, const std::string& name,
    uint64_t compressedSize, uint64_t uncompressedSize, bool overWrite)
{
    // Closes the open entry on every return path. close() lets the caller read the CRC result
    // once, and the destructor then skips a second close.
    struct EntryCloser {
        void* unzFile;
        bool closed = false;
        int close()
        {
            closed = true;
            return unzCloseCurrentFile(unzFile);
        }
        ~EntryCloser()
        {
            if (!closed)
                unzCloseCurrentFile(unzFile);
        }
    } entry { unzFile_ };

    const auto components = safeComponents(name);
    if (!components) {
        errorMessage("Skipped unsafe entry: " + name);
        return;
    }
    // name is not empty here because safeComponents refused empty names. For example, "docs/a.txt"
    // gives folderCount 1 and a leaf "a.txt", while "docs/" only makes the folder.
    const bool isFile = name.back() != '/' && name.back() != '\\';
    const size_t folderCount = isFile ? components->size() - 1 : components->size();
    // The name check runs before this test, so unsafe names are still reported when the
    // destination could not be opened.
    if (destinationFd < 0)
        return;
    Fd folder;
    switch (openFolders(destinationFd, *components, folderCount, folder)) {
    case Descent::ThroughLink:
        errorMessage("Skipped unsafe entry: " + name);
        return;
    case Descent::Failed:
        return;
    case Descent::Opened:
        break;
    }
    if (!isFile)
        return;

    const std::string& leaf = components->back();
    struct stat existing;
    // When the leaf does not exist yet, fstatat fails and the entry is written without asking.
    if (fstatat(folder.get(), leaf.c_str(), &existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(existing.st_mode)) {
            errorMessage("Skipped unsafe entry: " + name);
            return;
        }
        if (!overWrite) {
            if (const auto delegate = delegate_.lock()) {
                // Only an explicit false skips the file. true, or no delegate at all, goes on to
                // replace it.
                if (delegate->OverWriteOperation(joined(destination, *components)) == false)
                    return;
            }
        }
    }

    std::string temporary;
    // The temporary file sits in the target folder, so renameat moves it within one folder and
    // never copies it.
    Fd out(createTemporary(folder.get(), temporary));
    if (out.get() < 0)
        return;
    std::string failure = copyCurrentEntry(out.get(), name, compressedSize, uncompressedSize);
    // Close and CRC problems are recorded only when nothing failed before them, so the first
    // reason is the one reported.
    if (close(out.release()) != 0 && failure.empty())
        failure = "Failed to write " + name;
    // The CRC is only checked when the entry was read to its end.
    if (entry.close() == UNZ_CRCERROR && failure.empty())
        failure = "CRC mismatch in " + name;
    // rename() replaces a link planted meanwhile instead of following it.
    if (failure.empty() && renameat(folder.get(), temporary.c_str(), folder.get(), leaf.c_str()) == 0)
        return;
    // Reached on any failure and also when renameat fails, for example when the leaf is a folder.
    // In that case failure is empty, so the temporary file is removed without a message.
    unlinkat(folder.get(), temporary.c_str(), 0);
    if (!failure.empty())
        errorMessage(failure);
}

std::string ZipArchive::copyCurrentEntry(int out, const std::string& name, uint64_t compressedSize,
    uint64_t uncompressedSize)
{
    char buffer[kChunkSize];
    uint64_t total = 0;
    for (;;) {
        const int read = unzReadCurrentFile(unzFile_, buffer, sizeof buffer);
        // A result of zero means the entry's data is exhausted.
        if (read == 0)
            return {};
        if (read < 0)
            return "Failed to reading zip file";
        total += static_cast<uint64_t>(read);
        // Checked before writing, so a chunk that goes past the limit is never written. For
        // example, with a declared size of 10, a first read of 4096 bytes stops at once.
        if (total > uncompressedSize)
            return "Entry larger than its declared size: " + name;
        // When compressedSize times the ratio would overflow, the ratio test is skipped. For
        // example, a compressed size of 100 allows at most 100000 bytes.
        if (compressedSize <= UINT64_MAX / kMaxExpansionRatio && total > compressedSize * kMaxExpansionRatio)
            return "Entry expands more than " + std::to_string(kMaxExpansionRatio) + " times: " + name;
        if (!writeAll(out, buffer, static_cast<size_t>(read)))
            return "Failed to write " + name;
    }
}

bool ZipArchive::CreateZipFile2(const std::string& path)
{
    CloseZipFile2();
    // APPEND_STATUS_CREATE starts a new archive, truncating any file already at path.
    zipFile_ = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    return zipFile_ != nullptr;
}

bool ZipArchive::addFileToZip(const std::string& file, const std::string& newname)
{
    if (!zipFile_)
        return false;
    const Fd source(open(file.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat st;
    // S_ISREG rejects folders, devices and other special files.
    if (source.get() < 0 || fstat(source.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;

    zip_fileinfo fileInfo {};
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    localtime_r(&now, &local);
    fileInfo.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    fileInfo.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    fileInfo.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    fileInfo.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    // tm_mon stays 0-based and tm_year becomes the full year, matching minizip's tm_zip fields.
    fileInfo.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    fileInfo.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);

    // The entry gets no extra fields and no comment, and is deflated at zlib's default level.
    if (zipOpenNewFileInZip(zipFile_, newname.c_str(), &fileInfo, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
            Z_DEFAULT_COMPRESSION)
        != ZIP_OK)
        return false;
    bool written = true;
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t read = ::read(source.get(), buffer.data(), buffer.size());
        if (read < 0 && errno == EINTR)
            continue;
        // A result of 0 is the end of the file; a negative result other than EINTR marks the copy
        // as failed.
        if (read <= 0) {
            written = written && read == 0;
            break;
        }
        if (zipWriteInFileInZip(zipFile_, buffer.data(), static_cast<unsigned>(read)) != ZIP_OK) {
            written = false;
            break;
        }
    }
    // The entry is closed even after a failed write. Success needs both the copy and the close to
    // succeed.
    const bool closed = zipCloseFileInZip(zipFile_) == ZIP_OK;
    return written && closed;
}

bool ZipArchive::CloseZipFile2()
{
    // Unlike UnzipCloseFile, having nothing open returns false here.
    if (!zipFile_)
        return false;
    const int result = zipClose(zipFile_, nullptr);
    zipFile_ = nullptr;
    return result == ZIP_OK;
}

} // namespace plexa
