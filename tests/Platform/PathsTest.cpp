/*
 * Tests how Paths picks the user's caches and config folders from the environment and creates
 * them. Each case sets its variables through test::ScopedEnvironment and works inside a
 * test::TempDir, so cases don't leak into one another. The order checked is the PLEXA_ variable
 * first, then an absolute XDG variable with "plexa" appended, then HOME with a fixed subfolder.
 * With all three unset, the home folder comes from the user database. The folder must exist after
 * each call, even if it was removed in between or many threads make it at once.
 */
#include "Platform/Foundation/Paths.h"

#include "TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <pwd.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace plexa {
namespace {

namespace fs = std::filesystem;

TEST(PathsUserDirectories, ChooseFromTheEnvironmentAndMakeTheFolder)
{
    // The settings folder follows the caches folder's rules with its own variables.
    struct Kind {
        // For each kind: the variable that names the folder outright, the XDG base variable, the
        // suffix added to the home folder, and the function under test.
        const char* plexaVariable;
        const char* xdgVariable;
        const char* homeFolder;
        std::string (*directory)();
    };
    const Kind kinds[] = {
        {"PLEXA_CACHE_DIR", "XDG_CACHE_HOME", "/.cache/plexa", Paths::userCachesDirectory},
        {"PLEXA_CONFIG_DIR", "XDG_CONFIG_HOME", "/.config/plexa", Paths::userConfigDirectory},
    };
    struct Case {
        const char* name;
        const char* plexa; // null: unset; "@" stands for the test's temporary folder
        const char* xdg;
        const char* home;
        // Uses the same notation as the inputs, and a trailing "~" stands for the home folder plus
        // the kind's suffix.
        const char* expected;
    };
    const Case cases[] = {
        {"PLEXA_..._DIR first", "@/own", "@/xdg", "@/home", "@/own"},
        {"missing parents are made, trailing slashes dropped", "@/own/a/b//", "@/xdg", "@/home", "@/own/a/b"},
        {"an empty PLEXA_..._DIR counts as unset", "", "@/xdg", "@/home", "@/xdg/plexa"},
        {"XDG_..._HOME next", nullptr, "@/xdg", "@/home", "@/xdg/plexa"},
        {"a relative XDG_..._HOME is ignored", nullptr, "relative/cache", "@/home", "@/home~"},
        {"HOME last", nullptr, "", "@/home", "@/home~"},
    };
    for (const Kind& kind : kinds) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.plexaVariable) + ": " + c.name);
            test::TempDir dir;
            // Turns a case's notation into a real value: null stays unset, a leading "@" becomes
            // the temporary folder's path, and a trailing "~" becomes the kind's suffix. For
            // caches, "@/home~" becomes "<tmp>/home/.cache/plexa".
            const auto expand = [&](const char* value) -> std::optional<std::string> {
                if (!value)
                    return std::nullopt;
                std::string text = value;
                if (text.rfind('@', 0) == 0)
                    text.replace(0, 1, dir.path().string());
                if (!text.empty() && text.back() == '~')
                    text.replace(text.size() - 1, 1, kind.homeFolder);
                return text;
            };
            const auto plexa = expand(c.plexa);
            const auto xdg = expand(c.xdg);
            const auto home = expand(c.home);
            // Puts back every variable it set once the case ends, so each case starts from only
            // the values set here.
            test::ScopedEnvironment environment;
            // A null value unsets the variable, which the "unset" cases rely on.
            environment.set(kind.plexaVariable, plexa ? plexa->c_str() : nullptr);
            environment.set(kind.xdgVariable, xdg ? xdg->c_str() : nullptr);
            environment.set("HOME", home ? home->c_str() : nullptr);

            const std::string folder = kind.directory();
            EXPECT_EQ(folder, *expand(c.expected));
            // The folder must exist afterwards, including the missing parents in the "@/own/a/b//"
            // case.
            EXPECT_TRUE(fs::is_directory(folder));
        }
    }
}

TEST(PathsUserCachesDirectory, WithoutHomeTheUserDatabaseGivesTheHomeFolder)
{
    // The home folder of the current user, taken from the user database, which Paths must fall
    // back to once all three variables are unset.
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string expected = std::string(user->pw_dir) + "/.cache/plexa";
    test::ScopedEnvironment environment;
    environment.set("PLEXA_CACHE_DIR", nullptr);
    environment.set("XDG_CACHE_HOME", nullptr);
    environment.set("HOME", nullptr);

    EXPECT_EQ(Paths::userCachesDirectory(), expected);
}

TEST(PathsUserCachesDirectory, FollowsTheEnvironmentAndRemakesARemovedFolder)
{
    test::TempDir dir;
    test::ScopedEnvironment environment;
    environment.set("PLEXA_CACHE_DIR", (dir / "first").c_str());
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "first");
    // Removing the folder between calls checks that each call makes the folder again rather than
    // remembering it was made once.
    fs::remove_all(dir / "first");
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "first");
    EXPECT_TRUE(fs::is_directory(dir / "first"));

    // Changing the variable mid-test shows that the choice is read again on every call.
    environment.set("PLEXA_CACHE_DIR", (dir / "second").c_str());
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "second");
    EXPECT_TRUE(fs::is_directory(dir / "second"));
}

TEST(PathsUserCachesDirectory, ManyThreadsMakeTheSameFolder)
{
    test::TempDir dir;
    test::ScopedEnvironment environment;
    // Four missing levels give the threads many parent folders to create at the same time.
    const std::string expected = dir / "a/b/c/d";
    environment.set("PLEXA_CACHE_DIR", expected.c_str());

    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
    // Each thread writes only its own result slot, so the vector itself is never shared for
    // writing.
    for (std::string& result : results) {
        threads.emplace_back([&result] {
            for (int i = 0; i < 20; ++i)
                result = Paths::userCachesDirectory();
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    for (const std::string& result : results)
        EXPECT_EQ(result, expected);
    EXPECT_TRUE(fs::is_directory(expected));
}

} // namespace
} // namespace plexa
