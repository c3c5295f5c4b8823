#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/CMapMetadataParser.h"
#include "SampleStore.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <vector>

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

// Changes environment variables for one scope and puts them back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }

    // A null `value` unsets the variable.
    void set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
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

// A control point at the map-relative place (x, y) on `floor`.
inline std::shared_ptr<CMControlPoint> controlPointAt(float x, float y, int32_t floor = 1)
{
    auto point = std::make_shared<CMControlPoint>();
    point->setX(x);
    point->setY(y);
    point->setFloorLevel(floor);
    return point;
}

// Writes a generated store (as plexa make-sample) of `floors` floors of width x height
// map pixels at `folder`; false, with a test failure saying why, when it cannot.
inline bool writeSampleStore(const std::string& folder, int floors, int width, int height)
{
    authoring::SampleStoreOptions options;
    options.floors = floors;
    options.width = width;
    options.height = height;
    std::string error;
    if (authoring::writeSampleStore(folder, options, {}, &error))
        return true;
    ADD_FAILURE() << error;
    return false;
}

} // namespace plexa::test
