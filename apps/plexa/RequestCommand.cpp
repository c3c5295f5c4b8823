/*
 * Implements the request subcommand: it parses the arguments, builds a signed GET or POST for one
 * service, and then either prints it (dry run) or sends it and waits for the reply. Sending is
 * asynchronous, so the command runs the main loop until the completion handler quits it. The
 * handler also records the exit code, which is read only after run returns.
 */
#include "RequestCommand.h"

#include "CommandLine.h"
#include "MapLoading.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/Settings.h"
#include "Services/Request.h"

#include <cmath>
#include <iostream>

namespace plexa::tool {
namespace {

constexpr const char* kUsage
    = "usage: plexa request SERVICE [KEY=VALUE...] [--post] [--url BASE] [--timeout S] [--dry-run]\n";

int usage(const std::string& message)
{
    std::cerr << "plexa request: " << message << "\n" << kUsage;
    return kExitUsage;
}

void printDryRun(const Request::Signed& request, bool post)
{
    // A POST shows the signature as a header line and then the body; a GET shows the signed text
    // and the signature in place of a body.
    if (post) {
        std::cout << "POST " << request.url << "\n"
                  << Request::kSignatureHeader << ": " << request.signature << "\n\n"
                  << request.body << "\n";
    } else {
        std::cout << "GET " << request.url << "\n"
                  << "signed: " << request.signedText << "\n"
                  << "signature: " << request.signature << "\n";
    }
}

} // namespace

int requestCommand(const std::vector<std::string>& args)
{
    std::optional<std::string> service;
    bool post = false;
    bool dryRun = false;
    std::optional<double> timeout;
    std::vector<std::pair<std::string, std::string>> values;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that takes a value only matches when a value follows. Otherwise it falls
        // through to the unknown-option branch, whose message mentions the missing value.
        const bool hasValue = i + 1 < args.size();
        if (arg == "--post") {
            post = true;
        } else if (arg == "--dry-run") {
            dryRun = true;
        } else if (arg == "--url" && hasValue) {
            // The base URL is set as soon as it is parsed, before the service name is known.
            Request::setBaseURL(args[++i]);
        } else if (arg == "--timeout" && hasValue) {
            timeout = number<double>(args[++i]);
            // Refuses non-numbers, infinities, NaN, zero and negatives; e.g. "--timeout 0" is a
            // usage error.
            if (!timeout || !std::isfinite(*timeout) || *timeout <= 0)
                return usage("--timeout takes a number of seconds above 0");
        } else if (arg.size() > 1 && arg[0] == '-') {
            return usage("unknown option " + arg + (hasValue ? "" : " (or its value is missing)"));
        } else if (!service) {
            // The first bare argument is the service; every later one must be KEY=VALUE.
            service = arg;
        } else if (const size_t equals = arg.find('='); equals != std::string::npos && equals > 0) {
            values.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
        } else {
            return usage("arguments are KEY=VALUE, not " + arg);
        }
    }
    if (!service || service->empty())
        return usage("which SERVICE?");

    Request request(*service);
    // Keys are set in command-line order.
    for (const auto& [key, value] : values)
        request.setValue(value, key);
    if (timeout)
        request.setTimeoutInterval(*timeout);
    const Request::Signed signedRequest = post ? request.signedPost() : request.signedGet();
    // Signing is checked before anything is printed or sent, so a dry run also fails on a request
    // that cannot be formed.
    if (!signedRequest.valid) {
        std::cerr << "plexa request: cannot form a request from " << signedRequest.url
                  << " (the base URL, the service name or the keys hold characters a URL cannot, or a value is not "
                     "UTF-8)\n";
        return kExitUnreadable;
    }
    // This is only a warning; the request still goes out.
    if (!Request::installationIdIsStored())
        std::cerr << "plexa request: warning: the installation id could not be kept in "
                  << Settings::standard().path() << "; this run signs with an id of its own\n";
    if (dryRun) {
        printDryRun(signedRequest, post);
        return kExitOk;
    }

    int exitCode = kExitOk;
    auto& loop = MainLoop::main();
    const auto done = [&](const std::optional<URLResponse>& response, const std::string& body,
                          const std::optional<URLError>& error) {
        if (response)
            std::cout << "HTTP " << response->statusCode << "\n" << body << std::flush;
        if (error) {
            std::cerr << "plexa request: " << error->message << "\n";
            // A response and an error can both arrive, and the status and body are printed before
            // the error. A bad HTTP status maps to kExitInvalid, a request that cannot be formed
            // to kExitUnreadable, and any other error to kExitUnavailable.
            exitCode = error->code == URLError::Code::httpStatus ? kExitInvalid
                : error->code == URLError::Code::invalidRequest  ? kExitUnreadable
                                                                 : kExitUnavailable;
        }
        // Quitting here is what lets run below return, and exitCode is already set by then.
        loop.quit();
    };
    if (post)
        request.sendWithPostMethodAndCompletionHandler(done);
    else
        request.sendWithGetMethodAndCompletionHandler(done);
    loop.run();
    return exitCode;
}

} // namespace plexa::tool
