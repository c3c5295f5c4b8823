#pragma once

#include "Platform/Graphics/Image.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

// The platform's "image named" cache: images loaded once and then shared. Thread-safe;
// tiles are drawn on several threads and may ask for the same image at once.

namespace plexa {

class ImageCache {
public:
    // The process's cache, made on first use.
    static ImageCache& shared();

    ImageCache() = default;
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The PNG at `name`: an absolute path is loaded as it is, a relative name from
    // resourceRoot()/name. A relative name may not climb out of the root with "..".
    // A name without an extension gets ".png". Cached by the resolved path and scale,
    // so every caller gets the same object until removeAll(). Null when the file cannot
    // be loaded; failures are not cached, so a file that appears later is found.
    //
    // For a scale of 2 or more, "<stem>@2x<extension>" beside the file is preferred and
    // comes back with scale 2, the same size in points as the 1x image; without it the
    // 1x file is returned at scale 1.
    std::shared_ptr<Image> imageNamed(const std::string& name);
    std::shared_ptr<Image> imageNamed(const std::string& name, double scale);

    // Where relative names are looked up. Until a root is set (or after it is set to
    // ""), the first existing folder of: $PLEXA_RESOURCES_DIR, the installed data
    // folder, the source tree's Resources; the current folder when none exists.
    void setResourceRoot(std::string root);
    std::string resourceRoot() const;

    void removeAll();
    size_t count() const;

private:
    // The cached image for (path, scale), or the file at `path` loaded and stored with
    // that scale; null when the file cannot be loaded.
    std::shared_ptr<Image> load(const std::string& path, double scale);

    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::map<std::pair<std::string, double>, std::shared_ptr<Image>> images_;
};

} // namespace plexa
