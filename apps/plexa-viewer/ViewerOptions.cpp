/*
 * Turns the viewer's arguments into options in one pass and returns the first problem as text, or
 * an empty string. Help stops the reading at once, so arguments after -h are never checked, while
 * a bad argument before it still wins.
 */
#include "ViewerOptions.h"

#include "CommandLine.h"

namespace plexa::viewer {

std::string ViewerOptions::parse(const std::vector<std::string>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "-h" || arg == "--help") {
            help = true;
            return {};
        }
        if (arg == "--verbose") {
            verbose = true;
            continue;
        }
        // A value-taking option that is the last argument is refused here, before args[++i] would
        // read past the end.
        const bool takesValue = arg == "--list" || arg == "--floor" || arg == "--size";
        if (takesValue && i + 1 >= args.size())
            return arg + " takes a value";
        if (arg == "--list") {
            list = args[++i];
            if (list.empty())
                return "--list takes a file";
        } else if (arg == "--floor") {
            // number takes the whole text or nothing, so "2a" and "" both fail.
            if (!(floor = tool::number<int32_t>(args[++i])))
                return "--floor takes a floor level, not '" + args[i] + "'";
        } else if (arg == "--size") {
            const auto pair = tool::numberPair<int>(args[++i], 'x');
            // "1280x800" passes; "0x10" and "9000x10" fail, the latter above kMaxSide of 8192.
            if (!pair || pair->first < 1 || pair->second < 1 || pair->first > kMaxSide || pair->second > kMaxSide)
                return "--size takes WIDTHxHEIGHT in points from 1 to " + std::to_string(kMaxSide) + ", not '"
                    + args[i] + "'";
            size = {double(pair->first), double(pair->second)};
        } else if (arg.size() > 1 && arg[0] == '-') {
            return "unknown option " + arg;
        } else if (path.empty()) {
            path = arg;
        } else {
            return "takes one PATH, not also '" + arg + "'";
        }
    }
    if (path.empty())
        return "needs a PATH";
    return {};
}

} // namespace plexa::viewer
