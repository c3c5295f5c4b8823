/*
 * Tests Settings, which reads and stores string values by key in a JSON object file. Storing
 * leaves other keys, of any type, as they were. A file that isn't a JSON object is moved to
 * "<path>.unreadable" before the new value is written. A write that fails returns false and leaves
 * the stored value unchanged. Several Settings objects on one path, even on different threads,
 * must agree on a value made once and lose none of each other's writes, with a "<path>.lock" file
 * left beside the settings.
 */
#include "Platform/Foundation/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

namespace plexa {
namespace {

// Parses without exceptions, so a missing or broken file gives a discarded value that compares
// unequal to any expected object instead of throwing.
nlohmann::json fileContents(const std::string& path)
{
    std::ifstream in(path);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(Settings, KeepsStringsInAJsonFileAndLeavesOtherKeysAlone)
{
    test::TempDir dir;
    const std::string path = dir.write("settings.json", R"({"count": 3, "name": "old"})");
    Settings settings(path);
    EXPECT_EQ(settings.stringForKey("name"), "old");
    EXPECT_EQ(settings.stringForKey("count"), std::nullopt); // not a string
    EXPECT_EQ(settings.stringForKey("missing"), std::nullopt);

    EXPECT_TRUE(settings.setString("new", "name"));
    EXPECT_TRUE(settings.setString("Zoë", "who"));
    // Storing nullopt removes a key, and for an absent key it still reports success and adds
    // nothing.
    EXPECT_TRUE(settings.setString(std::nullopt, "missing"));
    // "count" keeps its number type even though Settings works only with strings, and the
    // non-ASCII value comes back as the same UTF-8 text.
    EXPECT_EQ(fileContents(path), nlohmann::json({{"count", 3}, {"name", "new"}, {"who", "Zoë"}}));
    EXPECT_TRUE(settings.setString(std::nullopt, "who"));
    // Fresh objects reread the file, showing that the removal and the change were stored on disk
    // and not only kept in memory.
    EXPECT_EQ(Settings(path).stringForKey("who"), std::nullopt);
    EXPECT_EQ(Settings(path).stringForKey("name"), "new");

    // Only the settings file and its lock are left: no temporary files.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string> {"settings.json", "settings.json.lock"}));
}

TEST(Settings, AFileThatIsNotSettingsIsKeptAsideNotOverwritten)
{
    // Broken JSON, an array and a bare string are each something other than a settings object.
    for (const std::string text : {"{not json", "[1, 2]", "\"text\""}) {
        SCOPED_TRACE(text);
        test::TempDir dir;
        const std::string path = dir.write("settings.json", text);
        Settings settings(path);
        EXPECT_EQ(settings.stringForKey("GUID"), std::nullopt);
        EXPECT_TRUE(settings.setString("x", "GUID"));
        EXPECT_EQ(settings.stringForKey("GUID"), "x");
        // The file's old content is kept byte for byte beside the newly written one.
        std::ifstream aside(path + ".unreadable");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), text);
    }
}

TEST(Settings, FailuresToStoreAreReportedAndChangeNothing)
{
    test::TempDir dir;
    // The parent folder doesn't exist and is never created, so every store fails.
    Settings nowhere(dir / "missing-folder/settings.json");
    EXPECT_FALSE(nowhere.setString("x", "key"));
    // With nothing stored, the maker's value is returned even though it can't be saved.
    EXPECT_EQ(nowhere.stringForKey("key", [] { return std::string("made"); }), "made");
    EXPECT_FALSE(std::filesystem::exists(dir / "missing-folder"));

    const std::string path = dir.write("settings.json", R"({"key": "kept"})");
    Settings settings(path);
    EXPECT_FALSE(settings.setString("\xff", "key")); // not UTF-8 text
    // The rejected write left the earlier value in place.
    EXPECT_EQ(settings.stringForKey("key"), "kept");
}

TEST(Settings, ThreadsShareOneMadeValueAndLoseNoChange)
{
    test::TempDir dir;
    const std::string path = dir / "settings.json";
    std::vector<std::string> seen(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        // Each thread has its own Settings on the shared path, so any agreement between threads
        // has to come through the file.
        threads.emplace_back([&, i] {
            Settings settings(path);
            // Every thread asks for "GUID" with its own maker; only one maker's value may be
            // stored, and every thread must get that same value.
            seen[i] = settings.stringForKey("GUID", [i] { return "made by " + std::to_string(i); });
            for (int n = 0; n < 5; ++n)
                settings.setString(std::to_string(n), "thread " + std::to_string(i) + " key " + std::to_string(n));
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& value : seen)
        EXPECT_EQ(value, seen[0]);
    const auto stored = fileContents(path);
    EXPECT_EQ(stored["GUID"], seen[0]);
    // One GUID plus five distinct keys from each of eight threads gives 1 + 8 × 5 = 41 entries, so
    // no write overwrote another thread's.
    EXPECT_EQ(stored.size(), 1 + seen.size() * 5);
}

} // namespace
} // namespace plexa
