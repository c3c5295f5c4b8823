// Feeds arbitrary bytes to tile decoding and to MapBundle::addTile, as a tiles provider
// delivering garbage would: the first bytes choose the tile, the rest are its PNG. A
// tile that is stored must read back as the same picture the bytes decode to.

#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "Platform/Graphics/Image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

using namespace plexa;

namespace {

std::shared_ptr<MapBundle> bundle;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "plexa-tile-fuzz-XXXXXX").string();
    const std::filesystem::path folder = mkdtemp(pattern.data());
    std::ofstream(folder / "project.xml") << R"(<?xml version="1.0"?>
<map-metadata version="2.0"><storeid>1</storeid><floors>
<floor level="1" name="One"><background-image width="1024" height="768">level_1.png</background-image></floor>
</floors></map-metadata>)";
    bundle = MapBundleParser::initWithPath(folder.string())->parse();
    return bundle ? 0 : 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    // Small levels, zooms and positions, so that stored tiles are found again and the
    // folder stays a few hundred files.
    const int32_t level = int32_t(data[0] % 3);
    const float zoom = float(1 << (data[1] % 4)) * (data[1] & 0x80 ? 1.5f : 1.0f);
    const int32_t x = int32_t(data[2] % 8) - 1;
    const int32_t y = int32_t(data[3] % 8) - 1;
    const std::string_view png(reinterpret_cast<const char*>(data + 4), size - 4);

    const auto decoded = Image::imageWithData(png, MapBundle::kMaxTilePixelSide);
    (void)Image::pngDimensions(png);
    const bool stored = bundle->addTile(png, level, zoom, x, y);
    if (stored != bool(decoded))
        __builtin_trap(); // a tile is stored exactly when it decodes
    if (!stored)
        return 0;
    const auto back = Image::imageWithContentsOfFile(bundle->fullPathForFloor(level, zoom, x, y),
        MapBundle::kMaxTilePixelSide);
    if (!back || back->pixelWidth() != decoded->pixelWidth() || back->pixelHeight() != decoded->pixelHeight()
        || std::memcmp(back->pixels().data(), decoded->pixels().data(), decoded->pixels().size_bytes()) != 0)
        __builtin_trap();
    return 0;
}
