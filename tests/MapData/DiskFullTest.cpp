// Writes that fail part-way, as on a disk that fills up: a file-size limit on the
// process makes every write beyond it fail (EFBIG, as ENOSPC would), so the files under
// test really are cut short on their way to the disk.

#include "MapData/MapBundle.h"
#include "MapData/ZipArchive.h"
#include "Platform/Graphics/Image.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <random>
#include <set>
#include <sys/resource.h>

namespace plexa {
namespace {

namespace fs = std::filesystem;

// While it lives, no file of the process can grow beyond `bytes`.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN); // the write fails instead of killing us
        const rlimit limit {bytes, saved_.rlim_max};
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_ {};
    void (*previousHandler_)(int) = SIG_DFL;
};

// PNG bytes of noise, which does not compress: about 4 bytes a pixel.
std::string noisePng(int side, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<uint32_t> pixels(size_t(side) * size_t(side));
    for (uint32_t& pixel : pixels)
        pixel = random() | 0xff000000u;
    return Image::imageWithPixels(side, side, std::move(pixels))->pngData();
}

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::set<std::string> namesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        names.insert(fs::relative(entry.path(), folder).string());
    return names;
}

TEST(DiskFull, AStoredTileThatDoesNotFitLeavesTheEarlierTile)
{
    test::TempDir dir;
    const auto model = test::parseMap(test::mapXml(
        R"(<floors><floor level="1"><background-image width="1024" height="768"/></floor></floors>)"));
    const auto bundle = std::make_shared<MapBundle>(model, dir.path().string(), false);
    const std::string earlier = noisePng(8, 1);
    const std::string later = noisePng(64, 2);
    ASSERT_LT(earlier.size(), 1000u);
    ASSERT_GT(later.size(), 4000u);
    ASSERT_TRUE(bundle->addTile(earlier, 1, 2.0f, 0, 0));
    const std::string path = bundle->fullPathForFloor(1, 2.0f, 0, 0);
    const auto before = namesIn(dir.path());

    {
        const FileSizeLimit full(2000);
        EXPECT_FALSE(bundle->addTile(later, 1, 2.0f, 0, 0));
        EXPECT_FALSE(bundle->addTile(later, 1, 2.0f, 1, 0)); // a new tile is not left half-written either
    }
    EXPECT_EQ(contents(path), earlier);
    EXPECT_EQ(namesIn(dir.path()), before); // no temporary file left behind
    ASSERT_TRUE(Image::imageWithContentsOfFile(path));

    // Room again: the tile is stored whole.
    EXPECT_TRUE(bundle->addTile(later, 1, 2.0f, 0, 0));
    EXPECT_EQ(contents(path), later);
}

TEST(DiskFull, AnEntryThatDoesNotFitIsNotExtractedAndTheFileItWouldReplaceStays)
{
    test::TempDir dir;
    const std::string small(300, 's');
    const std::string big = noisePng(64, 3); // stored deflated, still larger than the limit
    ZipArchive writer;
    ASSERT_TRUE(writer.CreateZipFile2(dir / "store.zip"));
    ASSERT_TRUE(writer.addFileToZip(dir.write("in/small.txt", small), "small.txt"));
    ASSERT_TRUE(writer.addFileToZip(dir.write("in/big.png", big), "tiles/big.png"));
    ASSERT_TRUE(writer.addFileToZip(dir.write("in/after.txt", small), "after.txt"));
    ASSERT_TRUE(writer.CloseZipFile2());
    dir.write("out/tiles/big.png", "the earlier file");

    ZipArchive reader;
    ASSERT_TRUE(reader.UnzipOpenFile(dir / "store.zip"));
    {
        const FileSizeLimit full(2000);
        reader.UnzipFileTo(dir / "out", true);
    }
    EXPECT_TRUE(reader.UnzipCloseFile());
    EXPECT_EQ(contents(dir / "out/small.txt"), small);
    EXPECT_EQ(contents(dir / "out/after.txt"), small); // the entries after it still come out
    EXPECT_EQ(contents(dir / "out/tiles/big.png"), "the earlier file");
    EXPECT_EQ(namesIn(dir.path() / "out"), (std::set<std::string> {"after.txt", "small.txt", "tiles", "tiles/big.png"}));
}

} // namespace
} // namespace plexa
