/*
 * Checks which URL strings HTTPClient accepts, and that a body longer than maximumBodySize ends
 * the request with responseTooLarge, no body and no response, against a local ServiceServer.
 */
#include "Platform/Net/HTTPClient.h"

#include "Services/ServiceServer.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

TEST(HTTPClient, AcceptsOnlyWellFormedWebURLs)
{
    // Only http and https pass, in any letter case; spaces, raw non-ASCII bytes, control
    // characters, braces and malformed percent escapes are refused.
    const std::pair<const char*, bool> cases[] = {
        {"http://example.com/a/b.php?x=1&y=%2F", true},
        {"https://127.0.0.1:8443/webservices3/stores.php?auth=0f", true},
        {"HTTPS://example.com/", true},
        {"", false},
        {"example.com/stores.php", false},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"http://", false},
        {"http://example.com/a b", false},
        {"http://example.com/caf\xc3\xa9", false},
        {"http://example.com/%zz", false},
        {"http://example.com/%2", false},
        {"http://example.com/\x01", false},
        {"http://example.com/{x}", false},
    };
    for (const auto& [url, valid] : cases)
        EXPECT_EQ(HTTPClient::isValidURL(url), valid) << url;
}

TEST(HTTPClient, AnAnswerLongerThanTheLimitEndsWithAnErrorAndNoBody)
{
    test::ServiceServer server;
    ASSERT_GT(server.port(), 0);
    struct Outcome {
        int calls = 0;
        std::optional<URLResponse> response;
        std::string body;
        std::optional<URLError> error;
    };
    Outcome within, beyond;
    // Both requests fetch the same 10000 bytes; a limit equal to the body passes, one byte less
    // fails, so the limit is inclusive.
    for (auto [outcome, limit] : {std::pair {&within, size_t(10000)}, std::pair {&beyond, size_t(9999)}}) {
        URLRequest request;
        request.url = server.url() + "bytes/10000/x";
        request.maximumBodySize = limit;
        // The handler records into its own Outcome, and the call count shows it ran.
        HTTPClient::shared().send(request, [outcome](const auto& response, const std::string& body, const auto& error) {
            ++outcome->calls;
            outcome->response = response;
            outcome->body = body;
            outcome->error = error;
        });
    }
    // Handlers are delivered through the main loop, so it is run until both have been called; the
    // test stops here if that never happens.
    ASSERT_TRUE(test::runMainLoopUntil([&] { return within.calls && beyond.calls; }));
    EXPECT_FALSE(within.error);
    EXPECT_EQ(within.body, std::string(10000, 'x'));
    ASSERT_TRUE(within.response);
    const auto& headers = within.response->headers;
    EXPECT_NE(std::find(headers.begin(), headers.end(), std::pair<std::string, std::string> {"Content-Length", "10000"}),
        headers.end());

    ASSERT_TRUE(beyond.error);
    EXPECT_EQ(beyond.error->code, URLError::Code::responseTooLarge);
    EXPECT_EQ(beyond.body, "");
    EXPECT_FALSE(beyond.response);
}

} // namespace
} // namespace plexa
