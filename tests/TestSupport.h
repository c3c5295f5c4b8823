#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/CMapMetadataParser.h"
#include "SampleStore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>

namespace plexa::test {

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "plexa-test-XXXXXX").string();
        path_ = mkdtemp(pattern.data());
    }
    ~TempDir()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

    // Writes `text` to `name` below the folder, making the folders on the way.
    std::string write(const std::string& name, const std::string& text) const
    {
        const auto file = path_ / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// A whole map file around `body`, the children of the root element.
inline std::string mapXml(const std::string& body, const std::string& version = "2.0")
{
    return "<?xml version=\"1.0\"?>\n<map-metadata version=\"" + version + "\">" + body + "</map-metadata>";
}

// The model the parser builds from `xml`, well-formed or not.
inline std::shared_ptr<CMapMetaData> parseMap(const std::string& xml)
{
    const auto parser = CMapMetadataParser::create();
    parser->parseData(xml);
    return parser->mapMetaData();
}

struct CommandResult {
    int exitCode = -1; // -1 when it could not run or did not exit normally
    std::string out;   // standard output
};

// Runs `command` through the shell and waits for it.
inline CommandResult runCommand(const std::string& command)
{
    CommandResult result;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return result;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        result.out.append(buffer.data(), n);
    const int status = pclose(pipe);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Writes a generated store (as plexa make-sample) of `floors` floors of width x height
// map pixels at `folder`; false, with a test failure saying why, when it cannot.
inline bool writeSampleStore(const std::string& folder, int floors, int width, int height)
{
    tool::SampleStoreOptions options;
    options.floors = floors;
    options.width = width;
    options.height = height;
    std::string error;
    if (tool::writeSampleStore(folder, options, {}, &error))
        return true;
    ADD_FAILURE() << error;
    return false;
}

} // namespace plexa::test
