#pragma once

#include <functional>
#include <optional>
#include <string>

// The user's persistent settings: named strings kept in one JSON object in a file.
//
// Every operation reads the file afresh and every change rewrites it whole through a
// temporary file renamed over it, so a crash or a full disk leaves the old settings or
// the new ones, never half a file. Changes are serialised by an advisory lock beside the
// file, so threads and processes that share it do not lose each other's changes.

namespace plexa {

class Settings {
public:
    // The settings in `path` (made on first change; the folder must exist).
    explicit Settings(std::string path);
    // The user's settings: settings.json in Paths::userConfigDirectory(), chosen from
    // the environment at the call.
    static Settings standard();

    const std::string& path() const { return path_; }

    // The string stored under `key`; nullopt when there is none or it is not a string.
    std::optional<std::string> stringForKey(const std::string& key) const;
    // Stores `value` under `key` (nullopt removes it); false when the file could not be
    // written, and then the file is as it was.
    bool setString(const std::optional<std::string>& value, const std::string& key);
    // The string under `key`, or, when there is none, `make()` stored under it and
    // returned; the check and the store happen under one lock, so every caller sees the
    // same value. When storing fails the made value is returned all the same, and
    // `stored`, when given, is set false (true when the value returned is in the file).
    std::string stringForKey(const std::string& key, const std::function<std::string()>& make,
        bool* stored = nullptr);

private:
    template <typename Change>
    auto locked(Change change) const;

    std::string path_;
};

} // namespace plexa
