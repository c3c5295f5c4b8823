#pragma once

#include "MapData/IZipArchiveDelegate.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace plexa {

// Reads and writes zip archives (deflate or stored entries, no passwords).
//
// One archive may be open for reading and one for writing at a time; opening another
// closes the earlier one first. Problems go to the delegate's ErrorMessage, or nowhere
// without a delegate. Not thread-safe: use one object from one thread at a time.
class ZipArchive {
public:
    // Entries are copied to disk in pieces of at most this many bytes.
    static constexpr size_t kChunkSize = 4096;
    // An entry that inflates to more than this many times its compressed size is
    // taken for a decompression bomb and not written.
    static constexpr uint64_t kMaxExpansionRatio = 1000;

    ZipArchive() = default;
    // Closes whatever is still open (CloseZipFile2, UnzipCloseFile).
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // The delegate is not owned; once it is gone it is no longer called.
    std::weak_ptr<IZipArchiveDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<IZipArchiveDelegate> delegate) { delegate_ = std::move(delegate); }

    // Reading.

    // True when the file at `path` starts as a zip archive does: with a local file
    // header, or with the end record of an empty archive.
    static bool isZipArchive(const std::string& path);
    // True when `path` could be opened as a zip archive.
    bool UnzipOpenFile(const std::string& path);

    // Extracts every entry below the folder `path`, which is made first when missing.
    // Names may use "/" or "\" as separators; an entry named with a trailing separator
    // is a folder. Existing files of the same names are replaced, others left alone;
    // with `overWrite` false the delegate's OverWriteOperation decides for each
    // existing file (no delegate or no answer: replace).
    //
    // Nothing is ever written outside `path`: an entry whose name is empty, absolute or
    // holds a ".." step, or whose target would be reached through a symbolic link, is
    // skipped with "Skipped unsafe entry: <name>". An entry whose data cannot be read
    // ("Failed to reading zip file"), fails its CRC check, inflates beyond its declared
    // size or more than kMaxExpansionRatio times its compressed size is not written,
    // with a message naming it; a file it would have replaced stays as it was (a file
    // is written under a temporary name and renamed into place when complete). A target
    // that cannot be created is passed over without a message. The next entry follows
    // in all these cases.
    //
    // False, after "Error occurs" (no archive open, or an entry cannot be opened) or
    // "Error occurs while getting file info", when extraction stopped early; entries
    // extracted before stay. When no first entry can be found, "Failed" comes first.
    bool UnzipFileTo(const std::string& path, bool overWrite);

    // True when nothing was open or the archive closed cleanly.
    bool UnzipCloseFile();

    // Writing.

    // Creates (or truncates) the archive at `path`; true when it is open for writing.
    bool CreateZipFile2(const std::string& path);

    // Adds the regular file `file` as a deflated entry named `newname`, dated now.
    // False when no archive is open for writing, the file cannot be read, or minizip
    // fails to open, write or close the entry.
    bool addFileToZip(const std::string& file, const std::string& newname);

    // Finishes the archive being written; false when none was open or finishing failed.
    bool CloseZipFile2();

private:
    void errorMessage(const std::string& message) const;
    // Extracts the entry that is open, below the folder open as `destinationFd`, and
    // closes the entry.
    void extractCurrentEntry(int destinationFd, const std::string& destination, const std::string& name,
        uint64_t compressedSize, uint64_t uncompressedSize, bool overWrite);
    // Copies the open entry into the new file `out`; empty on success, else why not.
    std::string copyCurrentEntry(int out, const std::string& name, uint64_t compressedSize, uint64_t uncompressedSize);

    // minizip's handles (zipFile and unzFile), kept opaque so that its headers stay
    // out of this one.
    void* zipFile_ = nullptr;
    void* unzFile_ = nullptr;
    std::weak_ptr<IZipArchiveDelegate> delegate_;
};

} // namespace plexa
