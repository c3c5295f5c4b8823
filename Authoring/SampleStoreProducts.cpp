/*
 * Builds the text of products.json from a finished layout. It first indexes every section of every
 * floor three ways: all sections, sections by category and sections by department. It then walks
 * the catalogue's categories and their products in order and draws each product's sections from a
 * random stream forked off the seed. The draws happen in a fixed order, so the same layout and
 * seed give the same text.
 */
#include "SampleStoreProducts.h"

#include "SampleStoreRandom.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace plexa::authoring {
namespace {

// Stream number handed to fork, so product draws come from a stream of their own under the seed.
constexpr uint64_t kStreamProducts = 3;

using Section = SampleStoreLayout::Section;

nlohmann::ordered_json sectionJson(const Section& section)
{
    return {{"sublocation", section.subLocationId}, {"location", section.locationId},
        {"maplocation", section.mapLocationId}, {"title", section.name}};
}

} // namespace

std::string SampleStoreProducts::json(const SampleStoreLayout& layout, uint64_t seed)
{
    SampleStoreRandom random = SampleStoreRandom(seed).fork(kStreamProducts);
    const auto& categories = SampleStoreCatalog::categories();
    std::vector<const Section*> all;
    std::vector<std::vector<const Section*>> byCategory(categories.size());
    std::vector<std::vector<const Section*>> byDepartment(SampleStoreCatalog::DepartmentCount);
    for (const auto& floor : layout.floors()) {
        for (const auto& section : floor.sections) {
            all.push_back(&section);
            // section.category must be below categories.size(), because it indexes both byCategory
            // and the catalogue itself.
            byCategory[section.category].push_back(&section);
            byDepartment[categories[section.category].department].push_back(&section);
        }
    }

    nlohmann::ordered_json products = nlohmann::ordered_json::array();
    int id = 1;
    for (size_t c = 0; c < categories.size(); ++c) {
        const auto& category = categories[c];
        const auto& own = byCategory[c];
        const auto& department = byDepartment[category.department];
        // Fallback order, for example: a category with no section of its own but two sections in
        // its department picks from those two; with neither, it picks from every section of the
        // store.
        const auto& choices = !own.empty() ? own : !department.empty() ? department : all;
        for (const std::string& name : category.products) {
            nlohmann::ordered_json sections = nlohmann::ordered_json::array();
            if (!choices.empty()) {
                const Section* first = choices[random.below(choices.size())];
                sections.push_back(sectionJson(*first));
                // Some goods stand in a second place too: another section of the
                // category, or one nearby in the same department.
                if (random.chance(0.15)) {
                    // Own sections also appear in the department list, so the find check keeps
                    // each section once. When choices fell back to all sections, both lists are
                    // empty and no second section is added.
                    std::vector<const Section*> others;
                    for (const auto* list : {&own, &department}) {
                        for (const Section* section : *list) {
                            if (section != first && std::find(others.begin(), others.end(), section) == others.end())
                                others.push_back(section);
                        }
                    }
                    if (!others.empty())
                        sections.push_back(sectionJson(*others[random.below(others.size())]));
                }
            }
            // Ids run from 1 across all categories in catalogue order, one per product.
            products.push_back(
                {{"id", id++}, {"name", name}, {"checked", false}, {"sections", std::move(sections)}});
        }
    }
    const nlohmann::ordered_json root{{"products", std::move(products)}};
    // ordered_json keeps keys in insertion order, and dump(2) indents by two spaces.
    return root.dump(2) + "\n";
}

} // namespace plexa::authoring
