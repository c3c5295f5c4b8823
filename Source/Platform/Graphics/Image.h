#pragma once

#include "Platform/Geometry.h"
#include "Platform/Graphics/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// An immutable bitmap with a display scale: pixelWidth × pixelHeight pixels that stand
// for size() points. Held by std::shared_ptr; every member is const, so one image may
// be read and drawn from several threads at once. Derived images (withScale) share the
// pixels rather than copying them.
//
// Pixels are premultiplied ARGB32 in native byte order (0xAARRGGBB as a uint32_t),
// rows top to bottom with no padding.

namespace plexa {

class Image {
public:
    static constexpr int kDefaultMaxPixelSide = 16384;
    // The largest side the drawing layer can handle at all.
    static constexpr int kMaxPixelSide = 32767;

    // Decodes PNG bytes. Null when the bytes are not a PNG, are truncated or corrupt,
    // or the header declares a width or height of 0 or above maxPixelSide; the header is
    // checked before anything is decoded, so a hostile one cannot make us allocate.
    static std::shared_ptr<Image> imageWithData(std::string_view pngBytes, int maxPixelSide = kDefaultMaxPixelSide);
    // The same for a PNG file, streamed from disk. Null also when `path` is not a
    // readable regular file.
    static std::shared_ptr<Image> imageWithContentsOfFile(const std::string& path,
                                                          int maxPixelSide = kDefaultMaxPixelSide);
    // Width and height as the PNG header declares them, without decoding; nullopt when
    // the bytes do not start with a PNG signature and an IHDR chunk, or declare a zero
    // or out-of-range side.
    static std::optional<std::pair<int, int>> pngDimensions(std::string_view bytes);
    // An image over pixels already in memory (premultiplied ARGB32, as above). Null
    // unless width and height are from 1 to kMaxPixelSide, pixels holds exactly
    // width*height values and scale is positive and finite.
    static std::shared_ptr<Image> imageWithPixels(int width, int height, std::vector<uint32_t> pixels,
                                                  double scale = 1.0);
    // An image over width × height premultiplied ARGB32 pixels that `pixels` keeps alive
    // (and that nobody changes any more); null on a bad size or scale.
    static std::shared_ptr<Image> imageWithSharedPixels(int width, int height, std::shared_ptr<const uint32_t> pixels,
        double scale = 1.0);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    double scale() const { return scale_; }
    // In points: pixels divided by the scale.
    Size size() const { return {width_ / scale_, height_ / scale_}; }
    std::span<const uint32_t> pixels() const { return {pixels_.get(), size_t(width_) * size_t(height_)}; }

    // A copy of the pixels inside `pixelRect` (rounded outwards to whole pixels and
    // clipped to the image), with the given scale. Null when nothing is left or the
    // scale is not positive and finite.
    std::shared_ptr<Image> croppedToRect(const Rect& pixelRect, double scale = 1.0) const;
    // The same pixels at another scale; null when the scale is not positive and finite.
    std::shared_ptr<Image> withScale(double scale) const;

    // The pixel at (x, y), un-premultiplied; Color::clear() outside the image.
    Color colorAt(int x, int y) const;

    // The image encoded as PNG (8-bit RGBA); empty if encoding failed.
    std::string pngData() const;
    // Writes pngData() to `path`, replacing the file; false when it could not.
    bool writePNG(const std::string& path) const;

private:
    // `pixels` keeps alive whatever holds them: a vector, or the bitmap they were decoded into.
    Image(int width, int height, double scale, std::shared_ptr<const uint32_t> pixels);

    int width_;
    int height_;
    double scale_;
    std::shared_ptr<const uint32_t> pixels_;
};

} // namespace plexa
