#include "Platform/Foundation/Paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace plexa::Paths {
namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

std::string homeDirectory()
{
    std::string home = environment("HOME");
    if (!home.empty())
        return home;
    // getpwuid is not reentrant; the _r form keeps this callable from any thread.
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    passwd entry {};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        home = found->pw_dir;
    return home;
}

std::string withoutTrailingSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// `kind` names the XDG variable (XDG_<KIND>_HOME), the folder below home (.<kind>) and
// the fallback beside temporary files (plexa-<kind>-<uid>).
std::string chooseDirectory(const char* override, const std::string& kind)
{
    if (std::string dir = environment(override); !dir.empty())
        return dir;
    std::string upper = kind;
    for (char& c : upper)
        c = static_cast<char>(c - 'a' + 'A');
    // A relative XDG folder is invalid by the XDG rules and would depend on the host's
    // working folder.
    if (const std::string xdg = environment(("XDG_" + upper + "_HOME").c_str()); !xdg.empty() && xdg.front() == '/')
        return xdg + "/plexa";
    const std::string home = homeDirectory();
    if (!home.empty())
        return home + "/." + kind + "/plexa";
    // No home at all (a bare service account): a per-user folder beside other
    // temporary files rather than the working folder.
    std::error_code error;
    std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    if (error)
        temp = "/tmp";
    return (temp / ("plexa-" + kind + "-" + std::to_string(getuid()))).string();
}

std::string madeDirectory(const std::string& chosen)
{
    const std::string dir = withoutTrailingSlashes(chosen);
    static std::mutex creating;
    const std::lock_guard lock(creating);
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

} // namespace

std::string userCachesDirectory()
{
    return madeDirectory(chooseDirectory("PLEXA_CACHE_DIR", "cache"));
}

std::string userConfigDirectory()
{
    return madeDirectory(chooseDirectory("PLEXA_CONFIG_DIR", "config"));
}

} // namespace plexa::Paths
