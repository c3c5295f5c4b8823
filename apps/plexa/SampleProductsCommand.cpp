#include "SampleProductsCommand.h"

#include "CommandLine.h"
#include "MapLoading.h"
#include "Services/FakeUPCsAndCouponsProvider.h"

#include <fstream>
#include <iostream>

namespace plexa::tool {

int sampleProductsCommand(const std::vector<std::string>& args)
{
    const auto store = args.size() == 2 ? number<int64_t>(args[1]) : std::nullopt;
    if (!store) {
        std::cerr << "usage: plexa sample-products SYNONYMS.json STORE_ID\n";
        return kExitUsage;
    }
    std::ifstream in(args[0]);
    if (!in) {
        std::cerr << "plexa sample-products: cannot read " << args[0] << "\n";
        return kExitUnreadable;
    }
    const auto synonyms = nlohmann::json::parse(in, nullptr, false);
    if (synonyms.is_discarded() || !synonyms.is_array()) {
        std::cerr << "plexa sample-products: " << args[0] << " is not a list of synonyms ([{\"synonym_id\", ...}])\n";
        return kExitUnreadable;
    }
    for (const auto& product : FakeUPCsAndCouponsProvider::productsInfoFor(synonyms, *store))
        std::cout << product->description() << "\n";
    return kExitOk;
}

} // namespace plexa::tool
