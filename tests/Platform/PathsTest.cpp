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

// Changes environment variables for one scope and puts them back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it)
            apply(it->first, it->second);
    }

    // A null `value` unsets the variable.
    void set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        apply(name, value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    static void apply(const std::string& name, const std::optional<std::string>& value)
    {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }

    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST(PathsUserCachesDirectory, ChoosesFromTheEnvironmentAndMakesTheFolder)
{
    struct Case {
        const char* name;
        const char* plexa; // null: unset; "@" stands for the test's temporary folder
        const char* xdg;
        const char* home;
        const char* expected;
    };
    const Case cases[] = {
        {"PLEXA_CACHE_DIR first", "@/own", "@/xdg", "@/home", "@/own"},
        {"missing parents are made, trailing slashes dropped", "@/own/a/b//", "@/xdg", "@/home", "@/own/a/b"},
        {"an empty PLEXA_CACHE_DIR counts as unset", "", "@/xdg", "@/home", "@/xdg/plexa"},
        {"XDG_CACHE_HOME next", nullptr, "@/xdg", "@/home", "@/xdg/plexa"},
        {"a relative XDG_CACHE_HOME is ignored", nullptr, "relative/cache", "@/home", "@/home/.cache/plexa"},
        {"HOME last", nullptr, "", "@/home", "@/home/.cache/plexa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const auto expand = [&](const char* value) -> std::optional<std::string> {
            if (!value)
                return std::nullopt;
            std::string text = value;
            if (text.rfind('@', 0) == 0)
                text.replace(0, 1, dir.path().string());
            return text;
        };
        const auto plexa = expand(c.plexa);
        const auto xdg = expand(c.xdg);
        const auto home = expand(c.home);
        ScopedEnvironment environment;
        environment.set("PLEXA_CACHE_DIR", plexa ? plexa->c_str() : nullptr);
        environment.set("XDG_CACHE_HOME", xdg ? xdg->c_str() : nullptr);
        environment.set("HOME", home ? home->c_str() : nullptr);

        const std::string caches = Paths::userCachesDirectory();
        EXPECT_EQ(caches, *expand(c.expected));
        EXPECT_TRUE(fs::is_directory(caches));
    }
}

TEST(PathsUserCachesDirectory, WithoutHomeTheUserDatabaseGivesTheHomeFolder)
{
    const passwd* user = getpwuid(getuid());
    ASSERT_NE(user, nullptr);
    const std::string expected = std::string(user->pw_dir) + "/.cache/plexa";
    ScopedEnvironment environment;
    environment.set("PLEXA_CACHE_DIR", nullptr);
    environment.set("XDG_CACHE_HOME", nullptr);
    environment.set("HOME", nullptr);

    EXPECT_EQ(Paths::userCachesDirectory(), expected);
}

TEST(PathsUserCachesDirectory, FollowsTheEnvironmentAndRemakesARemovedFolder)
{
    test::TempDir dir;
    ScopedEnvironment environment;
    environment.set("PLEXA_CACHE_DIR", (dir / "first").c_str());
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "first");
    fs::remove_all(dir / "first");
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "first");
    EXPECT_TRUE(fs::is_directory(dir / "first"));

    environment.set("PLEXA_CACHE_DIR", (dir / "second").c_str());
    EXPECT_EQ(Paths::userCachesDirectory(), dir / "second");
    EXPECT_TRUE(fs::is_directory(dir / "second"));
}

TEST(PathsUserCachesDirectory, ManyThreadsMakeTheSameFolder)
{
    test::TempDir dir;
    ScopedEnvironment environment;
    const std::string expected = dir / "a/b/c/d";
    environment.set("PLEXA_CACHE_DIR", expected.c_str());

    std::vector<std::string> results(8);
    std::vector<std::thread> threads;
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
