#pragma once

#include "Platform/Net/HTTPClient.h"

#include <map>
#include <optional>
#include <string>

// A signed call to the store's web service.
//
// Every request carries the installation's device token and the partner id, and is
// signed with an MD5 digest over its arguments and a salt the server shares: as a GET
// with the arguments in the query and the signature in "auth", or as a POST with the
// arguments as a JSON body and the signature in the "Authentication" header. The
// completion handler runs once, on the main loop; the request object need not outlive
// the send. An answer with a status of 400 or more counts as a failure: the handler gets
// an httpStatus error together with the response and the body, so that a host looks at
// one place to learn whether the call worked.

namespace plexa {

// MD5 of the UTF-8 bytes of `text`, as 32 lower-case hexadecimal digits.
std::string md5(const std::string& text);

class Request {
public:
    using Arguments = std::map<std::string, std::string>;
    using CompletionHandler = HTTPClient::CompletionHandler;

    static constexpr const char* kSalt = "Zirovo#";
    static constexpr const char* kPartnerId = "16";
    static constexpr const char* kPartnerIdKey = "partner_id";
    static constexpr const char* kDeviceTokenKey = "device_token";
    static constexpr const char* kSignatureKey = "auth";
    static constexpr const char* kSignatureHeader = "Authentication";
    // The settings key of the installation id.
    static constexpr const char* kInstallationIdKey = "GUID";
    static constexpr const char* kBuiltInBaseURL = "https://services.plexa.example/webservices3/";

    // The request as it goes on the wire.
    struct Signed {
        std::string url;
        std::string signedText; // what the signature is the MD5 of, salt included
        std::string signature;
        std::string body;       // POST only
        bool valid = false;     // false when the URL or the body cannot be formed
    };

    // Arguments: the device token and the partner id.
    Request();
    explicit Request(std::string service);

    const std::string& service() const { return service_; }
    void setService(std::string service) { service_ = std::move(service); }
    const Arguments& arguments() const { return arguments_; }
    void setArguments(Arguments arguments) { arguments_ = std::move(arguments); }
    // Sets one argument, replacing the device token or the partner id too; nullopt
    // removes it.
    void setValue(const std::optional<std::string>& value, const std::string& key);
    // Seconds the whole exchange may take (60 unless set).
    double timeoutInterval() const { return timeoutInterval_; }
    void setTimeoutInterval(double seconds) { timeoutInterval_ = seconds; }

    Signed signedGet() const;
    Signed signedPost() const;
    // Send the request; the handler runs once on the main loop. A request that cannot be
    // formed is not sent and its handler gets an invalidRequest error.
    void sendWithGetMethodAndCompletionHandler(CompletionHandler handler) const;
    void sendWithPostMethodAndCompletionHandler(CompletionHandler handler) const;

    // The service's base URL, ending in "/": the one the host set, else
    // $PLEXA_SERVICE_URL when set and not empty, else kBuiltInBaseURL. Thread-safe.
    static std::string baseURL();
    // nullopt goes back to the environment and the built-in URL.
    static void setBaseURL(const std::optional<std::string>& url);

    // The installation's device token: the SHA-1, in hexadecimal, of the installation id
    // kept in the user's settings (made on first use). Thread-safe.
    //
    // When the settings cannot be written (a read-only or missing configuration folder)
    // the id made is kept in memory instead, so that every request of the process signs
    // with the same token; it is stored as soon as the settings can take it.
    static std::string deviceToken();
    // False while the installation id in use could not be stored in the settings, and
    // so lasts only as long as the process.
    static bool installationIdIsStored();

private:
    void send(const Signed& request, bool post, CompletionHandler handler) const;

    std::string service_;
    Arguments arguments_;
    double timeoutInterval_ = 60;
};

} // namespace plexa
