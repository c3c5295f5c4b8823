#pragma once

#include "Platform/Graphics/Image.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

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
    // Cached by the resolved path, so every caller gets the same object until
    // removeAll(). Null when the file cannot be loaded; failures are not cached, so
    // a file that appears later is found.
    std::shared_ptr<Image> imageNamed(const std::string& name);

    // Where relative names are looked up; empty (the default) is the current folder.
    void setResourceRoot(std::string root);
    std::string resourceRoot() const;

    void removeAll();
    size_t count() const;

private:
    mutable std::mutex mutex_;
    std::string resourceRoot_;
    std::unordered_map<std::string, std::shared_ptr<Image>> images_;
};

} // namespace plexa
