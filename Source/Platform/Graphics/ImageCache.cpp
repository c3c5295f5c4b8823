#include "Platform/Graphics/ImageCache.h"

#include <cstdlib>
#include <filesystem>

namespace plexa {

namespace {

bool climbsOut(const std::filesystem::path& relative)
{
    for (const auto& part : relative)
        if (part == "..")
            return true;
    return false;
}

bool isFolder(const char* path)
{
    std::error_code ignored;
    return path && *path && std::filesystem::is_directory(path, ignored);
}

// The environment is read on every call, as a host may set it after start-up; the
// built-in folders are looked at once, as tiles ask for images by name many times a
// second.
std::string defaultResourceRoot()
{
    if (const char* fromEnvironment = std::getenv("PLEXA_RESOURCES_DIR"); isFolder(fromEnvironment))
        return fromEnvironment;
    static const std::string builtIn = [] {
#ifdef PLEXA_INSTALLED_RESOURCES_DIR
        if (isFolder(PLEXA_INSTALLED_RESOURCES_DIR))
            return std::string(PLEXA_INSTALLED_RESOURCES_DIR);
#endif
#ifdef PLEXA_SOURCE_RESOURCES_DIR
        if (isFolder(PLEXA_SOURCE_RESOURCES_DIR))
            return std::string(PLEXA_SOURCE_RESOURCES_DIR);
#endif
        return std::string();
    }();
    return builtIn;
}

} // namespace

ImageCache& ImageCache::shared()
{
    static ImageCache cache;
    return cache;
}

std::shared_ptr<Image> ImageCache::imageNamed(const std::string& name)
{
    return imageNamed(name, 1);
}

std::shared_ptr<Image> ImageCache::imageNamed(const std::string& name, double scale)
{
    if (name.empty())
        return nullptr;
    std::filesystem::path path(name);
    if (path.is_relative()) {
        if (climbsOut(path))
            return nullptr;
        path = std::filesystem::path(resourceRoot()) / path;
    }
    path = path.lexically_normal();
    if (!path.has_filename())
        return nullptr;
    if (!path.has_extension())
        path += ".png";
    if (scale >= 2) {
        std::filesystem::path doubled = path;
        doubled.replace_filename(path.stem().string() + "@2x" + path.extension().string());
        if (auto image = load(doubled.string(), 2))
            return image;
    }
    return load(path.string(), 1);
}

std::shared_ptr<Image> ImageCache::load(const std::string& path, double scale)
{
    const auto key = std::make_pair(path, scale);
    {
        std::lock_guard lock(mutex_);
        if (const auto found = images_.find(key); found != images_.end())
            return found->second;
    }
    // Decoding happens outside the lock so that threads loading different images do
    // not wait for each other. Two threads loading the same one both decode it, and
    // whichever stores it first wins, so both still return the same object.
    auto image = Image::imageWithContentsOfFile(path);
    if (image && scale != 1)
        image = image->withScale(scale);
    if (!image)
        return nullptr;
    std::lock_guard lock(mutex_);
    return images_.try_emplace(key, std::move(image)).first->second;
}

void ImageCache::setResourceRoot(std::string root)
{
    std::lock_guard lock(mutex_);
    resourceRoot_ = std::move(root);
}

std::string ImageCache::resourceRoot() const
{
    {
        std::lock_guard lock(mutex_);
        if (!resourceRoot_.empty())
            return resourceRoot_;
    }
    return defaultResourceRoot();
}

void ImageCache::removeAll()
{
    std::lock_guard lock(mutex_);
    images_.clear();
}

size_t ImageCache::count() const
{
    std::lock_guard lock(mutex_);
    return images_.size();
}

} // namespace plexa
