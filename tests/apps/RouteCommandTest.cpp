#include "TestSupport.h"

#include <array>
#include <cstdio>
#include <map>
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
        {"shop " + kExample + " --list /nonexistent.json --order shortest", 64},
        {"shop " + kExample + " --list /nonexistent.json --order", 64},
        {"route " + kExample + " --points 1,2 --order optimal", 64},
        {"route /nonexistent --from 1 --to 2", 2},
    };
    for (const auto& [args, exitCode] : cases)
        EXPECT_EQ(plexaTool(args).exitCode, exitCode) << args;
}

// Tea (section 4, floor 1) and then jam (section 5, up the stairs): the nearest first, and
// the list's order, fetch the tea, go up for the jam and down to the exit, along the aisle
// three times; the shortest walk goes up first and takes the tea on its one way along it.
TEST(PlexaShop, OrderChoosesHowTheWalkGoes)
{
    test::TempDir dir;
    const auto product = [](int id, int location) {
        return nlohmann::json {{"id", id}, {"name", "product"}, {"checked", false},
            {"sections", {{{"sublocation", 0}, {"location", location}, {"maplocation", 0}, {"title", ""}}}}};
    };
    const std::string list = dir.write("list.json", nlohmann::json {{"products", {product(1, 4), product(2, 5)}}}.dump());
    const std::vector<int> greedy {1, 2, 3, 6, 2, 5, 105, 102, 105, 5, 2, 3, 4};
    struct Case {
        std::string order;
        std::vector<int> route;
        std::vector<int> sections;
    };
    const Case cases[] = {
        {"", greedy, {4, 5}},
        {" --order greedy", greedy, {4, 5}},
        {" --order list", greedy, {4, 5}},
        {" --order optimal", {1, 2, 5, 105, 102, 105, 5, 2, 3, 4}, {5, 4}},
    };
    std::map<std::string, double> lengths;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        const Output run = plexaTool("shop " + kExample + " --list " + list + c.order + " --json");
        ASSERT_EQ(run.exitCode, 0);
        const auto json = nlohmann::json::parse(run.out);
        EXPECT_EQ(routeIds(json), c.route);
        EXPECT_EQ(json["sublocations"].get<std::vector<int>>(), c.sections);
        lengths[c.order] = json["length"].get<double>();
    }
    // The aisle (|(0.5 x 4/3, 0)| on a 2048 x 1536 floor) twice less.
    EXPECT_NEAR(lengths[""] - lengths[" --order optimal"], 4.0 / 3, 1e-4);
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
