#pragma once

#include <optional>
#include <string>

namespace plexa {

// Receives what a ZipArchive has to say while it works. Both operations are optional;
// the defaults stand for a delegate that does not provide them. Called on the thread
// that runs the archive operation, before that operation returns.
class IZipArchiveDelegate {
public:
    virtual ~IZipArchiveDelegate() = default;

    // One message per problem, such as "Failed to reading zip file".
    virtual void ErrorMessage(const std::string& message) { (void)message; }

    // Whether the existing file at `path` may be replaced by an entry, asked only when
    // extracting without the overwrite flag. nullopt: no opinion, overwriting is allowed.
    virtual std::optional<bool> OverWriteOperation(const std::string& path)
    {
        (void)path;
        return std::nullopt;
    }
};

} // namespace plexa
