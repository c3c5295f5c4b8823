#pragma once

#include <compare>

// A row of a table: its section and its place in the section, both from 0. Ordered by
// section, then row.

namespace plexa {

struct IndexPath {
    int section = 0;
    int row = 0;

    friend auto operator<=>(const IndexPath&, const IndexPath&) = default;
};

} // namespace plexa
