#pragma once

#include <memory>
#include <string>

// The folder in the caches directory that one opened archive is extracted into, held for
// as long as anything made from it lives.
//
// Each opened archive gets a folder that no other live one holds, in this process or in
// another: the archive's own name ("store12") while that is free, else "store12-2",
// "store12-3", and so on. The hold is an advisory lock on the folder itself, which the
// system drops when the holder ends, also when a process dies, so a folder left behind is
// taken again by the next archive of that name. What is already in a folder taken again
// stays, and extraction writes over it.

namespace plexa {

class ExtractionFolder {
public:
    // The folder for `preferred` (a path in the caches directory), made when missing.
    // Null when none can be made or all of the first kMaxFolders names are held.
    static std::shared_ptr<ExtractionFolder> claim(const std::string& preferred);
    static constexpr int kMaxFolders = 1000;

    ~ExtractionFolder();
    ExtractionFolder(const ExtractionFolder&) = delete;
    ExtractionFolder& operator=(const ExtractionFolder&) = delete;

    const std::string& path() const { return path_; }

private:
    ExtractionFolder(std::string path, int lock);

    std::string path_;
    int lock_;
};

} // namespace plexa
