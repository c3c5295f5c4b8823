#include "Platform/Graphics/ImageCache.h"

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

} // namespace

ImageCache& ImageCache::shared()
{
    static ImageCache cache;
    return cache;
}

std::shared_ptr<Image> ImageCache::imageNamed(const std::string& name)
{
    if (name.empty())
        return nullptr;
    std::filesystem::path path(name);
    if (path.is_relative()) {
        if (climbsOut(path))
            return nullptr;
        path = std::filesystem::path(resourceRoot()) / path;
    }
    const std::string key = path.lexically_normal().string();
    {
        std::lock_guard lock(mutex_);
        if (const auto found = images_.find(key); found != images_.end())
            return found->second;
    }
    // Decoding happens outside the lock so that threads loading different images do
    // not wait for each other. Two threads loading the same one both decode it, and
    // whichever stores it first wins, so both still return the same object.
    auto image = Image::imageWithContentsOfFile(key);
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
    std::lock_guard lock(mutex_);
    return resourceRoot_;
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
