/*
 * Tests Image against PNG bytes that this file builds by hand, so decoding is checked against the
 * format rather than against the library's own encoder. Round trips through pngData and writePNG
 * then check that encoding keeps every premultiplied pixel exactly. Damaged or oversized inputs
 * must give null, and pngDimensions must answer from the header alone. Cropping, colour reading
 * and rescaling are checked pixel by pixel on images whose pixels all differ.
 */
#include "Platform/Graphics/Image.h"

#include "TestSupport.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <random>

namespace plexa {
namespace {

// PNGs are written here byte by byte, independently of the library's encoder: chunks
// with their CRC and a zlib stream of stored (uncompressed) deflate blocks.

uint32_t crc32(std::string_view bytes)
{
    // Bitwise CRC-32 as PNG chunks use it: start from all ones, shift one bit at a time, and
    // invert at the end. `0u - (crc & 1)` is all ones when the low bit is set and zero otherwise,
    // so the polynomial is XORed in only on those bits.
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

std::string bigEndian(uint32_t value)
{
    // Most significant byte first, the order PNG uses for chunk lengths, image sizes and CRCs.
    return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}

std::string chunk(std::string_view type, std::string_view data)
{
    const std::string typed = std::string(type) + std::string(data);
    // The length counts only the data, while the CRC covers the type and the data but not the
    // length.
    return bigEndian(uint32_t(data.size())) + typed + bigEndian(crc32(typed));
}

const std::string kSignature("\x89PNG\r\n\x1a\n", 8);

std::string ihdr(uint32_t width, uint32_t height, int colorType)
{
    // The 13 header bytes are width, height, a bit depth of 8, the colour type, and zeros for the
    // compression, filter and interlace methods.
    return chunk("IHDR", bigEndian(width) + bigEndian(height) + std::string{8, char(colorType), 0, 0, 0});
}

// An 8-bit RGB PNG (colour type 2) of `rows`, each already width*3 bytes long.
std::string rgbPng(uint32_t width, const std::vector<std::string>& rows)
{
    // Each scanline gets a leading filter byte, so a row of width*3 bytes adds 1 to the stream.
    std::string raw;
    for (const std::string& row : rows)
        raw += '\0' + row; // filter type None
    // Adler-32 over the uncompressed bytes, which zlib appends after the deflate data.
    uint32_t a = 1, b = 0;
    for (unsigned char byte : raw) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    // One stored block carries the whole stream, so callers keep raw within 65535 bytes; the 16×16
    // image below needs 16 × (1 + 48) = 784.
    const auto length = uint16_t(raw.size());
    std::string zlib = "\x78\x01";
    // Stored-block header: a final-block marker, then the length little-endian and its ones'
    // complement.
    zlib += std::string{1, char(length), char(length >> 8), char(~length), char(~length >> 8)} + raw;
    zlib += bigEndian(b << 16 | a);
    return kSignature + ihdr(width, uint32_t(rows.size()), 2) + chunk("IDAT", zlib) + chunk("IEND", "");
}

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b)
{
    // Packs channels as 0xAARRGGBB; each channel must stay within 0–255, so argb(255, 16, 32, 48)
    // is 0xff102030.
    return a << 24 | r << 16 | g << 8 | b;
}

// A width × height image whose every pixel is different and opaque.
std::shared_ptr<Image> numbered(int width, int height, double scale = 1)
{
    // Red is x and green is y, so pixels differ while both sides stay under 256.
    std::vector<uint32_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels.push_back(argb(255, x, y, 7));
    return Image::imageWithPixels(width, height, pixels, scale);
}

TEST(GraphicsImage, DecodesAPngWrittenByHand)
{
    // Two rows of three RGB pixels, 9 bytes each, checked below against the expected words.
    const std::string png = rgbPng(3, {std::string("\xff\x00\x00\x00\xff\x00\x00\x00\xff", 9),
                                       std::string("\x10\x20\x30\xff\xff\xff\x00\x00\x00", 9)});
    // pngDimensions gives {width, height}, read from the header.
    EXPECT_EQ(Image::pngDimensions(png), (std::pair{3, 2}));
    const auto image = Image::imageWithData(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 3);
    EXPECT_EQ(image->pixelHeight(), 2);
    EXPECT_EQ(image->scale(), 1);
    // No alpha in the file: every pixel comes out opaque.
    const std::vector<uint32_t> expected = {argb(255, 255, 0, 0), argb(255, 0, 255, 0),   argb(255, 0, 0, 255),
                                            argb(255, 16, 32, 48), argb(255, 255, 255, 255), argb(255, 0, 0, 0)};
    // Pixels come out row by row, left to right, as 0xAARRGGBB words.
    EXPECT_EQ(std::vector<uint32_t>(image->pixels().begin(), image->pixels().end()), expected);

    // The size limit is read from the header.
    EXPECT_FALSE(Image::imageWithData(png, 2));
    EXPECT_TRUE(Image::imageWithData(png, 3));
}

TEST(GraphicsImage, PngRoundTripKeepsEveryPixel)
{
    // Premultiplied values, translucent ones included, as drawing leaves them.
    const std::vector<uint32_t> pixels = {argb(255, 200, 10, 0), argb(0, 0, 0, 0),    argb(128, 128, 128, 128),
                                          argb(64, 16, 0, 64),   argb(255, 1, 2, 3), argb(10, 10, 0, 5)};
    // Scale 2 halves the point size, so 2×3 pixels become 1×1.5.
    const auto image = Image::imageWithPixels(2, 3, pixels, 2.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{1, 1.5}));

    const std::string png = image->pngData();
    EXPECT_EQ(Image::pngDimensions(png), (std::pair{2, 3}));
    const auto decoded = Image::imageWithData(png);
    ASSERT_TRUE(decoded);
    // Translucent premultiplied values survive pngData and imageWithData unchanged.
    EXPECT_EQ(std::vector<uint32_t>(decoded->pixels().begin(), decoded->pixels().end()), pixels);

    test::TempDir dir;
    ASSERT_TRUE(image->writePNG(dir / "round.png"));
    const auto fromFile = Image::imageWithContentsOfFile(dir / "round.png");
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(std::vector<uint32_t>(fromFile->pixels().begin(), fromFile->pixels().end()), pixels);
    // The same side cap applies to files: 1 refuses this 2×3 image.
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir / "round.png", 1));
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir / "missing.png"));
    // A directory is not a readable image.
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir.path().string()));
    // writePNG returns false rather than creating the missing folder.
    EXPECT_FALSE(image->writePNG(dir / "no-such-folder/x.png"));
}

TEST(GraphicsImage, HostileBytesGiveNull)
{
    // A 16×16 RGB image of one repeated byte, valid here so that each damaged copy below differs
    // from it in one respect.
    const std::string good = rgbPng(16, std::vector<std::string>(16, std::string(48, '\x55')));
    ASSERT_TRUE(Image::imageWithData(good));

    // A fixed seed keeps the noise the same on every run.
    std::mt19937 random(20240611);
    std::string noise(300, '\0');
    for (char& c : noise)
        c = char(random());
    std::string flipped = good;
    // The file is 8 + 25 (IHDR) + 807 (IDAT) + 12 (IEND) = 852 bytes, so index 426 falls inside
    // IDAT's data.
    flipped[good.size() / 2] ^= 0x01; // inside IDAT: its CRC no longer matches
    // Claims 100000×100000 but carries no image data at all.
    const std::string huge = kSignature + ihdr(100000, 100000, 2) + chunk("IEND", "");
    const std::string empty = kSignature + ihdr(0, 0, 2) + chunk("IEND", "");
    // IHDR with 8 data bytes where the format needs 13.
    const std::string badHeader = kSignature + chunk("IHDR", bigEndian(4) + bigEndian(4)) + chunk("IEND", "");

    struct Case {
        const char* label;
        std::string bytes;
    };
    // Each input must give null; "truncated in the header" stops at byte 20, inside IHDR, which
    // spans bytes 8 to 32.
    const Case cases[] = {
        {"empty", ""},
        {"random bytes", noise},
        {"random bytes after the signature", kSignature + noise},
        {"signature only", kSignature},
        {"truncated in the image data", good.substr(0, good.size() / 2)},
        {"truncated in the header", good.substr(0, 20)},
        {"corrupt image data", flipped},
        {"0x0", empty},
        {"0 wide", kSignature + ihdr(0, 16, 2) + chunk("IEND", "")},
        {"100000x100000", huge},
        {"just over the limit", kSignature + ihdr(Image::kDefaultMaxPixelSide + 1, 1, 2) + chunk("IEND", "")},
        {"wider than a PNG can be", kSignature + ihdr(0x80000000u, 1, 2) + chunk("IEND", "")},
        {"IHDR of the wrong length", badHeader},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Image::imageWithData(c.bytes)) << c.label;

    // The header alone answers for the huge one: it is never decoded.
    EXPECT_EQ(Image::pngDimensions(huge), (std::pair{100000, 100000}));
    // Zero sizes and a short IHDR give no dimensions either.
    EXPECT_FALSE(Image::pngDimensions(empty));
    EXPECT_FALSE(Image::pngDimensions(badHeader));

    test::TempDir dir;
    // Files get the same checks as bytes in memory.
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir.write("huge.png", huge)));
    EXPECT_FALSE(Image::imageWithContentsOfFile(dir.write("cut.png", good.substr(0, good.size() / 2))));
}

TEST(GraphicsImage, CropCopiesThePixelsInTheRect)
{
    const auto image = numbered(4, 3);
    struct Case {
        const char* label;
        Rect rect;
        // Source pixels after flooring the rect's minimum and ceiling its maximum, then clipping
        // to the 4×3 image: (0.5, 0.2, 1, 0.5) spans x 0.5–1.5 and y 0.2–0.7, which become (0, 0,
        // 2, 1).
        Rect expected; // in source pixels
    };
    const Case cases[] = {
        {"inside", makeRect(1, 1, 2, 2), makeRect(1, 1, 2, 2)},
        {"fractional, rounded outwards", makeRect(0.5, 0.2, 1, 0.5), makeRect(0, 0, 2, 1)},
        {"clipped to the image", makeRect(-5, 2, 7, 10), makeRect(0, 2, 2, 1)},
        {"whole", makeRect(0, 0, 4, 3), makeRect(0, 0, 4, 3)},
    };
    for (const Case& c : cases) {
        // The second argument is the scale of the crop, so its point size is its pixel size
        // halved.
        const auto crop = image->croppedToRect(c.rect, 2.0);
        ASSERT_TRUE(crop) << c.label;
        EXPECT_EQ(crop->pixelWidth(), c.expected.width()) << c.label;
        EXPECT_EQ(crop->pixelHeight(), c.expected.height()) << c.label;
        EXPECT_EQ(crop->scale(), 2.0) << c.label;
        EXPECT_EQ(crop->size(), (Size{c.expected.width() / 2, c.expected.height() / 2})) << c.label;
        for (int y = 0; y < crop->pixelHeight(); ++y)
            for (int x = 0; x < crop->pixelWidth(); ++x)
                EXPECT_EQ(crop->colorAt(x, y), image->colorAt(x + int(c.expected.minX()), y + int(c.expected.minY())))
                    << c.label << " at " << x << "," << y;
    }
    // x = 4 lies wholly outside a 4-wide image.
    EXPECT_FALSE(image->croppedToRect(makeRect(4, 0, 2, 2)));
    EXPECT_FALSE(image->croppedToRect(makeRect(1, 1, 0, 2)));
    // A crop scale of 0 is refused.
    EXPECT_FALSE(image->croppedToRect(makeRect(0, 0, 2, 2), 0));
}

TEST(GraphicsImage, ColorsComeOutUnpremultiplied)
{
    // Colours are stored premultiplied: alpha 128 with red 128 and blue 64 unpremultiply to red 1
    // and blue 0.5.
    const auto image = Image::imageWithPixels(2, 1, {argb(128, 128, 0, 64), argb(0, 0, 0, 0)});
    ASSERT_TRUE(image);
    const Color c = image->colorAt(0, 0);
    EXPECT_NEAR(c.red, 1.0, 1e-9);
    EXPECT_NEAR(c.green, 0.0, 1e-9);
    EXPECT_NEAR(c.blue, 0.5, 1e-9);
    EXPECT_NEAR(c.alpha, 128 / 255.0, 1e-9);
    // A fully transparent pixel and coordinates outside the image both give clear.
    EXPECT_EQ(image->colorAt(1, 0), Color::clear());
    EXPECT_EQ(image->colorAt(-1, 0), Color::clear());
    EXPECT_EQ(image->colorAt(0, 1), Color::clear());

    const auto retina = image->withScale(2);
    ASSERT_TRUE(retina);
    EXPECT_EQ(retina->size(), (Size{1, 0.5}));
    // withScale shares the pixel buffer rather than copying it.
    EXPECT_EQ(retina->pixels().data(), image->pixels().data());
    EXPECT_FALSE(image->withScale(-1));

    // The pixel count must equal width × height, and 3 is not 4.
    EXPECT_FALSE(Image::imageWithPixels(2, 2, {1, 2, 3}));
    EXPECT_FALSE(Image::imageWithPixels(0, 0, {}));
}

} // namespace
} // namespace plexa
