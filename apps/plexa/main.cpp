// plexa: look into store map bundles from the command line.

#include "DumpCommand.h"
#include "MapLoading.h"
#include "PlexaVersion.h"
#include "ValidateCommand.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage = R"(usage: plexa COMMAND [ARGS]

commands:
  dump PATH               print the map model of a bundle as JSON
  validate PATH [--json]  check a bundle's map and list what to fix

PATH is a bundle folder or its project.xml file.

exit codes: 0 ok, 1 map not valid, 2 cannot read PATH,
            3 project.xml not well-formed, 64 wrong usage
)";

int usage(const std::string& message)
{
    if (!message.empty())
        std::cerr << "plexa: " << message << "\n";
    std::cerr << kUsage;
    return plexa::tool::kExitUsage;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("");
    const std::string& command = args[0];
    if (command == "-h" || command == "--help" || command == "help") {
        std::cout << kUsage;
        return 0;
    }
    if (command == "--version") {
        std::cout << "plexa " << plexa::PlexaVersionNumber << "\n";
        return 0;
    }

    std::vector<std::string> operands;
    bool json = false;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--json" && command == "validate")
            json = true;
        else if (args[i].size() > 1 && args[i][0] == '-')
            return usage("unknown option " + args[i] + " for " + command);
        else
            operands.push_back(args[i]);
    }
    if (command != "dump" && command != "validate")
        return usage("unknown command " + command);
    if (operands.size() != 1)
        return usage(command + " takes one PATH");

    try {
        return command == "dump" ? plexa::tool::dumpCommand(operands[0])
                                 : plexa::tool::validateCommand(operands[0], json);
    } catch (const std::exception& error) {
        std::cerr << "plexa: " << error.what() << "\n";
        return 70;
    }
}
