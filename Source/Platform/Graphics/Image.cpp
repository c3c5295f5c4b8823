/*
 * Decodes PNG data, from memory or from a regular file, through cairo into premultiplied ARGB32
 * pixel buffers, and encodes pixels back to PNG. Before any decoding, the header's declared width
 * and height are read and checked against a caller's limit. After decoding,
 * imageFromDecodedSurface checks that cairo produced that same size, then either adopts cairo's
 * buffer or repaints it into a vector. An image is a width, height, scale and shared pixel
 * pointer, so withScale and adopted surfaces share pixels instead of copying them.
 */
#include "Platform/Graphics/Image.h"

#include <cairo.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>
#include <sys/stat.h>

namespace plexa {

namespace {

// These 24 bytes are enough to learn both sides from IHDR, so both loaders can check limits before
// cairo allocates anything.
constexpr size_t kHeaderSize = 24; // signature (8), IHDR length (4), type (4), width (4), height (4)

// For example, the bytes 00 00 00 0d give 13, the IHDR length that pngDimensions requires.
uint32_t readBigEndian(const unsigned char* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

bool isValidScale(double scale)
{
    // NaN fails scale > 0, and isfinite rejects infinity.
    return scale > 0 && std::isfinite(scale);
}

// Rejects input that does not start with a PNG IHDR, or whose declared side exceeds maxPixelSide.
// Zero sides are already refused by pngDimensions.
bool headerAllows(std::string_view bytes, int maxPixelSide)
{
    const auto dimensions = Image::pngDimensions(bytes);
    return dimensions && dimensions->first <= maxPixelSide && dimensions->second <= maxPixelSide;
}

struct MemoryReader {
    std::string_view bytes;
    size_t position = 0;

    static cairo_status_t read(void* closure, unsigned char* data, unsigned int length)
    {
        auto* self = static_cast<MemoryReader*>(closure);
        // position never passes size, so the subtraction cannot wrap. Truncated data yields a read
        // error rather than a partial copy, and cairo then fails the decode.
        if (self->bytes.size() - self->position < length)
            return CAIRO_STATUS_READ_ERROR;
        std::memcpy(data, self->bytes.data() + self->position, length);
        self->position += length;
        return CAIRO_STATUS_SUCCESS;
    }
};

cairo_status_t readFromFile(void* closure, unsigned char* data, unsigned int length)
{
    // A short fread, at end of file or on error, makes cairo fail the decode.
    return std::fread(data, 1, length, static_cast<FILE*>(closure)) == length ? CAIRO_STATUS_SUCCESS
                                                                               : CAIRO_STATUS_READ_ERROR;
}

cairo_status_t appendToString(void* closure, const unsigned char* data, unsigned int length)
{
    // Gathers cairo's encoded output chunks into the string that pngData passes as closure.
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Takes ownership of a surface cairo decoded and turns it into an image. Premultiplied
// ARGB32 is all the rest of the code deals with. The usual formats are adopted as they
// are, without a copy (tiles are decoded on every draw, so a second buffer would cost
// as much again in page faults): ARGB32 as is, opaque RGB24 once its unused top bytes
// are set to full alpha. Any other format is painted into ARGB32.
std::shared_ptr<Image> imageFromDecodedSurface(cairo_surface_t* decoded, std::pair<int, int> declared)
{
    // Stays null unless the repaint succeeds. Every path destroys decoded, except adoption, which
    // hands it to owner.
    std::shared_ptr<Image> image;
    // The header limit only means something if cairo decoded exactly the size the header declared.
    if (cairo_surface_status(decoded) == CAIRO_STATUS_SUCCESS
        && cairo_surface_get_type(decoded) == CAIRO_SURFACE_TYPE_IMAGE
        && cairo_image_surface_get_width(decoded) == declared.first
        && cairo_image_surface_get_height(decoded) == declared.second) {
        const int width = declared.first;
        const int height = declared.second;
        const cairo_format_t format = cairo_image_surface_get_format(decoded);
        // Adoption needs rows without padding, because Image indexes pixels as y * width + x. Any
        // other stride takes the repaint path.
        if ((format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24)
            && cairo_image_surface_get_stride(decoded) == width * 4) {
            // cairo requires a flush before its pixel data is touched directly.
            cairo_surface_flush(decoded);
            auto* data = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(decoded));
            if (format == CAIRO_FORMAT_RGB24) {
                // RGB24 leaves the top byte unused, so forcing it makes each pixel opaque ARGB32.
                // For example, 0x00336699 becomes 0xff336699; at full alpha, premultiplied and
                // plain values are the same.
                for (uint32_t* p = data; p != data + size_t(width) * size_t(height); ++p)
                    *p |= 0xff000000u;
            }
            // Through the aliasing constructor, the pixel pointer keeps the surface alive until
            // the last image sharing it is gone.
            const std::shared_ptr<cairo_surface_t> owner(decoded, cairo_surface_destroy);
            return Image::imageWithSharedPixels(width, height, std::shared_ptr<const uint32_t>(owner, data));
        }
        std::vector<uint32_t> pixels;
        // Running out of memory returns null instead of throwing. decoded is destroyed here
        // because this path skips the destroy at the end.
        try {
            pixels.resize(size_t(width) * size_t(height));
        } catch (const std::bad_alloc&) {
            cairo_surface_destroy(decoded);
            return nullptr;
        }
        cairo_surface_t* target = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(pixels.data()), CAIRO_FORMAT_ARGB32, width, height, width * 4);
        cairo_t* cr = cairo_create(target);
        // SOURCE copies alpha as it is instead of blending over the zeroed buffer.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, decoded, 0, 0);
        cairo_paint(cr);
        const bool painted = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        // Finishing before the destroy ends cairo's use of the vector before the vector moves into
        // the image.
        cairo_surface_finish(target);
        cairo_surface_destroy(target);
        // imageWithPixels can still return null, for a side over kMaxPixelSide.
        if (painted)
            image = Image::imageWithPixels(width, height, std::move(pixels));
    }
    cairo_surface_destroy(decoded);
    return image;
}

// Wraps an image's pixels for cairo to read; the surface must not outlive the image.
cairo_surface_t* surfaceReading(const Image& image)
{
    // cairo's create call takes a non-const pointer, hence the const_cast.
    const auto pixels = image.pixels();
    return cairo_image_surface_create_for_data(
        reinterpret_cast<unsigned char*>(const_cast<uint32_t*>(pixels.data())), CAIRO_FORMAT_ARGB32,
        image.pixelWidth(), image.pixelHeight(), image.pixelWidth() * 4);
}

} // namespace

Image::Image(int width, int height, double scale, std::shared_ptr<const uint32_t> pixels)
    : width_(width)
    , height_(height)
    , scale_(scale)
    , pixels_(std::move(pixels))
{
}

std::optional<std::pair<int, int>> Image::pngDimensions(std::string_view bytes)
{
    // The signature must be followed at once by the IHDR chunk, whose data length is always 13.
    static constexpr unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    if (std::memcmp(p, signature, 8) != 0 || readBigEndian(p + 8) != 13 || std::memcmp(p + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const uint32_t width = readBigEndian(p + 16);
    const uint32_t height = readBigEndian(p + 20);
    // PNG allows sides up to 2^31 - 1; zero is never valid.
    if (width == 0 || height == 0 || width > 0x7fffffff || height > 0x7fffffff)
        return std::nullopt;
    // Both sides are at most 0x7fffffff here, so the casts to int keep their values.
    return std::pair<int, int>(int(width), int(height));
}

std::shared_ptr<Image> Image::imageWithData(std::string_view pngBytes, int maxPixelSide)
{
    if (!headerAllows(pngBytes, maxPixelSide))
        return nullptr;
    MemoryReader reader{pngBytes};
    // headerAllows has just parsed the same header, so the optional holds a value.
    return imageFromDecodedSurface(cairo_image_surface_create_from_png_stream(&MemoryReader::read, &reader),
                                   *pngDimensions(pngBytes));
}

std::shared_ptr<Image> Image::imageWithContentsOfFile(const std::string& path, int maxPixelSide)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return nullptr;
    std::shared_ptr<Image> image;
    struct stat st;
    char header[kHeaderSize];
    // Only regular files: a device or FIFO could stream without end.
    if (fstat(fileno(file), &st) == 0 && S_ISREG(st.st_mode) && std::fread(header, 1, kHeaderSize, file) == kHeaderSize
        && headerAllows({header, kHeaderSize}, maxPixelSide) && std::fseek(file, 0, SEEK_SET) == 0) {
        // The seek rewinds past the header read above, so cairo sees the stream from the
        // signature.
        image = imageFromDecodedSurface(cairo_image_surface_create_from_png_stream(&readFromFile, file),
                                        *pngDimensions({header, kHeaderSize}));
    }
    // Reached on every path once fopen has succeeded.
    std::fclose(file);
    return image;
}

std::shared_ptr<Image> Image::imageWithPixels(int width, int height, std::vector<uint32_t> pixels, double scale)
{
    // The vector must hold exactly width * height pixels; for example, 3 by 2 needs 6.
    if (width <= 0 || height <= 0 || width > kMaxPixelSide || height > kMaxPixelSide || !isValidScale(scale)
        || pixels.size() != size_t(width) * size_t(height))
        return nullptr;
    // The returned pointer aliases the vector's data and keeps the vector alive.
    const auto owner = std::make_shared<const std::vector<uint32_t>>(std::move(pixels));
    return std::shared_ptr<Image>(new Image(width, height, scale, std::shared_ptr<const uint32_t>(owner, owner->data())));
}

std::shared_ptr<Image> Image::imageWithSharedPixels(int width, int height, std::shared_ptr<const uint32_t> pixels,
    double scale)
{
    if (width <= 0 || height <= 0 || width > kMaxPixelSide || height > kMaxPixelSide || !isValidScale(scale) || !pixels)
        return nullptr;
    return std::shared_ptr<Image>(new Image(width, height, scale, std::move(pixels)));
}

std::shared_ptr<Image> Image::croppedToRect(const Rect& pixelRect, double scale) const
{
    // Non-finite edges are refused before being converted to int.
    if (!isValidScale(scale) || !std::isfinite(pixelRect.minX()) || !std::isfinite(pixelRect.minY())
        || !std::isfinite(pixelRect.maxX()) || !std::isfinite(pixelRect.maxY()))
        return nullptr;
    // Pixels only partly covered are included, and the bounds are clamped to the image. For
    // example, x from 1.5 to 3.2 on a 3-pixel-wide image gives x0 1 and x1 min(3, 4) = 3, so two
    // columns.
    const int x0 = int(std::max(0.0, std::floor(pixelRect.minX())));
    const int y0 = int(std::max(0.0, std::floor(pixelRect.minY())));
    const int x1 = int(std::min(double(width_), std::ceil(pixelRect.maxX())));
    const int y1 = int(std::min(double(height_), std::ceil(pixelRect.maxY())));
    // True for a rect that lies wholly outside the image.
    if (x1 <= x0 || y1 <= y0)
        return nullptr;
    std::vector<uint32_t> cropped;
    cropped.reserve(size_t(x1 - x0) * size_t(y1 - y0));
    for (int y = y0; y < y1; ++y) {
        const uint32_t* row = pixels_.get() + ptrdiff_t(y) * width_;
        cropped.insert(cropped.end(), row + x0, row + x1);
    }
    return imageWithPixels(x1 - x0, y1 - y0, std::move(cropped), scale);
}

std::shared_ptr<Image> Image::withScale(double scale) const
{
    if (!isValidScale(scale))
        return nullptr;
    return std::shared_ptr<Image>(new Image(width_, height_, scale, pixels_));
}

Color Image::colorAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return Color::clear();
    // Pixels are premultiplied, so each component is divided by alpha, and min caps rounding above
    // 1. For example, 0x80400000 gives alpha about 0.502 and red about 0.5.
    const uint32_t pixel = pixels_.get()[size_t(y) * size_t(width_) + size_t(x)];
    const double alpha = (pixel >> 24) / 255.0;
    // Fully transparent pixels return clear, which also avoids dividing by zero.
    if (alpha == 0)
        return Color::clear();
    auto component = [&](int shift) { return std::min(1.0, ((pixel >> shift) & 0xff) / 255.0 / alpha); };
    return {component(16), component(8), component(0), alpha};
}

std::string Image::pngData() const
{
    std::string png;
    cairo_surface_t* surface = surfaceReading(*this);
    // An empty string means failure, and writePNG relies on that.
    if (cairo_surface_write_to_png_stream(surface, &appendToString, &png) != CAIRO_STATUS_SUCCESS)
        png.clear();
    cairo_surface_destroy(surface);
    return png;
}

bool Image::writePNG(const std::string& path) const
{
    const std::string png = pngData();
    if (png.empty())
        return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(png.data(), std::streamsize(png.size()));
    out.close();
    // The stream state after close reflects a failed write or close.
    return bool(out);
}

} // namespace plexa
