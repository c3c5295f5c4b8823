#pragma once

#include "MapController/GraphProcessor/FMSection.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plexa {

// A product the shopper wants, with the sections where it is stocked. Held by
// std::shared_ptr: a shopping list refers to the product object itself, and its
// buy/return operations tell products apart by that object, not by `idn`.
class FMProduct {
public:
    using Sections = std::vector<std::shared_ptr<FMSection>>;

    FMProduct() = default;
    explicit FMProduct(int64_t idn, std::string name = {}, Sections sections = {});

    int64_t idn() const { return idn_; }
    void setIdn(int64_t idn) { idn_ = idn; }
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    // In the order given; null entries are kept here and skipped by the basket.
    const Sections& sections() const { return sections_; }
    void setSections(Sections sections) { sections_ = std::move(sections); }
    // The host's own flag (false at first); the shopping basket does not read it, it
    // reads the list item's `checked` instead.
    bool checked() const { return checked_; }
    void setChecked(bool checked) { checked_ = checked; }

    // Products are equal when their `idn` values are.
    bool isEqual(const FMProduct& other) const { return idn_ == other.idn_; }
    friend bool operator==(const FMProduct& a, const FMProduct& b) { return a.isEqual(b); }

private:
    int64_t idn_ = 0;
    std::string name_;
    Sections sections_;
    bool checked_ = false;
};

} // namespace plexa
