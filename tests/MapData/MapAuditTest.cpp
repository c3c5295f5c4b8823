/*
 * Checks that MapAudit, built from a parsed map, reports each kind of problem in control points,
 * polygons and floor order. kindsAndIds parses a floors fragment and flattens each MapProblem into
 * its kind, floor level and point id, so a whole expected list, order included, compares in one
 * step. kSoundFloor is a baseline without problems that several cases extend with one faulty
 * floor.
 */
#include "MapData/MapAudit.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A problem not tied to a point prints 0 as its id, and a map-wide one also prints floor 0, as in
// no-exit 0/0.
std::vector<std::string> kindsAndIds(const std::string& floors)
{
    std::vector<std::string> found;
    for (const MapProblem& problem : MapAudit(test::parseMap(test::mapXml("<floors>" + floors + "</floors>"))).problems())
        found.push_back(problem.kind + " " + std::to_string(problem.floorLevel) + "/" + std::to_string(problem.pointId));
    return found;
}

// A floor with an entrance (1) and exit (2) joined both ways, and a section entrance (3) linked from 1.
const char* kSoundFloor = R"(<floor level="1"><control-points>
    <point id="1" x="0.1" y="0.9" type="mall-entrance" entrance="true"><siblings><sibling id="2"/><sibling id="3"/></siblings></point>
    <point id="2" x="0.9" y="0.9" type="mall-entrance" exit="true"><siblings><sibling id="1"/></siblings></point>
    <point id="3" x="0.1" y="0.5" type="sub-loc-entrance" sublocid="7"/>
  </control-points></floor>)";

TEST(MapAudit, ASoundMapHasNoProblems)
{
    // Entrance 1 and exit 2 link both ways and 1 also links section entrance 3, so every point has
    // a route and no section entrance is unlinked.
    EXPECT_THAT(kindsAndIds(kSoundFloor), IsEmpty());
}

TEST(MapAudit, FindsEachKindOfProblem)
{
    struct Case {
        const char* name;
        std::string floors;
        std::vector<std::string> problems;
    };
    // Unknown ids give no route, so point 20 also cannot reach the exit; point 2 reaches exit 1
    // only through section entrance 5 and is flagged, while 3 links to 1 directly; stairs 12 on
    // floor 2 reaches the exit through counterpart 2; with no exit only one map-wide entry
    // appears; floors 3 and 2 are both flagged; id 1 repeats across floors, while stairs 30,
    // listed twice by the parser, is no repeat; polygon points report id 0, and two points outside
    // one polygon give a single entry.
    const Case cases[] = {
        {"links to ids that name no point",
            std::string(kSoundFloor) + R"(<floor level="2"><control-points>
                <point id="20" x="0.5" y="0.5" type="stairs"><siblings><sibling id="404"/></siblings>
                  <counterparts><counterpart id="405"/></counterparts></point></control-points></floor>)",
            {"unknown-sibling 2/20", "unknown-counterpart 2/20", "cannot-reach-exit 2/20"}},
        {"one-way link away from the exit, and links through section entrances do not count",
            R"(<floor level="1"><control-points>
                <point id="1" x="0" y="0" type="mall-entrance" exit="true"/>
                <point id="2" x="0" y="0" type="normal"><siblings><sibling id="5"/></siblings></point>
                <point id="5" x="0" y="0" type="sub-loc-entrance"><siblings><sibling id="1"/></siblings></point>
                <point id="3" x="0" y="0" type="normal"><siblings><sibling id="1"/><sibling id="2"/></siblings></point>
              </control-points></floor>)",
            {"cannot-reach-exit 1/2"}},
        {"stairs reach the exit through counterparts",
            R"(<floor level="1"><control-points>
                <point id="1" x="0" y="0" type="mall-entrance" exit="true"/>
                <point id="2" x="0" y="0" type="stairs"><siblings><sibling id="1"/></siblings></point>
              </control-points></floor>
              <floor level="2"><control-points>
                <point id="12" x="0" y="0" type="stairs"><counterparts><counterpart id="2"/></counterparts></point>
              </control-points></floor>)",
            {}},
        {"no exit at all", R"(<floor level="1"><control-points><point id="1" x="0" y="0" type="normal"/></control-points></floor>)",
            {"no-exit 0/0"}},
        {"floors out of order", std::string(kSoundFloor) + R"(<floor level="3"/><floor level="2"/>)",
            {"floor-numbering 3/0", "floor-numbering 2/0"}},
        {"a repeated id; the stairs point listed twice is one point",
            std::string(kSoundFloor) + R"(<floor level="2"><control-points>
                <point id="30" x="0" y="0" type="stairs"><siblings><sibling id="2"/></siblings></point>
                <point id="1" x="0" y="0" type="normal"><siblings><sibling id="2"/></siblings></point>
              </control-points></floor>)",
            {"repeated-id 2/1"}},
        {"coordinates outside the map",
            R"(<floor level="1">
                <polygon type="sub-location"><point x="0.5" y="1.5"/><point x="-1" y="0"/></polygon>
                <control-points>
                <point id="1" x="1.01" y="0" type="mall-entrance" exit="true"/>
              </control-points></floor>)",
            {"outside-map 1/1", "outside-map 1/0"}},
        {"a section entrance nobody links to",
            R"(<floor level="1"><control-points>
                <point id="1" x="0" y="0" type="mall-entrance" exit="true"/>
                <point id="3" x="0" y="0" type="sub-loc-entrance"/>
              </control-points></floor>)",
            {"unlinked-entrance 1/3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing whole vectors also checks the order in which problems are reported.
        EXPECT_EQ(kindsAndIds(c.floors), c.problems);
    }
}

TEST(MapAudit, MessagesNameTheFloorAndPoint)
{
    const auto problems = MapAudit(test::parseMap(test::mapXml(R"(<floors><floor level="4"><control-points>
        <point id="8" x="0" y="0" type="mall-entrance" exit="true"><siblings><sibling id="9"/></siblings></point>
        </control-points></floor></floors>)"))).problems();
    ASSERT_FALSE(problems.empty());
    // The message is a full sentence built from the same floor level and ids as the problem's
    // fields, plus the id that names no point.
    EXPECT_EQ(problems[0].message, "floor 4: control point 8 lists sibling 9, which names no control point");
}

} // namespace
} // namespace plexa
