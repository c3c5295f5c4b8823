/*
 * Tests the request command, which calls a web service. Each run gets the test's own settings
 * folder through PLEXA_CONFIG_DIR and an emptied PLEXA_SERVICE_URL, so a stored installation id is
 * shared only within one test. --dry-run prints the request without sending it. A
 * test::ServiceServer echoes what it received as JSON, and the tests parse that back to check the
 * path, query, method, body and authentication.
 */
#include "Services/ServiceServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace plexa {
namespace {

class PlexaRequest : public ::testing::Test {
protected:
    // Runs `plexa request ARGS` with this test's settings folder; standard error is dropped.
    test::CommandResult request(const std::string& args, const std::string& environment = "") const
    {
        // The empty PLEXA_SERVICE_URL comes first, so a later assignment of the same variable
        // passed in `environment` replaces it.
        return test::runCommand("PLEXA_CONFIG_DIR=" + config.path().string() + " PLEXA_SERVICE_URL= " + environment
            + " " + PLEXA_TOOL_PATH + " request " + args + " 2>/dev/null");
    }

    test::TempDir config;
};

TEST_F(PlexaRequest, TheDeviceTokenSurvivesARestartOfTheProcess)
{
    std::string tokens[2];
    for (std::string& token : tokens) {
        const auto run = request("stores lat=1 --dry-run");
        ASSERT_EQ(run.exitCode, 0);
        const size_t at = run.out.find("device_token=");
        ASSERT_NE(at, std::string::npos) << run.out;
        // 13 is the length of "device_token=", and 40 is the length of a hex SHA-1 digest.
        token = run.out.substr(at + 13, 40);
    }
    EXPECT_EQ(tokens[0], tokens[1]);
    std::ifstream settings(config / "settings.json");
    const std::string id = nlohmann::json::parse(settings).value("GUID", "");
    // The token must be the SHA-1 of the GUID saved in settings.json. printf %s hashes it without
    // a trailing newline.
    const auto sha1 = test::runCommand("printf %s " + id + " | openssl dgst -sha1 -r");
    EXPECT_EQ(sha1.out.substr(0, 40), tokens[0]);
}

TEST_F(PlexaRequest, SaysWhenTheInstallationIdCannotBeKept)
{
    // The settings folder cannot be created under /proc, so the id is not saved. The run still
    // exits 0 and prints a token, with the warning in the merged output.
    const auto run = test::runCommand(std::string("PLEXA_CONFIG_DIR=/proc/nonexistent PLEXA_SERVICE_URL= ")
        + PLEXA_TOOL_PATH + " request stores --dry-run 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("the installation id could not be kept"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("device_token="), std::string::npos) << run.out;
}

TEST_F(PlexaRequest, SendsToTheServerAndPrintsTheStatusAndTheBody)
{
    test::ServiceServer server;
    ASSERT_GT(server.port(), 0);
    const std::string url = " --url " + server.url();

    const auto get = request("stores lat=59.3 \"name=a b\"" + url);
    ASSERT_EQ(get.exitCode, 0);
    ASSERT_EQ(get.out.rfind("HTTP 200\n", 0), 0u) << get.out;
    // 9 skips "HTTP 200" and its newline, leaving the echoed JSON.
    const auto getEcho = nlohmann::json::parse(get.out.substr(9));
    EXPECT_EQ(getEcho["path"], "/webservices3/stores.php");
    // Arguments keep their order, the space in "a b" is sent as %20, and partner_id and auth
    // follow them.
    EXPECT_NE(getEcho["query"].get<std::string>().find("&lat=59.3&name=a%20b&partner_id=16&auth="), std::string::npos);

    // The environment's URL serves when --url is not given.
    const auto post = request("lists items=milk --post", "PLEXA_SERVICE_URL=" + server.url());
    ASSERT_EQ(post.exitCode, 0);
    const auto postEcho = nlohmann::json::parse(post.out.substr(9));
    EXPECT_EQ(postEcho["method"], "POST");
    EXPECT_EQ(nlohmann::json::parse(postEcho["body"].get<std::string>())["items"], "milk");
    EXPECT_EQ(postEcho["authentication"].get<std::string>().size(), 32u);

    const auto failed = request("status/503/x" + url);
    EXPECT_EQ(failed.exitCode, 1);
    // A 503 answer gives exit 1 but still prints the status line and the body.
    EXPECT_EQ(failed.out, "HTTP 503\nstatus 503");
}

TEST_F(PlexaRequest, ExplainsWhatItCannotDo)
{
    // 64 for malformed arguments, 2 for a bad service name or URL, and 69 when the server at the
    // given URL cannot be reached. Every failure leaves standard output empty.
    const std::pair<const char*, int> cases[] = {
        {"", 64},
        {"stores lat", 64},
        {"stores =1", 64},
        {"stores --timeout -1", 64},
        {"stores --url", 64},
        {"stores --verbose", 64},
        {"\"store list\" --dry-run", 2},
        {"stores --url not-a-url --dry-run", 2},
        {"stores --url http://127.0.0.1:1/webservices3/", 69},
    };
    for (const auto& [args, exitCode] : cases) {
        const auto run = request(args);
        EXPECT_EQ(run.exitCode, exitCode) << args;
        EXPECT_EQ(run.out, "") << args;
    }
}

} // namespace
} // namespace plexa
