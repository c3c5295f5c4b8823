/*
 * Tests Request, which builds signed calls to the web service and sends them, with completion
 * handlers that run on the main loop. Every request carries a device token and a partner id. The
 * device token is the SHA-1 of an installation id kept in settings.json under PLEXA_CONFIG_DIR. A
 * GET signs the service name and its sorted arguments plus a fixed suffix, and puts the MD5 in an
 * auth argument. A POST signs its compact JSON body plus the same suffix. Expected digests and
 * escapes come from Python run on the same texts. Sending is checked against a loopback
 * ServiceServer for success, HTTP errors, timeouts, refused connections, held replies and an
 * untrusted certificate.
 */
#include "Services/Request.h"

#include "Platform/Foundation/MainLoop.h"
#include "Services/ServiceServer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

namespace plexa {
namespace {

// What Python makes of each text: its "md5" or "sha1" digest in hexadecimal, or its
// "quote" (percent escapes for everything but letters, digits and - _ . ! ~ * ' ( )).
std::vector<std::string> python(const std::string& function, const std::vector<std::string>& texts)
{
    // The texts reach the script through a JSON file and it prints one result per line, so the
    // texts never pass through shell quoting.
    test::TempDir dir;
    const std::string script = dir.write("reference.py",
        "import hashlib, json, sys, urllib.parse\n"
        "for text in json.load(open(sys.argv[2])):\n"
        "    data = text.encode()\n"
        "    if sys.argv[1] == 'quote':\n"
        "        print(urllib.parse.quote(data, safe=\"!~*'()\"))\n"
        "    else:\n"
        "        print(hashlib.new(sys.argv[1], data).hexdigest())\n");
    const auto run = test::runCommand(
        "python3 " + script + " " + function + " " + dir.write("input.json", nlohmann::json(texts).dump()));
    EXPECT_EQ(run.exitCode, 0);
    std::vector<std::string> results;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        results.push_back(line);
    // Padding or trimming to one result per text keeps callers' indexing in range even if Python
    // failed; the EXPECT_EQ above has already reported that failure.
    results.resize(texts.size());
    return results;
}

std::string python(const std::string& function, const std::string& text)
{
    return python(function, std::vector {text})[0];
}

std::string storedInstallationId(const test::TempDir& config)
{
    std::ifstream in(config / "settings.json");
    // Reads the id stored under Request::kInstallationIdKey, or "" when the file has no such key.
    return nlohmann::json::parse(in, nullptr, false).value(Request::kInstallationIdKey, "");
}

// Records what a completion handler received and how many times it ran. This lets tests check that
// each request completes exactly once and on the test's own thread.
struct Outcome {
    int calls = 0;
    std::optional<URLResponse> response;
    std::string body;
    std::optional<URLError> error;
    bool onMainThread = false;

    Request::CompletionHandler handler()
    {
        // The thread is captured when the handler is made, on the test's thread, and compared with
        // the thread that later runs the handler.
        const auto mainThread = std::this_thread::get_id();
        // The handler holds a pointer to this Outcome, so the Outcome must stay alive and at the
        // same address until its request completes.
        return [this, mainThread](const auto& response, const std::string& body, const auto& error) {
            ++calls;
            this->response = response;
            this->body = body;
            this->error = error;
            onMainThread = std::this_thread::get_id() == mainThread;
        };
    }
    // Parsing without exceptions turns a body that is not JSON into a discarded value instead of
    // throwing.
    nlohmann::json echo() const { return nlohmann::json::parse(body, nullptr, false); }
};

// A port on loopback where nothing listens.
int closedPort()
{
    // Binding to port 0 lets the system pick a free loopback port, and getsockname reads back
    // which one. Closing the socket then leaves nothing listening there, so connecting to that
    // port is refused.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

class RequestTest : public ::testing::Test {
protected:
    // Each test gets its own settings folder, no service URL from the environment and no host-set
    // base URL, so the built-in base URL applies until a test sets one.
    void SetUp() override
    {
        environment.set("PLEXA_CONFIG_DIR", config.path().c_str());
        environment.set("PLEXA_SERVICE_URL", nullptr);
        Request::setBaseURL(std::nullopt);
    }
    // The base URL is process-wide state, so it is cleared again to keep it from leaking into
    // later tests.
    void TearDown() override { Request::setBaseURL(std::nullopt); }

    test::TempDir config;
    test::ScopedEnvironment environment;
};

TEST_F(RequestTest, TheInstallationIdIsMadeOnceAndGivesTheDeviceToken)
{
    // A settings file that already holds another key checks that storing the id keeps the other
    // settings.
    config.write("settings.json", R"({"theme": "dark"})");
    const Request first("stores");
    // Constructing a request is enough to create the id and store it.
    const std::string id = storedInstallationId(config);
    // The id has the uppercase version 4 UUID form: a 4 opens the third group, and the fourth
    // group starts with 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(id, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << id;
    // The device token is the hexadecimal SHA-1 of the id text, as Python computes it. A new
    // request's only arguments are the device token and partner_id "16".
    EXPECT_EQ(first.arguments().at("device_token"), python("sha1", id));
    EXPECT_EQ(first.arguments().at("partner_id"), "16");
    EXPECT_EQ(first.arguments().size(), 2u);
    // A request built without a service name gets the same default arguments.
    EXPECT_EQ(Request().arguments(), first.arguments());
    EXPECT_EQ(storedInstallationId(config), id);
    std::ifstream in(config / "settings.json");
    EXPECT_EQ(nlohmann::json::parse(in).value("theme", ""), "dark"); // the other settings stay

    // Another installation (settings folder) has another id.
    test::TempDir other;
    environment.set("PLEXA_CONFIG_DIR", other.path().c_str());
    // The token follows the current settings folder, so switching folders gives a different id and
    // therefore a different token.
    EXPECT_NE(Request::deviceToken(), first.arguments().at("device_token"));
}

TEST_F(RequestTest, AnInstallationIdThatCannotBeStoredLastsThroughTheProcess)
{
    // A configuration folder nobody can make, not even root.
    environment.set("PLEXA_CONFIG_DIR", "/proc/nonexistent");
    // Even with nowhere to store it, an id is made and kept in memory, so later calls and new
    // requests give the same token.
    const std::string first = Request::deviceToken();
    EXPECT_FALSE(Request::installationIdIsStored());
    EXPECT_EQ(Request::deviceToken(), first);
    EXPECT_EQ(Request("stores").arguments().at("device_token"), first);

    // Once the settings can take it, that same id is stored and kept.
    environment.set("PLEXA_CONFIG_DIR", config.path().c_str());
    // Once the folder becomes writable, the in-memory id is the one stored; no new id is made, and
    // installationIdIsStored turns true.
    EXPECT_EQ(Request::deviceToken(), first);
    EXPECT_TRUE(Request::installationIdIsStored());
    EXPECT_EQ(python("sha1", storedInstallationId(config)), first);
}

TEST_F(RequestTest, GetSignsTheArgumentsInCaseInsensitiveOrderAndEscapesOnlyTheQuery)
{
    using Pairs = std::vector<std::pair<std::string, std::optional<std::string>>>;
    struct Case {
        const char* name;
        Pairs set;         // setValue calls, in order
        Pairs expected;    // the arguments in signing order ("T" stands for the device token)
    };
    // Signing order compares keys without regard to case, so b, A, c become A, b, c, and
    // device_token and partner_id fall into place among them. Keys that are equal apart from case
    // fall back to byte order, where uppercase sorts first, so KEY comes before key. "key" is a
    // prefix of "key_2", so it comes before Key_2. A value of nullopt removes a key, and setting
    // partner_id replaces the default.
    const Case cases[] = {
        {"keys b, A, c", {{"b", "2"}, {"A", "1"}, {"c", "3"}},
            {{"A", "1"}, {"b", "2"}, {"c", "3"}, {"device_token", "T"}, {"partner_id", "16"}}},
        {"reserved characters and spaces", {{"lat", "a b&c/d"}, {"q", ";/?:@&=+$, #%"}},
            {{"device_token", "T"}, {"lat", "a b&c/d"}, {"partner_id", "16"}, {"q", ";/?:@&=+$, #%"}}},
        {"text beyond ASCII and the marks kept as they are", {{"name", "Café -_.!~*'() ü"}},
            {{"device_token", "T"}, {"name", "Café -_.!~*'() ü"}, {"partner_id", "16"}}},
        {"partner_id replaced, device_token removed", {{"partner_id", "99"}, {"device_token", std::nullopt}},
            {{"partner_id", "99"}}},
        {"keys equal but for case keep byte order", {{"key", "lower"}, {"KEY", "upper"}, {"Key_2", "x"}},
            {{"device_token", "T"}, {"KEY", "upper"}, {"key", "lower"}, {"Key_2", "x"}, {"partner_id", "16"}}},
    };
    Request::setBaseURL("https://example.com/webservices3"); // the missing slash is added
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Request request("stores");
        for (const auto& [key, value] : c.set)
            request.setValue(value, key);
        std::vector<std::string> values;
        for (const auto& [key, value] : c.expected)
            values.push_back(value == "T" ? Request::deviceToken() : *value);
        const auto quoted = python("quote", values);
        std::string plain;
        std::string query;
        // The signed text uses the raw values, while the URL uses the Python-quoted ones. Every
        // pair ends with "&" in both, so the URL's "auth=" follows the last pair's "&" directly.
        for (size_t i = 0; i < values.size(); ++i) {
            plain += c.expected[i].first + "=" + values[i] + "&";
            query += c.expected[i].first + "=" + quoted[i] + "&";
        }
        const auto signedGet = request.signedGet();
        EXPECT_TRUE(signedGet.valid);
        // The signed text is the service name, then "?", then the unescaped pairs, then the fixed
        // suffix.
        EXPECT_EQ(signedGet.signedText, "stores?" + plain + "Zirovo#");
        EXPECT_EQ(signedGet.signature, python("md5", signedGet.signedText));
        // The service becomes "stores.php" under the base URL, and the signature is appended as
        // the last query argument.
        EXPECT_EQ(signedGet.url, "https://example.com/webservices3/stores.php?" + query + "auth=" + signedGet.signature);
    }
}

TEST_F(RequestTest, PostSignsTheCompactJsonBody)
{
    Request request("lists");
    request.setValue("milk \"2%\"/bread", "items");
    request.setValue("Zoë", "name");
    // With no override set, the built-in base URL is used and the URL carries no query. The body
    // is compact JSON with its keys sorted. Quotes are escaped, while "/" and non-ASCII text are
    // left as they are.
    const auto signedPost = request.signedPost();
    EXPECT_TRUE(signedPost.valid);
    EXPECT_EQ(signedPost.url, "https://services.plexa.example/webservices3/lists.php");
    EXPECT_EQ(signedPost.body, "{\"device_token\":\"" + Request::deviceToken()
            + "\",\"items\":\"milk \\\"2%\\\"/bread\",\"name\":\"Zoë\",\"partner_id\":\"16\"}");
    // The POST signature is the MD5 of the body followed by the same suffix that GET signing uses.
    EXPECT_EQ(signedPost.signature, python("md5", signedPost.body + "Zirovo#"));
    EXPECT_EQ(md5(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(RequestTest, TheBaseURLIsTheHostsThenTheEnvironmentsThenTheBuiltInOne)
{
    // A base URL set by the host wins over PLEXA_SERVICE_URL, which in turn wins over the built-in
    // URL. An empty environment value counts as unset.
    EXPECT_EQ(Request::baseURL(), "https://services.plexa.example/webservices3/");
    environment.set("PLEXA_SERVICE_URL", "http://127.0.0.1:9/webservices3/");
    EXPECT_EQ(Request::baseURL(), "http://127.0.0.1:9/webservices3/");
    Request::setBaseURL("https://staging.example/webservices3/");
    EXPECT_EQ(Request::baseURL(), "https://staging.example/webservices3/");
    Request::setBaseURL(std::nullopt);
    EXPECT_EQ(Request::baseURL(), "http://127.0.0.1:9/webservices3/");
    environment.set("PLEXA_SERVICE_URL", "");
    EXPECT_EQ(Request::baseURL(), "https://services.plexa.example/webservices3/");
}

TEST_F(RequestTest, ARequestThatCannotBeFormedFailsThroughItsHandlerOnce)
{
    struct Case {
        const char* name;
        const char* service;
        const char* key;
        std::string value;
        bool post;
        const char* base;
    };
    // Each case breaks one part of a request: a space in the service or a key, a value that is not
    // valid UTF-8, a base URL that does not parse, or one with the file scheme. Forming the
    // request must fail (valid is false), and sending it must still report through the handler.
    const Case cases[] = {
        {"a space in the service", "store list", "a", "1", false, nullptr},
        {"a space in a key", "stores", "a b", "1", false, nullptr},
        {"a value that is not UTF-8", "stores", "a", "\xff\xfe", false, nullptr},
        {"a body value that is not UTF-8", "stores", "a", "\xc3", true, nullptr},
        {"a base URL that is not a URL", "stores", "a", "1", true, "no url here"},
        {"a base URL of another scheme", "stores", "a", "1", false, "file:///etc/"},
    };
    // The outcomes are sized before any handler is made, so the pointers the handlers keep into
    // the vector stay valid.
    std::vector<Outcome> outcomes(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case sets its own base URL; nullopt restores the built-in one.
        Request::setBaseURL(c.base ? std::optional<std::string>(c.base) : std::nullopt);
        Request request(c.service);
        request.setValue(c.value, c.key);
        EXPECT_FALSE(c.post ? request.signedPost().valid : request.signedGet().valid) << c.name;
        if (c.post)
            request.sendWithPostMethodAndCompletionHandler(outcomes[i].handler());
        else
            request.sendWithGetMethodAndCompletionHandler(outcomes[i].handler());
    }
    // Failures arrive through the main loop, not inside the send call. The test waits until every
    // handler has run, then runs the loop until idle, so any second call would be seen before the
    // counts are checked.
    ASSERT_TRUE(test::runMainLoopUntil([&] {
        return std::all_of(outcomes.begin(), outcomes.end(), [](const Outcome& o) { return o.calls > 0; });
    }));
    MainLoop::main().runUntilIdle();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(outcomes[i].calls, 1);
        EXPECT_TRUE(outcomes[i].onMainThread);
        ASSERT_TRUE(outcomes[i].error);
        EXPECT_EQ(outcomes[i].error->code, URLError::Code::invalidRequest);
        EXPECT_FALSE(outcomes[i].response);
    }
}

TEST_F(RequestTest, RequestsToALoopbackServerCompleteOnceEachOnTheMainLoop)
{
    // From the checks below, the server echoes each request's method, path, query, body and
    // authentication as JSON. It answers status/N paths with that status and holds hold/ requests;
    // only the patient hold is answered once release/now arrives.
    test::ServiceServer server;
    ASSERT_GT(server.port(), 0);
    Request::setBaseURL(server.url());
    // The Request is taken by value and destroyed when send returns, so completion must not depend
    // on the caller keeping the request alive.
    const auto send = [](Request request, bool post, Outcome& outcome) {
        if (post)
            request.sendWithPostMethodAndCompletionHandler(outcome.handler());
        else
            request.sendWithGetMethodAndCompletionHandler(outcome.handler());
    };

    Outcome get, post, serverError, notFound, slow, held, refused;
    Request stores("stores");
    stores.setValue("59.3 N", "lat");
    send(stores, false, get);
    Request lists("lists");
    lists.setValue("milk & bread", "items");
    send(lists, true, post);
    send(Request("status/500/x"), false, serverError);
    send(Request("status/404/x"), true, notFound);
    Request slowRequest("hold/slow");
    // A 0.3-second timeout makes the slow hold fail with timedOut instead of waiting for the
    // server.
    slowRequest.setTimeoutInterval(0.3);
    send(slowRequest, false, slow);
    send(Request("hold/patient"), false, held); // answered only once released, below
    // Only the requests sent after this point go to the closed port. The earlier ones keep the
    // server's address, which shows the URL is fixed when a request is sent.
    Request::setBaseURL("http://127.0.0.1:" + std::to_string(closedPort()) + "/webservices3/");
    send(Request("stores"), false, refused);
    EXPECT_EQ(get.calls + post.calls + serverError.calls + slow.calls + refused.calls, 0); // nothing before the loop runs

    const std::vector<Outcome*> early = {&get, &post, &serverError, &notFound, &slow, &refused};
    ASSERT_TRUE(test::runMainLoopUntil([&] {
        return std::all_of(early.begin(), early.end(), [](const Outcome* o) { return o->calls > 0; });
    }));
    // The patient request is still waiting on its server: sending did not wait for it.
    EXPECT_EQ(held.calls, 0);
    // The base URL points back at the server so that the release request reaches it and lets the
    // held request finish.
    Request::setBaseURL(server.url());
    Outcome release;
    send(Request("release/now"), false, release);
    ASSERT_TRUE(test::runMainLoopUntil([&] { return held.calls > 0 && release.calls > 0; }));
    // Running until idle after the wait lets any duplicate completion show up before the calls are
    // counted.
    MainLoop::main().runUntilIdle();

    for (const Outcome* outcome : {&get, &post, &serverError, &notFound, &slow, &held, &refused, &release}) {
        EXPECT_EQ(outcome->calls, 1);
        EXPECT_TRUE(outcome->onMainThread);
    }
    const auto signedGet = stores.signedGet();
    EXPECT_FALSE(get.error);
    ASSERT_TRUE(get.response);
    EXPECT_EQ(get.response->statusCode, 200);
    EXPECT_EQ(get.echo()["method"], "GET");
    EXPECT_EQ(get.echo()["path"], "/webservices3/stores.php");
    // The query the server saw must equal the part of the signed URL after "?", so the escaping
    // reaches the wire unchanged. A GET sends no authentication value.
    EXPECT_EQ(get.echo()["query"], signedGet.url.substr(signedGet.url.find('?') + 1));
    EXPECT_TRUE(get.echo()["authentication"].is_null());

    EXPECT_FALSE(post.error);
    EXPECT_EQ(post.echo()["method"], "POST");
    EXPECT_EQ(post.echo()["path"], "/webservices3/lists.php");
    EXPECT_EQ(post.echo()["query"], "");
    EXPECT_EQ(post.echo()["body"], lists.signedPost().body);
    // A POST has an empty query and carries its signature as the authentication value.
    EXPECT_EQ(post.echo()["authentication"], lists.signedPost().signature);

    // An HTTP error status is reported as httpStatus, yet the response and its body still reach
    // the handler.
    for (const auto& [outcome, status] : {std::pair {&serverError, 500}, std::pair {&notFound, 404}}) {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, URLError::Code::httpStatus);
        ASSERT_TRUE(outcome->response);
        EXPECT_EQ(outcome->response->statusCode, status);
        EXPECT_EQ(outcome->body, "status " + std::to_string(status));
    }
    // A timeout or a refused connection reaches the handler with no response and an empty body.
    for (const auto& [outcome, code] :
        {std::pair {&slow, URLError::Code::timedOut}, std::pair {&refused, URLError::Code::cannotConnect}}) {
        ASSERT_TRUE(outcome->error);
        EXPECT_EQ(outcome->error->code, code) << outcome->error->message;
        EXPECT_FALSE(outcome->response);
        EXPECT_EQ(outcome->body, "");
    }
    EXPECT_FALSE(held.error);
    EXPECT_EQ(held.echo()["path"], "/webservices3/hold/patient.php");
}

TEST_F(RequestTest, AServerWithoutATrustedCertificateIsRefused)
{
    const auto made = test::runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout "
        + (config / "key.pem") + " -out " + (config / "cert.pem") + " 2>&1");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    test::ServiceServer server(config / "cert.pem", config / "key.pem");
    ASSERT_GT(server.port(), 0);
    Request::setBaseURL(server.url("https"));
    Outcome outcome;
    Request("stores").sendWithGetMethodAndCompletionHandler(outcome.handler());
    ASSERT_TRUE(test::runMainLoopUntil([&] { return outcome.calls > 0; }));
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::Code::secureConnectionFailed) << outcome.error->message;
    EXPECT_FALSE(outcome.response);
}

} // namespace
} // namespace plexa
