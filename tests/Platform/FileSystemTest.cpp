/*
 * Checks FileSystem::removeTree on trees built in a test::TempDir. The function must delete a
 * directory tree without following symbolic links into what they point to. A root that is itself a
 * link loses only the link, a missing path counts as success, and an empty path returns false.
 */
#include "Platform/Foundation/FileSystem.h"

#include "TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace plexa {
namespace {

namespace fs = std::filesystem;

TEST(FileSystemRemoveTree, RemovesTheTreeButNothingLinksPointTo)
{
    test::TempDir dir;
    const std::string outsideFile = dir.write("outside/keep.txt", "keep");
    dir.write("tree/a/b/c.txt", "x");
    dir.write("tree/top.txt", "x");
    // A link from inside the tree to a directory outside it; removing the tree must remove the
    // link, not the outside file.
    fs::create_directory_symlink(dir.path() / "outside", dir.path() / "tree/a/linkToDir");
    fs::create_symlink(outsideFile, dir.path() / "tree/linkToFile");

    EXPECT_TRUE(FileSystem::removeTree(dir / "tree"));
    EXPECT_FALSE(fs::exists(dir.path() / "tree"));
    EXPECT_TRUE(fs::exists(outsideFile));
}

TEST(FileSystemRemoveTree, ARootThatIsALinkLosesOnlyTheLink)
{
    test::TempDir dir;
    const std::string kept = dir.write("real/file.txt", "x");
    fs::create_directory_symlink(dir.path() / "real", dir.path() / "root");

    EXPECT_TRUE(FileSystem::removeTree(dir / "root"));
    // symlink_status looks at the link itself, so this check shows the link is gone even though
    // its target remains.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.path() / "root")));
    EXPECT_TRUE(fs::exists(kept));
}

TEST(FileSystemRemoveTree, MissingOrEmptyPathIsNoError)
{
    test::TempDir dir;
    EXPECT_TRUE(FileSystem::removeTree(dir / "nothing-here"));
    EXPECT_FALSE(FileSystem::removeTree(""));
}

} // namespace
} // namespace plexa
