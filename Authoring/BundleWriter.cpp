/*
 * Writes a bundle into a hidden staging folder beside the target and only then puts it in place,
 * by rename for a folder or by hard link for a zip archive. targetProblem() refuses a target that
 * exists, other than an empty folder when no archive is made, or whose parent folder is missing.
 * write() runs that check, then writePlan() builds every floor's pyramid first to learn the tile
 * total, writes each floor's overview and tiles, then project.xml and the plan's files. A Staging
 * guard deletes the staging folder and its archive on every return, unless the folder was renamed
 * into place.
 */
#include "BundleWriter.h"

#include "BundleTiles.h"
#include "MapData/ZipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "ProjectXml.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa::authoring {
namespace {

// Per floor: the calling thread plus one helper.
constexpr int kThreads = 2;

bool fail(std::string* error, const std::string& message)
{
    if (error)
        *error = message;
    return false;
}

// Must be called before anything else can change errno.
std::string reason(int code)
{
    return std::strerror(code);
}

// A folder that cannot be opened counts as not empty, so it is refused.
bool isEmptyDirectory(const std::string& path)
{
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    bool empty = true;
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    closedir(dir);
    return empty;
}

// Writes `bytes` to the new file `path`; false with errno set when it could not.
bool writeFile(const std::string& path, const std::string& bytes)
{
    // The "x" mode makes fopen fail when the file exists, so a name is never written twice.
    FILE* file = std::fopen(path.c_str(), "wbx");
    if (!file)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fwrite's errno is kept because fclose may change it; when fclose fails, its own errno
    // stands.
    const int writeErrno = errno;
    if (std::fclose(file) != 0)
        ok = false;
    else if (!ok)
        errno = writeErrno;
    return ok;
}

// The folder the bundle is made in and the archive it is zipped into, removed unless
// they were moved into place.
struct Staging {
    std::string folder;
    std::string archive;

    // Runs on every way out of writePlan(), exceptions included.
    ~Staging()
    {
        if (!folder.empty())
            FileSystem::removeTree(folder);
        if (!archive.empty())
            unlink(archive.c_str());
    }
};

// Makes a new, empty folder next to `target`, named after it so a leftover is easy to
// place. The usual permissions apply (the umask), as they would to `target` itself.
bool makeStagingFolder(const std::string& parent, const std::string& name, std::string* folder)
{
    // Names read like parent/.Mall.partial-<pid>-0; only EEXIST moves on to the next attempt, any
    // other error stops at once with errno set for the caller's message.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const std::string path = parent + "/." + name + ".partial-" + std::to_string(getpid()) + "-"
            + std::to_string(attempt);
        if (mkdir(path.c_str(), 0777) == 0) {
            *folder = path;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    // So the caller's message reads as a clash of names after 1000 tries.
    errno = EEXIST;
    return false;
}

bool makeFolders(const std::string& root, const std::string& relative)
{
    // Makes each prefix in turn: "level_2/1.0" makes root/level_2, then, with find at npos,
    // root/level_2/1.0. EEXIST is accepted because zoom folders share their level folder.
    size_t slash = 0;
    while (slash != std::string::npos) {
        slash = relative.find('/', slash + 1);
        const std::string path = root + "/" + relative.substr(0, slash);
        if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return true;
}

bool writePlan(const std::string& target, const std::string& parent, const std::string& name,
    const BundlePlan& plan, bool zip, const std::function<void(const BundleWriter::Progress&)>& progress,
    std::string* error)
{
    Staging staging;
    if (!makeStagingFolder(parent, name, &staging.folder))
        return fail(error, "cannot write in " + parent + ": " + reason(errno));
    const std::string& root = staging.folder;
    std::vector<std::string> files;
    auto write = [&](const std::string& relative, const std::string& bytes) {
        if (!writeFile(root + "/" + relative, bytes))
            return fail(error, "cannot write " + relative + ": " + reason(errno));
        files.push_back(relative);
        return true;
    };

    // Every pyramid is built before any tile is written, so tilesTotal is known at the first
    // report. Each floor's picture is dereferenced unchecked and must be set.
    std::vector<BundleTiles> pyramids;
    BundleWriter::Progress report;
    report.floors = int(plan.floors.size());
    for (const auto& floor : plan.floors) {
        pyramids.emplace_back(floor.level, floor.size, *floor.picture);
        report.tilesTotal += pyramids.back().tiles().size();
    }

    std::atomic<size_t> written{0};
    for (size_t i = 0; i < pyramids.size(); ++i) {
        const BundleTiles& pyramid = pyramids[i];
        // Floors are reported from 1.
        report.floor = int(i) + 1;
        report.tilesWritten = written;
        if (progress)
            progress(report);
        for (const std::string& folder : pyramid.folders()) {
            if (!makeFolders(root, folder))
                return fail(error, "cannot make the folder " + folder + ": " + reason(errno));
        }
        const auto overview = plan.floors[i].picture->render(
            pyramid.zoomLevels().front(), pyramid.overviewPixels());
        // No errno reason here: rendering can fail without setting one.
        if (!overview || !write(pyramid.overviewPath(), overview->pngData()))
            return fail(error, "cannot write " + pyramid.overviewPath());
        std::string failedTile;
        // written is also advanced by the helper, so tilesWritten can jump by more than one
        // between calls.
        const bool tilesWritten = pyramid.write(root, kThreads, written, [&] {
            report.tilesWritten = written;
            if (progress)
                progress(report);
        }, &failedTile);
        if (!tilesWritten)
            return fail(error, "cannot write " + failedTile);
        // The tile paths join the list for the archive only once the whole floor is written.
        for (const auto& tile : pyramid.tiles())
            files.push_back(tile.path);
        report.tilesWritten = written;
        if (progress)
            progress(report);
    }
    // A plan without floors, as writeFiles() makes, gets no project.xml; write() has already
    // filled error.
    if (!plan.floors.empty() && !write("project.xml", ProjectXml::xml(plan)))
        return false;
    // Written at the root; a name already used fails, since writeFile never overwrites.
    for (const auto& [file, bytes] : plan.files) {
        if (!write(file, bytes))
            return false;
    }

    if (!zip) {
        // rename() of a folder replaces an empty folder at target, which is why targetProblem()
        // lets one stand. Clearing folder keeps Staging from removing the result.
        if (rename(root.c_str(), target.c_str()) != 0)
            return fail(error, "cannot write " + target + ": " + reason(errno));
        staging.folder.clear();
        return true;
    }

    // Beside the staging folder, so the archive's name is hidden too.
    staging.archive = root + ".zip";
    // Sorted, so the entry order does not depend on the order of writing.
    std::sort(files.begin(), files.end());
    ZipArchive archive;
    if (!archive.CreateZipFile2(staging.archive))
        return fail(error, "cannot write the archive next to " + target);
    for (const std::string& file : files) {
        if (!archive.addFileToZip(root + "/" + file, file))
            return fail(error, "cannot add " + file + " to the archive");
    }
    if (!archive.CloseZipFile2())
        return fail(error, "cannot finish the archive");
    // A hard link puts the archive in place only when nothing has taken the name since.
    if (link(staging.archive.c_str(), target.c_str()) != 0)
        return fail(error, "cannot write " + target + ": " + reason(errno));
    // Staging still unlinks the staging name, which leaves target as the archive's only name.
    return true;
}

// `out` without trailing slashes, the folder it is in and its own name.
struct Target {
    std::string path;
    std::string parent;
    std::string name;

    // "out/Mall/" gives path "out/Mall", parent "out", name "Mall"; "Mall" has parent "."; "/Mall"
    // has parent "/".
    explicit Target(const std::string& out)
        : path(out)
    {
        while (path.size() > 1 && path.back() == '/')
            path.pop_back();
        const size_t slash = path.rfind('/');
        parent = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
        name = slash == std::string::npos ? path : path.substr(slash + 1);
    }
};

} // namespace

std::string BundleWriter::targetProblem(const std::string& out, bool zip)
{
    const Target t(out);
    const std::string& target = t.path;
    // Names that cannot be a new entry in their parent.
    if (target.empty() || target == "/" || target == "." || target == ".."
        || (target.size() >= 3 && target.compare(target.size() - 3, 3, "/..") == 0)
        || (target.size() >= 2 && target.compare(target.size() - 2, 2, "/.") == 0))
        return "'" + out + "' does not name a new file or folder";
    struct stat st;
    // lstat does not follow a symbolic link, so one at target counts as existing.
    if (lstat(target.c_str(), &st) == 0) {
        // A hard link cannot replace anything, so an archive accepts no existing name, not even an
        // empty folder.
        if (zip)
            return target + " already exists; not overwriting it";
        if (!S_ISDIR(st.st_mode))
            return target + " already exists and is not a folder; not overwriting it";
        if (!isEmptyDirectory(target))
            return target + " is a folder that is not empty; not overwriting it";
    } else if (errno != ENOENT) {
        return "cannot use " + target + ": " + reason(errno);
    }
    if (!FileSystem::isDirectory(t.parent))
        return "cannot write " + target + ": the folder " + t.parent + " does not exist";
    return {};
}

bool BundleWriter::write(const std::string& out, const BundlePlan& plan, bool zip,
    const std::function<void(const Progress&)>& progress, std::string* error)
{
    // Catches what construction can throw, such as running out of memory; Staging cleans up during
    // the unwinding.
    try {
        if (const std::string problem = targetProblem(out, zip); !problem.empty())
            return fail(error, problem);
        const Target target(out);
        return writePlan(target.path, target.parent, target.name, plan, zip, progress, error);
    } catch (const std::exception& exception) {
        return fail(error, std::string("cannot write the bundle: ") + exception.what());
    }
}

bool BundleWriter::writeFiles(const std::string& out, const std::vector<std::pair<std::string, std::string>>& files,
    bool zip, std::string* error)
{
    // A plan with no floors: only its files are written.
    BundlePlan plan;
    plan.files = files;
    return write(out, plan, zip, {}, error);
}

} // namespace plexa::authoring
