/*
 * Builds and sends signed calls to the web service. Each Request holds string arguments, seeded
 * with a device token and partner id; signedGet or signedPost turns them into a URL, body and MD5
 * signature over the arguments plus a salt, and send hands the result to the shared HTTPClient or
 * reports an invalid request later on the main loop. The base URL and the installation id behind
 * the device token are process-wide state, each guarded by its own mutex.
 */
#include "Services/Request.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Settings.h"

#include <glib.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>
#include <uuid/uuid.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace plexa {
namespace {

std::string hexDigest(const std::string& text, const EVP_MD* kind)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // An empty string means the digest failed; otherwise each byte becomes two lower-case hex
    // digits.
    if (!EVP_Digest(text.data(), text.size(), digest, &size, kind, nullptr))
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) {
        hex += digits[digest[i] >> 4];
        hex += digits[digest[i] & 15];
    }
    return hex;
}

std::string newInstallationId()
{
    uuid_t id;
    uuid_generate_random(id);
    // 36 characters of the upper-case UUID form plus the terminating NUL.
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
}

// Percent-escapes every UTF-8 byte but letters, digits and - _ . ! ~ * ' ( ), so that
// the server decodes exactly the signed value: "&", "=", "+", "#" and "%" included.
std::string escaped(const std::string& value)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        // The c != 0 test is needed because strchr also matches the string's terminating NUL,
        // which would let a zero byte through unescaped.
        if (std::isalnum(c) || (c != 0 && std::strchr("-_.!~*'()", c))) {
            out += ch;
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

bool isUTF8(const std::string& text)
{
    return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

std::string lowerCase(std::string text)
{
    // Per-byte and locale-based, so only single-byte letters fold; multi-byte UTF-8 keys keep
    // their bytes.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

std::mutex baseURLMutex;
// A host-set base URL, read and written only under baseURLMutex.
std::optional<std::string> hostBaseURL;

void failLater(Request::CompletionHandler handler, std::string message)
{
    if (!handler)
        return;
    // Posting keeps the handler from running inside the send call itself, the same as a real
    // network answer would.
    MainLoop::main().post([handler = std::move(handler), message = std::move(message)] {
        handler(std::nullopt, {}, URLError {URLError::Code::invalidRequest, message});
    });
}

} // namespace

std::string md5(const std::string& text)
{
    return hexDigest(text, EVP_md5());
}

Request::Request()
{
    // Every request starts with these two arguments; setValue can still replace or remove them.
    arguments_[kDeviceTokenKey] = deviceToken();
    arguments_[kPartnerIdKey] = kPartnerId;
}

Request::Request(std::string service)
    : Request()
{
    service_ = std::move(service);
}

void Request::setValue(const std::optional<std::string>& value, const std::string& key)
{
    if (value)
        arguments_[key] = *value;
    else
        arguments_.erase(key);
}

Request::Signed Request::signedGet() const
{
    std::vector<const Arguments::value_type*> ordered;
    for (const auto& argument : arguments_)
        ordered.push_back(&argument);
    // Case-insensitive order; keys equal but for case keep their byte order.
    std::stable_sort(ordered.begin(), ordered.end(),
        [](const auto* a, const auto* b) { return lowerCase(a->first) < lowerCase(b->first); });

    Signed request;
    std::string plain;
    std::string query;
    bool text = isUTF8(service_);
    for (const auto* argument : ordered) {
        // The signed text uses raw values, the URL escaped ones: with service "list" and arguments
        // b=2 and A=1, A sorts first, so the signed text is "list?A=1&b=2&" followed by the salt,
        // and the query keeps the trailing "&" before the signature key.
        plain += argument->first + "=" + argument->second + "&";
        query += argument->first + "=" + escaped(argument->second) + "&";
        text = text && isUTF8(argument->first) && isUTF8(argument->second);
    }
    request.signedText = service_ + "?" + plain + kSalt;
    request.signature = md5(request.signedText);
    request.url = baseURL() + service_ + ".php?" + query + kSignatureKey + "=" + request.signature;
    // Valid only when the service, every key and every value is UTF-8 and HTTPClient accepts the
    // URL.
    request.valid = text && HTTPClient::isValidURL(request.url);
    return request;
}

Request::Signed Request::signedPost() const
{
    Signed request;
    request.url = baseURL() + service_ + ".php";
    request.valid = HTTPClient::isValidURL(request.url);
    try {
        request.body = nlohmann::json(arguments_).dump();
    } catch (const nlohmann::json::exception&) {
        request.valid = false; // an argument that is not UTF-8 text
    }
    // The POST signature covers the exact JSON body sent, plus the salt; on a dump failure the
    // request is already invalid and is never sent.
    request.signedText = request.body + kSalt;
    request.signature = md5(request.signedText);
    return request;
}

void Request::sendWithGetMethodAndCompletionHandler(CompletionHandler handler) const
{
    send(signedGet(), false, std::move(handler));
}

void Request::sendWithPostMethodAndCompletionHandler(CompletionHandler handler) const
{
    send(signedPost(), true, std::move(handler));
}

void Request::send(const Signed& request, bool post, CompletionHandler handler) const
{
    if (!request.valid) {
        failLater(std::move(handler), "cannot form the request for service \"" + service_ + "\"");
        return;
    }
    URLRequest urlRequest;
    urlRequest.url = request.url;
    urlRequest.timeoutInterval = timeoutInterval_;
    if (post) {
        urlRequest.method = "POST";
        urlRequest.body = request.body;
        // POST carries the signature in a header; GET carries it in the URL's query.
        urlRequest.headers.emplace_back(kSignatureHeader, request.signature);
    }
    HTTPClient::shared().send(std::move(urlRequest), std::move(handler));
}

std::string Request::baseURL()
{
    std::string url;
    {
        const std::lock_guard lock(baseURLMutex);
        if (hostBaseURL)
            url = *hostBaseURL;
    }
    // Precedence is a non-empty host URL, then a non-empty PLEXA_SERVICE_URL, then the built-in
    // URL; an empty host value falls through.
    if (url.empty()) {
        const char* environment = std::getenv("PLEXA_SERVICE_URL");
        url = environment && *environment ? environment : kBuiltInBaseURL;
    }
    // A slash is added when missing, so "base" becomes "base/" before the service name is
    // appended.
    if (url.back() != '/')
        url += '/';
    return url;
}

void Request::setBaseURL(const std::optional<std::string>& url)
{
    // Passing nullopt drops the host URL, so baseURL falls back to the environment or the built-in
    // value.
    const std::lock_guard lock(baseURLMutex);
    hostBaseURL = url;
}

namespace {

std::mutex installationIdMutex;
// The id made while the settings could not store it.
std::optional<std::string> unstoredInstallationId;

} // namespace

std::string Request::deviceToken()
{
    const std::lock_guard lock(installationIdMutex);
    bool stored = false;
    const std::string id = Settings::standard().stringForKey(
        kInstallationIdKey, [] { return unstoredInstallationId.value_or(newInstallationId()); }, &stored);
    if (stored)
        unstoredInstallationId.reset();
    else
        unstoredInstallationId = id;
    // The token is the SHA-1 of the id as 40 hex digits, never the id itself.
    return hexDigest(id, EVP_sha1());
}

bool Request::installationIdIsStored()
{
    const std::lock_guard lock(installationIdMutex);
    // True until a deviceToken call fails to store its id, and true again once a later call stores
    // it.
    return !unstoredInstallationId;
}

} // namespace plexa
