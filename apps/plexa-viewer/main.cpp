// plexa-viewer: a store map in a desktop window, used as a shopper would.

#include "MapData/CMapMetaData.h"
#include "MapLoading.h"
#include "ProductFile.h"
#include "Viewer.h"
#include "ViewerOptions.h"

#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kExitNoDisplay = 69;

// Prints the problem and the full usage to stderr and returns the usage exit code.
int usage(const std::string& message)
{
    std::cerr << "plexa-viewer: " << message << "\n" << plexa::viewer::ViewerOptions::kUsage;
    return plexa::tool::kExitUsage;
}

int run(const std::vector<std::string>& args)
{
    using namespace plexa;
    viewer::ViewerOptions options;
    if (const std::string problem = options.parse(args); !problem.empty())
        return usage(problem);
    // Help prints the usage and the key list to stdout and ends with success. Nothing is loaded.
    if (options.help) {
        std::cout << viewer::ViewerOptions::kUsage << "\n" << viewer::Viewer::keys();
        return tool::kExitOk;
    }

    // Everything that can be wrong with the files is said before a window opens.
    const tool::LoadedMap map = tool::loadMap(options.path);
    // A missing metadata or bundle counts as unreadable. Well-formedness is checked only after
    // that, so a readable but malformed project gets its own code.
    if (!map.metaData || !map.bundle) {
        std::cerr << "plexa-viewer: cannot read " << map.error << "\n";
        return tool::kExitUnreadable;
    }
    if (!map.wellFormed) {
        std::cerr << "plexa-viewer: " << map.error << "\n";
        return tool::kExitNotWellFormed;
    }
    const auto& bundle = map.bundle;
    const auto level = tool::floorToShow(*bundle, options.floor, options.path, "plexa-viewer");
    // floorToShow receives the program name and prints its own message, so only the exit code is
    // left to return here.
    if (!level)
        return tool::kExitUnreadable;
    std::vector<std::shared_ptr<FMProduct>> products;
    if (!options.list.empty()) {
        std::string error;
        products = tool::readProductFile(options.list, error);
        // Any error text counts as failure, even when some products were read.
        if (!error.empty()) {
            std::cerr << "plexa-viewer: " << error << "\n";
            return tool::kExitUnreadable;
        }
    }

    viewer::Viewer viewer(options);
    std::string error;
    if (!viewer.open(bundle, *level, std::move(products), error)) {
        std::cerr << "plexa-viewer: " << error << "\n";
        return kExitNoDisplay;
    }
    viewer.run();
    return tool::kExitOk;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& error) {
        std::cerr << "plexa-viewer: " << error.what() << "\n";
        // Any exception that escapes run ends the program with 70, after its message.
        return 70;
    }
}
