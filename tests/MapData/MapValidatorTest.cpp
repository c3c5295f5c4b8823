/*
 * Checks MapValidator's verdict on small maps built from XML. Each case wraps its control points
 * in a single floor, parses the map with test::parseMap and compares validate() with the expected
 * flag. A second test checks three more things: firstUnlinkedPoint reports the first point that
 * lacks a link, validating leaves the map's validated flag unset, and a validator without a map
 * answers false.
 */
#include "MapData/MapValidator.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace plexa {
namespace {

// Puts the given point elements into one floor at level 1 inside test::mapXml, so the cases differ
// only in their points.
std::string points(const std::string& body)
{
    return test::mapXml("<floors><floor level=\"1\"><control-points>" + body + "</control-points></floor></floors>");
}

TEST(MapValidator, Verdicts)
{
    struct Case {
        const char* name;
        std::string xml;
        bool valid;
    };
    // The verdicts mark which points need a link. Exits and sub-location entrances alone leave a
    // map invalid. A point flagged both entrance and exit needs no sibling. Stairs pass on
    // counterparts alone. A sibling id counts even when no point has it.
    const Case cases[] = {
        {"no floors", test::mapXml(""), false},
        {"floors without control points", test::mapXml("<floors><floor level=\"1\"/></floors>"), false},
        {"only exits and sub-location entrances",
            points(R"(<point id="1" x="0" y="0" type="mall-entrance" exit="true"/>
                      <point id="2" x="0" y="0" type="sub-loc-entrance"/>)"),
            false},
        {"an entrance that is not an exit needs a link",
            points(R"(<point id="1" x="0" y="0" type="mall-entrance" entrance="true"/>
                      <point id="2" x="0" y="0" type="normal"><siblings><sibling id="1"/></siblings></point>)"),
            false},
        {"the same point flagged as exit is skipped",
            points(R"(<point id="1" x="0" y="0" type="mall-entrance" entrance="true" exit="true"/>
                      <point id="2" x="0" y="0" type="normal"><siblings><sibling id="1"/></siblings></point>)"),
            true},
        {"stairs with counterparts only pass",
            points(R"(<point id="1" x="0" y="0" type="stairs"><counterparts><counterpart id="9"/></counterparts></point>)"),
            true},
        {"a sibling naming no point still counts",
            points(R"(<point id="1" x="0" y="0" type="normal"><siblings><sibling id="404"/></siblings></point>)"),
            true},
        {"one unlinked point among linked ones",
            points(R"(<point id="1" x="0" y="0" type="normal"><siblings><sibling id="2"/></siblings></point>
                      <point id="2" x="0" y="0" type="normal"/>)"),
            false},
    };
    for (const Case& c : cases) {
        // Names the case in any failure reported inside this iteration.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MapValidator(test::parseMap(c.xml)).validate(), c.valid);
    }
}

TEST(MapValidator, StopsAtTheFirstUnlinkedPoint)
{
    const auto map = test::parseMap(points(R"(<point id="1" x="0" y="0" type="normal"/>
        <point id="2" x="0" y="0" type="normal"/>)"));
    const MapValidator validator(map);
    ASSERT_NE(validator.firstUnlinkedPoint(), nullptr);
    // Both points lack siblings, and the one expected is ident 1, the first in document order.
    EXPECT_EQ(validator.firstUnlinkedPoint()->ident(), 1);
    EXPECT_FALSE(map->validated()); // validating reads only
    // A validator built from nullptr is expected to answer false.
    EXPECT_EQ(MapValidator(nullptr).validate(), false);
}

} // namespace
} // namespace plexa
