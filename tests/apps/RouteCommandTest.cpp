#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <sys/wait.h>

namespace plexa {
namespace {

using Output = test::CommandResult;

Output plexaTool(const std::string& args)
{
    return test::runCommand(std::string(PLEXA_TOOL_PATH) + " " + args + " 2>/dev/null");
}

std::vector<int> routeIds(const nlohmann::json& json)
{
    std::vector<int> ids;
    for (const auto& step : json["route"])
        ids.push_back(step["id"]);
    return ids;
}

const std::string kExample = std::string(PLEXA_EXAMPLES_DIR) + "/small-store";

TEST(PlexaRoute, BetweenTwoPointsAndThroughASet)
{
    struct Case {
        std::string args;
        int exitCode;
        std::vector<int> route;
    };
    const Case cases[] = {
        {"--from 1 --to 105", 0, {1, 2, 5, 105}},
        {"--from 4 --to 4", 0, {4}},
        {"--from 1 --to 110", 1, {}}, // a section entrance is not on the walkway
        // The greedy walk visits the nearest point first, and the end point is one of
        // them: 1 before 102. (3 → 6 → 2 ties with 3 → 2; the search settles on the former.)
        {"--points 102 --start 4 --end 1", 0, {4, 3, 6, 2, 1, 2, 5, 105, 102, 105, 5, 2, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Output run = plexaTool("route " + kExample + " " + c.args + " --json");
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(routeIds(nlohmann::json::parse(run.out)), c.route);
    }
    // Floor 1 is 2048 × 1536, so x distances count 4/3: 0.4 + |(-1/3, 0.3)| + 100 for the stairs.
    const auto json = nlohmann::json::parse(plexaTool("route " + kExample + " --from 1 --to 105 --json").out);
    EXPECT_NEAR(json["length"].get<double>(), 0.4 + std::hypot(1.0 / 3, 0.3) + 100, 1e-5);
    EXPECT_EQ(nlohmann::json::parse(plexaTool("route " + kExample + " --from 4 --to 4 --json").out)["length"], 0.0);

    const Output text = plexaTool("route " + kExample + " --from 1 --to 105");
    EXPECT_NE(text.out.find("take the stairs to floor 2"), std::string::npos) << text.out;
}

TEST(PlexaRoute, RefusesUnknownIdsAndBadArguments)
{
    const std::pair<std::string, int> cases[] = {
        {"route " + kExample + " --from 1 --to 999", 2},
        {"route " + kExample + " --points 1,999", 2},
        {"route " + kExample + " --from 1", 64},
        {"route " + kExample + " --from 1 --to 2 --points 3", 64},
        {"route " + kExample + " --points 1,,2", 64},
        {"route " + kExample + " --from x --to 2", 64},
        {"shop " + kExample, 64},
        {"shop " + kExample + " --list /nonexistent.json", 2},
        {"route /nonexistent --from 1 --to 2", 2},
    };
    for (const auto& [args, exitCode] : cases)
        EXPECT_EQ(plexaTool(args).exitCode, exitCode) << args;
}

TEST(PlexaShop, CollectsAListInAGeneratedStore)
{
    test::TempDir dir;
    const std::string store = dir / "store";
    ASSERT_EQ(plexaTool("make-sample " + store + " --floors 2 --size 1600x1200").exitCode, 0);
    std::ifstream catalogue(store + "/products.json");
    auto products = nlohmann::json::parse(catalogue)["products"];
    // Every seventh product: a list spread over the store.
    nlohmann::json list = {{"products", nlohmann::json::array()}};
    std::set<int> wanted;
    for (size_t i = 0; i < products.size(); i += 7) {
        list["products"].push_back(products[i]);
        for (const auto& section : products[i]["sections"])
            wanted.insert(section["location"].get<int>());
    }
    dir.write("list.json", list.dump());
    dir.write("broken.json", "{\"products\": [{\"name\": \"no id\"}]}");

    const Output run = plexaTool("shop " + store + " --list " + (dir / "list.json") + " --json");
    ASSERT_EQ(run.exitCode, 0);
    const auto json = nlohmann::json::parse(run.out);
    const auto dump = nlohmann::json::parse(plexaTool("dump " + store).out);
    const int entrance = dump["floors"][0]["entrance"];
    const int exit = dump["floors"][0]["exit"];
    EXPECT_EQ(routeIds(json).front(), entrance);
    EXPECT_EQ(routeIds(json).back(), exit);
    ASSERT_FALSE(json["sublocations"].empty());
    for (const auto& section : json["sublocations"])
        EXPECT_TRUE(wanted.count(section.get<int>())) << section;
    EXPECT_GT(json["length"].get<double>(), 0.0);

    EXPECT_EQ(plexaTool("shop " + store + " --list " + (dir / "broken.json")).exitCode, 2);
}

} // namespace
} // namespace plexa
