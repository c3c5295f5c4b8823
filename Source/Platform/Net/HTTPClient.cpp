/*
 * Runs every HTTP transfer on one worker thread through a libcurl multi handle. send checks the
 * URL, queues a transfer under the mutex and wakes the worker. The worker takes the whole queue,
 * sets up an easy handle for each transfer and drives them all together. As each transfer ends,
 * finish turns its result into a response and error that are posted to the main loop. While a
 * transfer runs, curl callbacks fill its body and headers, and the body is capped at the request's
 * maximumBodySize.
 */
#include "Platform/Net/HTTPClient.h"

#include "Platform/Foundation/MainLoop.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

namespace plexa {

// One request on its way, owned by the worker once started.
struct HTTPTransfer {
    URLRequest request;
    HTTPClient::CompletionHandler handler;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    std::string body;
    HTTPHeaders responseHeaders;
    // Set by receiveBody when the body would pass maximumBodySize; it makes finish report
    // responseTooLarge instead of curl's own write error.
    bool tooLarge = false;
    // Filled by curl through CURLOPT_ERRORBUFFER; finish prefers it to curl_easy_strerror when it
    // is not empty.
    char errorText[CURL_ERROR_SIZE] = {};

    // run removes the handle from the multi handle before a transfer is destroyed, so cleanup here
    // never touches a handle still in use.
    ~HTTPTransfer()
    {
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }
};

namespace {

size_t receiveBody(char* data, size_t size, size_t count, void* context)
{
    auto& transfer = *static_cast<HTTPTransfer*>(context);
    const size_t n = size * count;
    // A subtraction rather than a sum, so it cannot overflow; the body never grows past the limit.
    // Example: limit 100, 90 stored, 20 arriving: 20 > 10, so the transfer stops. Returning less
    // than n makes curl abort it.
    if (n > transfer.request.maximumBodySize - transfer.body.size()) {
        transfer.tooLarge = true;
        return 0; // ends the transfer
    }
    transfer.body.append(data, n);
    return n;
}

std::string trimmed(std::string text)
{
    const auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), notSpace));
    text.erase(std::find_if(text.rbegin(), text.rend(), notSpace).base(), text.end());
    return text;
}

size_t receiveHeader(char* data, size_t size, size_t count, void* context)
{
    auto& headers = static_cast<HTTPTransfer*>(context)->responseHeaders;
    const size_t n = size * count;
    // Lines without a colon, such as the blank line ending a block, are skipped; trimmed strips
    // the CRLF and the spaces around name and value. At most 1000 headers are kept per answer.
    const std::string line(data, n);
    // Each answer (a redirect, a 100 Continue) starts with its status line; only the
    // last answer's headers are the response's.
    if (line.rfind("HTTP/", 0) == 0)
        headers.clear();
    else if (const size_t colon = line.find(':'); colon != std::string::npos && headers.size() < 1000)
        headers.emplace_back(trimmed(line.substr(0, colon)), trimmed(line.substr(colon + 1)));
    return n;
}

// Any result not listed is reported as networkFailure.
URLError::Code codeFor(CURLcode result)
{
    switch (result) {
    case CURLE_URL_MALFORMAT:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return URLError::Code::invalidRequest;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT:
        return URLError::Code::cannotConnect;
    case CURLE_OPERATION_TIMEDOUT:
        return URLError::Code::timedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return URLError::Code::secureConnectionFailed;
    default:
        return URLError::Code::networkFailure;
    }
}

// Everything is moved into the posted call, so the handler runs on the main loop and never on the
// worker.
void deliver(HTTPClient::CompletionHandler handler, std::optional<URLResponse> response, std::string body,
    std::optional<URLError> error)
{
    MainLoop::main().post([handler = std::move(handler), response = std::move(response), body = std::move(body),
                              error = std::move(error)] { handler(response, body, error); });
}

// The unreserved and reserved URL characters, plus '%', whose escapes isValidURL checks on its
// own.
bool isURLCharacter(unsigned char c)
{
    return std::isalnum(c) || std::strchr("-._~:/?#[]@!$&'()*+,;=%", c);
}

} // namespace

HTTPClient& HTTPClient::shared()
{
    // The main loop is made first so that it outlives the client, whose worker posts to it.
    MainLoop::main();
    static HTTPClient client;
    return client;
}

bool HTTPClient::isValidURL(const std::string& url)
{
    for (size_t i = 0; i < url.size(); ++i) {
        const auto c = static_cast<unsigned char>(url[i]);
        if (c == 0 || c >= 0x80 || !isURLCharacter(c))
            return false;
        // Both digits must be present: "a%2F" passes, while "a%2" and "a%zz" fail.
        if (c == '%' && !(i + 2 < url.size() && std::isxdigit(static_cast<unsigned char>(url[i + 1]))
                && std::isxdigit(static_cast<unsigned char>(url[i + 2]))))
            return false;
    }
    CURLU* parsed = curl_url();
    bool valid = false;
    if (parsed && curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char* scheme = nullptr;
        char* host = nullptr;
        valid = curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK
            && (std::strcmp(scheme, "http") == 0 || std::strcmp(scheme, "https") == 0)
            && curl_url_get(parsed, CURLUPART_HOST, &host, 0) == CURLUE_OK && host[0] != '\0';
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return valid;
}

HTTPClient::HTTPClient()
{
    // The worker is started last, so multi_ is set before run reads it.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    worker_ = std::thread([this] { run(); });
}

HTTPClient::~HTTPClient()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    // Wakes a worker blocked in curl_multi_poll so that it sees stopping_; the multi handle is
    // cleaned up only after the join, when nothing else uses it.
    curl_multi_wakeup(multi_);
    worker_.join();
    curl_multi_cleanup(multi_);
}

void HTTPClient::send(URLRequest request, CompletionHandler handler)
{
    // An empty handler becomes one that does nothing, so later code can call it without a check.
    if (!handler)
        handler = [](const auto&, const auto&, const auto&) {};
    // A refused URL still gets its handler call, posted like any other result, and never reaches
    // the worker.
    if (!isValidURL(request.url)) {
        deliver(std::move(handler), std::nullopt, {},
            URLError {URLError::Code::invalidRequest, "cannot make a URL of \"" + request.url + "\""});
        return;
    }
    auto transfer = std::make_unique<HTTPTransfer>();
    transfer->request = std::move(request);
    transfer->handler = std::move(handler);
    {
        const std::lock_guard lock(mutex_);
        waiting_.push_back(std::move(transfer));
    }
    // Without this wakeup the worker could sit in curl_multi_poll for up to a second before it
    // starts the transfer.
    curl_multi_wakeup(multi_);
}

namespace {

void configure(HTTPTransfer& transfer)
{
    CURL* easy = transfer.easy;
    const URLRequest& request = transfer.request;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Only http and https are allowed, for the first request and for every redirect.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // An empty string makes curl offer every encoding it supports and decode the body, so
    // maximumBodySize limits the decoded bytes.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "Plexa/2");
    // Example: 0 becomes 1 ms and 2.5 becomes 2500 ms; NaN or infinity falls back to 60 s.
    const double timeout = std::isfinite(request.timeoutInterval) ? std::clamp(request.timeoutInterval, 0.001, 86400.0) : 60;
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::lround(timeout * 1000)));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer.errorText);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, receiveBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, receiveHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, &transfer);
    if (request.method != "GET") {
        // POSTFIELDS is not copied by curl; the body lives in the transfer, which outlives its
        // handle.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.method.c_str());
        // Servers that do not answer "Expect: 100-continue" would stall the body a second.
        transfer.headerList = curl_slist_append(transfer.headerList, "Expect:");
    }
    for (const auto& [name, value] : request.headers)
        transfer.headerList = curl_slist_append(transfer.headerList, (name + ": " + value).c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer.headerList);
}

void finish(HTTPTransfer& transfer, CURLcode result)
{
    long status = 0;
    // The status stays 0 when no answer was received.
    curl_easy_getinfo(transfer.easy, CURLINFO_RESPONSE_CODE, &status);
    // A transfer that broke off, however far it got, gives neither response nor body.
    if (transfer.tooLarge || result != CURLE_OK) {
        const URLError error = transfer.tooLarge
            ? URLError {URLError::Code::responseTooLarge,
                  "the answer is longer than " + std::to_string(transfer.request.maximumBodySize) + " bytes"}
            : URLError {codeFor(result), transfer.errorText[0] ? transfer.errorText : curl_easy_strerror(result)};
        deliver(std::move(transfer.handler), std::nullopt, {}, error);
        return;
    }
    char* url = nullptr;
    curl_easy_getinfo(transfer.easy, CURLINFO_EFFECTIVE_URL, &url);
    // A status of 400 or more still comes with its response and body, along with an httpStatus
    // error.
    URLResponse response {url ? url : transfer.request.url, status, std::move(transfer.responseHeaders)};
    std::optional<URLError> error;
    if (status >= 400)
        error = URLError {URLError::Code::httpStatus, "the server answered " + std::to_string(status)};
    deliver(std::move(transfer.handler), std::move(response), std::move(transfer.body), std::move(error));
}

} // namespace

void HTTPClient::run()
{
    CURLM* multi = multi_;
    std::vector<std::unique_ptr<HTTPTransfer>> running;
    for (;;) {
        std::deque<std::unique_ptr<HTTPTransfer>> started;
        {
            const std::lock_guard lock(mutex_);
            if (stopping_)
                break;
            // Every waiting transfer is taken in one swap, so send never waits while handles are
            // being set up.
            started.swap(waiting_);
        }
        for (auto& transfer : started) {
            transfer->easy = curl_easy_init();
            // A transfer whose handle cannot be made still gets its handler call and is not kept.
            if (!transfer->easy) {
                deliver(std::move(transfer->handler), std::nullopt, {},
                    URLError {URLError::Code::networkFailure, "cannot start a transfer"});
                continue;
            }
            configure(*transfer);
            curl_multi_add_handle(multi, transfer->easy);
            running.push_back(std::move(transfer));
        }
        int active = 0;
        // Advances every transfer without blocking; the ones that have ended are then read from
        // curl_multi_info_read.
        curl_multi_perform(multi, &active);
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(multi, &left)) {
            if (message->msg != CURLMSG_DONE)
                continue;
            const auto found = std::find_if(running.begin(), running.end(),
                [&](const auto& transfer) { return transfer->easy == message->easy_handle; });
            if (found == running.end())
                continue;
            const CURLcode result = message->data.result; // the message dies with the handle
            // The handle leaves the multi handle before finish, and before erase destroys the
            // transfer and cleans up its handle.
            curl_multi_remove_handle(multi, (*found)->easy);
            finish(**found, result);
            running.erase(found);
        }
        // Waits for socket activity, for a curl_multi_wakeup from send or the destructor, or for
        // at most one second.
        curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
    }
    // Transfers still running when the process ends are dropped with their handlers.
    for (auto& transfer : running)
        curl_multi_remove_handle(multi, transfer->easy);
}

} // namespace plexa
