/*
 * Checks the arguments and a synonyms JSON file, then prints one description line for each made-up
 * product that FakeUPCsAndCouponsProvider gives for those synonyms and the store id. Every record
 * is checked before the provider sees any of them. A bad id therefore stops the run with its
 * position in the list instead of being read as 0.
 */
#include "SampleProductsCommand.h"

#include "CommandLine.h"
#include "MapLoading.h"
#include "Services/FakeUPCsAndCouponsProvider.h"

#include <fstream>
#include <iostream>
#include <optional>
#include <string>

namespace plexa::tool {
namespace {

// What is wrong with a synonym record, when something is.
std::optional<std::string> synonymProblem(const nlohmann::json& synonym)
{
    // A non-object is reported with its own JSON text, so a bare 7 gives "is 7, not an object".
    if (!synonym.is_object())
        return "is " + synonym.dump() + ", not an object";
    for (const char* key : {"synonym_id", "item_sub_location_id"}) {
        const auto found = synonym.find(key);
        // A missing key passes. Only a key that is present must hold a whole number, as
        // wholeNumber judges it.
        if (found != synonym.end() && !FakeUPCsAndCouponsProvider::wholeNumber(*found))
            return "has \"" + std::string(key) + "\": " + found->dump() + ", not a whole number";
    }
    return std::nullopt;
}

} // namespace

int sampleProductsCommand(const std::vector<std::string>& args)
{
    // Needs exactly two arguments: the file and a store id that number<int64_t> accepts. Anything
    // else prints the usage.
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
    // Parsing with exceptions off gives a discarded value on malformed JSON instead of throwing.
    const auto synonyms = nlohmann::json::parse(in, nullptr, false);
    if (synonyms.is_discarded() || !synonyms.is_array()) {
        std::cerr << "plexa sample-products: " << args[0] << " is not a list of synonyms ([{\"synonym_id\", ...}])\n";
        return kExitUnreadable;
    }
    // The library reads an id it cannot use as 0; the tool says which one it is.
    for (size_t i = 0; i < synonyms.size(); ++i) {
        if (const auto problem = synonymProblem(synonyms[i])) {
            // i + 1 counts from one, so the first record is reported as "synonym 1".
            std::cerr << "plexa sample-products: " << args[0] << ": synonym " << i + 1 << " " << *problem << "\n";
            return kExitUnreadable;
        }
    }
    for (const auto& product : FakeUPCsAndCouponsProvider::productsInfoFor(synonyms, *store))
        std::cout << product->description() << "\n";
    return kExitOk;
}

} // namespace plexa::tool
