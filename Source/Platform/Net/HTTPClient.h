#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Asynchronous HTTP(S) loading on libcurl.
//
// One worker thread drives every transfer; the caller never waits. Each request ends in
// exactly one call of its handler, on the main loop (MainLoop::main()), with the answer
// or the reason there is none.

namespace plexa {

struct HTTPTransfer;

using HTTPHeaders = std::vector<std::pair<std::string, std::string>>;

struct URLRequest {
    std::string url;
    std::string method = "GET"; // with any other method the body is sent
    std::string body;
    HTTPHeaders headers;
    double timeoutInterval = 60; // seconds for the whole exchange
    size_t maximumBodySize = size_t(64) << 20; // a longer answer ends in responseTooLarge
};

struct URLResponse {
    std::string url; // after redirects
    long statusCode = 0;
    HTTPHeaders headers; // of the last answer, in the order received
};

struct URLError {
    enum class Code {
        invalidRequest,  // the URL or the body cannot be formed; nothing was sent
        cannotConnect,   // no server answered at that address
        timedOut,
        secureConnectionFailed, // TLS failed, the certificate included
        httpStatus,      // the server answered with a status of 400 or more
        responseTooLarge,
        networkFailure,  // anything else on the way
    };
    Code code = Code::networkFailure;
    std::string message;
};

class HTTPClient {
public:
    // The response (when a server answered), the body as received and the error (none
    // when the server answered below 400).
    using CompletionHandler = std::function<void(
        const std::optional<URLResponse>& response, const std::string& body, const std::optional<URLError>& error)>;

    // The process's client, made on first use.
    static HTTPClient& shared();

    // True for an absolute http or https URL with a host, made of the characters URLs
    // allow (percent escapes included, each with two hexadecimal digits).
    static bool isValidURL(const std::string& url);

    HTTPClient();
    ~HTTPClient();
    HTTPClient(const HTTPClient&) = delete;
    HTTPClient& operator=(const HTTPClient&) = delete;

    // Starts the request and returns at once. Thread-safe.
    void send(URLRequest request, CompletionHandler handler);

private:
    void run();

    std::mutex mutex_;
    std::deque<std::unique_ptr<HTTPTransfer>> waiting_;
    bool stopping_ = false;
    void* multi_ = nullptr; // CURLM
    std::thread worker_;
};

} // namespace plexa
