/*
 * Keeps user settings as one JSON object in a file that is read afresh on every call. Each change
 * goes through locked, which takes an exclusive flock on a ".lock" file beside the settings, reads
 * the object, and hands it to the caller's lambda together with a store callback that serialises
 * the object and replaces the file. The read step reports whether the file was missing, readable
 * or unreadable, so that an unreadable file is renamed aside before it is replaced. Plain reads
 * take no lock.
 */
#include "Platform/Foundation/Settings.h"

#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/Paths.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa {
namespace {

// Settings are a handful of short strings; a larger file is not ours.
constexpr off_t kMaximumFileSize = 1 << 20;

enum class FileState { missing, readable, unreadable };

FileState read(const std::string& path, nlohmann::json& object)
{
    // The object starts empty, so every failing path still leaves callers an empty object to
    // search or fill.
    object = nlohmann::json::object();
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? FileState::missing : FileState::unreadable;
    // Directories, devices and files over 1 MiB count as unreadable and are never parsed.
    if (!S_ISREG(info.st_mode) || info.st_size > kMaximumFileSize)
        return FileState::unreadable;
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON gives a discarded value; valid JSON that is not an object,
    // such as [1,2], is also treated as unreadable.
    auto parsed = nlohmann::json::parse(text.str(), nullptr, false);
    if (!in || parsed.is_discarded() || !parsed.is_object())
        return FileState::unreadable;
    object = std::move(parsed);
    return FileState::readable;
}

} // namespace

Settings::Settings(std::string path)
    : path_(std::move(path))
{
}

Settings Settings::standard()
{
    return Settings(Paths::userConfigDirectory() + "/settings.json");
}

// Runs `change(object)` on the stored object while holding the lock, and writes the
// object back when the change says so. A file that cannot be read as settings is kept
// beside the new one (".unreadable") rather than silently overwritten.
template <typename Change>
auto Settings::locked(Change change) const
{
    const int lock = open((path_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lock >= 0) {
        // Retries only when a signal interrupts the wait; if open or flock fails otherwise, the
        // change still runs, without the lock.
        while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    nlohmann::json object;
    const FileState state = read(path_, object);
    auto result = change(object, [&] {
        std::string text;
        try {
            text = object.dump(4) + "\n";
        } catch (const nlohmann::json::exception&) {
            return false; // text that is not UTF-8
        }
        if (state == FileState::unreadable && std::rename(path_.c_str(), (path_ + ".unreadable").c_str()) != 0)
            return false;
        return FileSystem::replaceFile(path_, text, 0600);
    });
    if (lock >= 0)
        close(lock);
    return result;
}

std::optional<std::string> Settings::stringForKey(const std::string& key) const
{
    nlohmann::json object;
    // A missing or unreadable file reads as an empty object, so every key gives nullopt.
    read(path_, object);
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

bool Settings::setString(const std::optional<std::string>& value, const std::string& key)
{
    return locked([&](nlohmann::json& object, const auto& store) {
        if (value)
            object[key] = *value;
        else
            object.erase(key);
        return store();
    });
}

std::string Settings::stringForKey(const std::string& key, const std::function<std::string()>& make, bool* stored)
{
    return locked([&](nlohmann::json& object, const auto& store) {
        const auto found = object.find(key);
        if (found != object.end() && found->is_string()) {
            if (stored)
                *stored = true;
            return found->get<std::string>();
        }
        std::string made = make();
        object[key] = made;
        const bool kept = store();
        if (stored)
            *stored = kept;
        return made;
    });
}

} // namespace plexa
