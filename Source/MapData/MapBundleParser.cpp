/*
 * Builds MapBundles from a bundle folder or from a zip archive of one. A parser fixes its absolute
 * bundle root at construction; for an archive the contents are first extracted into a claimed
 * caches folder. parse() reads project.xml, validates non-dummy metadata and wraps it in a new
 * MapBundle. Bundles from one extracted archive share a reference-counted root whose deleter
 * removes the folder and holds the ExtractionFolder claim until then. The parser keeps only a weak
 * reference to that root, so a new root is made only after every earlier bundle has released it.
 */
#include "MapData/MapBundleParser.h"

#include "MapData/CMapMetadataParser.h"
#include "MapData/MapValidator.h"
#include "MapData/ZipArchive.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

namespace plexa {
namespace {

const char* const kProjectFile = "project.xml";
const char* const kDefaultFolder = "default";

// Example: for "/x" without "/x/project.xml" but with a "/x/default" folder, the root is
// "/x/default". With neither, "/x" is kept and parse() later returns null.
std::string bundleRootForFolder(const std::string& folder)
{
    if (FileSystem::exists(folder + "/" + kProjectFile))
        return folder;
    const std::string defaultFolder = folder + "/" + kDefaultFolder;
    if (FileSystem::isDirectory(defaultFolder))
        return defaultFolder;
    return folder;
}

} // namespace

MapBundleParser::MapBundleParser(const std::string& folder, bool deleteOnRecycle)
    : bundlePath_(bundleRootForFolder(FileSystem::absolutePath(folder)))
    , deleteOnRecycle_(deleteOnRecycle)
{
}

std::shared_ptr<MapBundleParser> MapBundleParser::initWithPath(const std::string& path)
{
    return std::shared_ptr<MapBundleParser>(new MapBundleParser(path, false));
}

std::shared_ptr<MapBundleParser> MapBundleParser::initWithPathToArchive(const std::string& path)
{
    const std::string preferred = decompressedBundlePathForArchive(path);
    // May yield null, for instance when the caches cannot be written; the preferred path is then
    // used as is.
    auto extraction = ExtractionFolder::claim(preferred);
    // Without a folder of its own (the caches cannot be written) the archive goes where
    // it always would; extraction then fails as it must.
    const std::string folder = extraction ? extraction->path() : preferred;
    // Extraction happens here, before the parser exists, and its failures only show later as a
    // null parse().
    uncompressArchiveAtPath(path, folder);
    std::shared_ptr<MapBundleParser> parser(new MapBundleParser(folder, true));
    // The parser holds the claim so the folder stays reserved while the parser lives; parse()
    // copies it into the root's deleter.
    parser->extraction_ = std::move(extraction);
    return parser;
}

std::string MapBundleParser::decompressedBundlePathForArchive(const std::string& archivePath)
{
    std::string name = archivePath;
    // Trailing slashes are stripped first so "a/b.zip/" still yields "b.zip".
    while (!name.empty() && name.back() == '/')
        name.pop_back();
    // With no slash, find_last_of gives npos, and npos + 1 wraps to 0, so nothing is erased.
    name.erase(0, name.find_last_of('/') + 1);
    // Only the last extension goes: "map.v2.zip" becomes "map.v2", and ".zip" becomes empty, which
    // is then replaced by "bundle".
    if (const size_t dot = name.find_last_of('.'); dot != std::string::npos)
        name.erase(dot);
    // The folder is removed whole when its bundle is recycled, so it must never be
    // the caches directory or its parent.
    if (name.empty() || name == "." || name == ".." || name.find('\0') != std::string::npos)
        name = "bundle";
    return Paths::userCachesDirectory() + "/" + name;
}

void MapBundleParser::uncompressArchiveAtPath(const std::string& archivePath, const std::string& folderPath)
{
    // Return values of the archive calls are ignored, so a missing or broken archive leaves the
    // folder empty or partial.
    ZipArchive archive;
    archive.UnzipOpenFile(archivePath);
    archive.UnzipFileTo(folderPath, true);
    archive.UnzipCloseFile();
}

std::shared_ptr<CMapMetaData> MapBundleParser::parseProjectForBundleAtPath(const std::string& root)
{
    const std::string file = root + "/" + kProjectFile;
    if (!FileSystem::exists(file))
        return nullptr;
    const auto parser = CMapMetadataParser::create();
    parser->parseFile(file);
    return parser->mapMetaData();
}

std::shared_ptr<MapBundle> MapBundleParser::parse() const
{
    const auto metadata = parseProjectForBundleAtPath(bundlePath_);
    if (!metadata)
        return nullptr;
    // A dummy map skips validation and keeps whatever validated flag the parser set.
    if (!metadata->dummy())
        metadata->setValidated(MapValidator(metadata).validate());
    if (!deleteOnRecycle_)
        return std::make_shared<MapBundle>(metadata, bundlePath_, false);
    // Bundles parsed from one extraction show the same files: the root goes with the last.
    std::shared_ptr<const std::string> root = sharedRoot_.lock();
    if (!root) {
        // The deleter captures a copy of extraction_, keeping the folder claimed until removeTree
        // has run, then frees the path string it owns.
        root = std::shared_ptr<const std::string>(
            new std::string(bundlePath_), [extraction = extraction_](const std::string* path) {
                FileSystem::removeTree(*path);
                delete path;
            });
        // Stored weakly so the parser alone does not keep the folder alive; once every bundle
        // drops the root, the next parse() makes a fresh one.
        sharedRoot_ = root;
    }
    return std::make_shared<MapBundle>(metadata, bundlePath_, std::move(root));
}

} // namespace plexa
