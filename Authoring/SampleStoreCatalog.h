#pragma once

#include <string>
#include <vector>

namespace plexa::authoring {

// The kinds of goods a sample store sells: store departments, the categories that
// name its sections, and the products stocked under each category.
class SampleStoreCatalog {
public:
    enum Department { Fresh, Chilled, Pantry, Drinks, Household, HealthBeauty, General, DepartmentCount };

    struct Category {
        std::string name;
        Department department;
        // Goods that stores keep along the walls (counters, fridges) rather than in aisles.
        bool alongWalls;
        std::vector<std::string> products;
    };

    // In a fixed order; every product name appears once in the whole catalogue.
    static const std::vector<Category>& categories();
    // The fill colour of a department's sections as 0xRRGGBB.
    static unsigned departmentColor(Department department);
};

} // namespace plexa::authoring
