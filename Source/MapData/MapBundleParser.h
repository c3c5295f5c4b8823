#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/ExtractionFolder.h"
#include "MapData/MapBundle.h"

#include <memory>
#include <string>

namespace plexa {

// Turns a bundle folder or a zip archive of one into a MapBundle.
//
// The bundle root is the folder itself when it holds project.xml, else its "default"
// sub-folder when there is one, else the folder itself (which then yields no bundle);
// it is kept as an absolute path. An archive is extracted, at once and over whatever an
// earlier extraction left, into a folder inside Paths::userCachesDirectory() that no
// other opened archive holds (see ExtractionFolder). The bundles parsed from it share
// the root: it is deleted when the last of them is recycled. Extraction problems are not
// reported: they show as a parse() that returns null.
class MapBundleParser {
public:
    // A parser for the bundle folder `path`; its bundles never delete anything.
    static std::shared_ptr<MapBundleParser> initWithPath(const std::string& path);
    // Extracts the archive at `path` to decompressedBundlePathForArchive(path), or, while
    // another opened archive holds that folder, to the same name with "-2", "-3"...
    // added, and returns a parser for that folder; never null, even when the archive is
    // missing or broken.
    static std::shared_ptr<MapBundleParser> initWithPathToArchive(const std::string& path);

    // A new bundle on every call: the root's project.xml read (as much as could be, when
    // it is not well-formed) and validated, except for a dummy map, which stays not
    // validated. Null when the root has no project.xml or it cannot be read.
    std::shared_ptr<MapBundle> parse() const;

    // The extraction folder for an archive: the caches directory joined with the
    // archive's file name less its last extension ("store12.zip" → "store12"). A name
    // that is empty, "." or ".." becomes "bundle", so the folder always lies strictly
    // inside the caches directory.
    static std::string decompressedBundlePathForArchive(const std::string& archivePath);
    // Extracts every safe entry of the archive into `folderPath`, replacing files of the
    // same names; results and messages are ignored.
    static void uncompressArchiveAtPath(const std::string& archivePath, const std::string& folderPath);
    // The model read from `root`/project.xml, whether or not the file was well-formed;
    // null when there is no such file or it cannot be read.
    static std::shared_ptr<CMapMetaData> parseProjectForBundleAtPath(const std::string& root);

    const std::string& bundlePath() const { return bundlePath_; }
    bool deleteOnRecycle() const { return deleteOnRecycle_; }

private:
    MapBundleParser(const std::string& folder, bool deleteOnRecycle);

    std::string bundlePath_;
    bool deleteOnRecycle_;
    // An archive's folder, held from extraction until the parser and every bundle it
    // made are gone; and what the live bundles share, which deletes the root.
    std::shared_ptr<ExtractionFolder> extraction_;
    mutable std::weak_ptr<const std::string> sharedRoot_;
};

} // namespace plexa
