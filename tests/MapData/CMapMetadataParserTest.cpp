/*
 * Checks that CMapMetadataParser turns map XML into a CMapMetaData model of store id, corner
 * coordinates and floors, each with polygons and control points. Each test builds a document with
 * the test helpers, parses it and compares the model it reads back. One broad document covers the
 * normal path, and a table of small documents pins down edge cases in text handling, missing
 * attributes and out-of-range numbers. Later tests cover failing input: malformed, too deeply
 * nested, hostile or unreadable documents and unsupported encodings, and what model and error text
 * remain after each. The last test checks that parse results reach the delegate only later,
 * through MainLoop.
 */
#include "MapData/CMapMetadataParser.h"

#include "Platform/Foundation/MainLoop.h"
#include "TestSupport.h"

#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace plexa {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using test::mapXml;
using test::parseMap;

// Wraps body in a floors element holding one floor; passing empty attributes gives a floor tag
// with no level or name, as the edge cases use.
std::string floorXml(const std::string& body, const std::string& attributes = "level=\"1\" name=\"One\"")
{
    return "<floors><floor " + attributes + ">" + body + "</floor></floors>";
}

std::string controlPoints(const std::string& points)
{
    return floorXml("<control-points>" + points + "</control-points>");
}

// Uses EXPECT rather than ASSERT, so a wrong count is reported but a reference is still returned;
// with no floors at all, at(0) throws std::out_of_range instead of reading past the end.
const CMFloor& onlyFloor(const std::shared_ptr<CMapMetaData>& map)
{
    EXPECT_EQ(map->floors().size(), 1u);
    return *map->floors().at(0);
}

// Flattens a point list to its ident values so whole lists can be matched with ElementsAre.
std::vector<int32_t> ids(const CMFloor::ControlPoints& points)
{
    std::vector<int32_t> result;
    for (const auto& point : points)
        result.push_back(point->ident());
    return result;
}

TEST(CMapMetadataParser, ReadsAWholeMap)
{
    // The document uses every element kind the parser reads; the second floor has only a level, to
    // show the defaults.
    const auto map = parseMap(mapXml(R"(
        <storeid>12</storeid>
        <geolocation>
            <coordinate position="lt" lat="52.5201" lng="13.4049"/>
            <coordinate position="rb" lat="-1.25" lng="2.5"/>
        </geolocation>
        <floors>
            <floor level="1" name="Ground">
                <background-image width="4096" height="2048">f1.png</background-image>
                <north-orientation>12.5</north-orientation>
                <polygon type="sub-location">
                    <locid>1,2</locid><sublocid>7</sublocid>
                    <point x="0.1" y="0.2"/><point x="0.3" y="0.4"/>
                </polygon>
                <control-points>
                    <point id="5" x="0.5" y="0.9" type="mall-entrance" entrance="true" exit="true">
                        <siblings><sibling id="6"/><sibling id="0"/><sibling id="-3"/></siblings>
                    </point>
                    <point id="6" x="0.5" y="0.5" type="stairs">
                        <siblings><sibling id="5"/></siblings>
                        <counterparts><counterpart id="106"/><counterpart id="0"/></counterparts>
                    </point>
                    <point id="7" x="0.2" y="0.5" type="sub-loc-entrance" locid="3," sublocid="7" mapid="11,12"/>
                </control-points>
            </floor>
            <floor level="2"></floor>
        </floors>)"));

    EXPECT_EQ(map->storeID(), 12);
    // No version argument is passed to mapXml here, and the model is expected to read back version
    // 2.0.
    EXPECT_EQ(map->version(), 2.0f);
    ASSERT_EQ(map->coordinates().size(), 2u);
    EXPECT_EQ(map->coordinates()[0]->position(), MCoordinatePositionTopLeft);
    EXPECT_EQ(map->coordinates()[0]->latitude(), 52.5201);
    EXPECT_EQ(map->coordinates()[0]->longitude(), 13.4049);
    EXPECT_EQ(map->coordinates()[1]->position(), MCoordinatePositionBottomRight);

    ASSERT_EQ(map->floors().size(), 2u);
    const CMFloor& floor = *map->floors()[0];
    EXPECT_EQ(floor.level(), 1);
    EXPECT_EQ(floor.name(), "Ground");
    EXPECT_EQ(floor.background(), "f1.png");
    EXPECT_EQ(floor.mapSize(), (Size{4096, 2048}));
    // The edge case with width 10 and the same height 2048 expects the same 4, 2, 1, so the width
    // does not change this list.
    EXPECT_THAT(floor.availableZoomLevels(), ElementsAre(4, 2, 1));
    EXPECT_EQ(floor.northOrientation(), 12.5f);

    ASSERT_EQ(floor.polygons().size(), 1u);
    const CMPolygon& polygon = *floor.polygons()[0];
    EXPECT_EQ(polygon.polygonType(), MPolygonTypeSubLocation);
    EXPECT_THAT(polygon.locIDs(), ElementsAre(1, 2));
    EXPECT_THAT(polygon.subLocIDs(), ElementsAre(7));
    ASSERT_EQ(polygon.pointsArray().size(), 2u);
    EXPECT_EQ(polygon.pointsArray()[1]->x(), 0.3f);
    // Polygon points carry floor level 0, whereas control points take their floor's level, as the
    // entrance check below shows.
    EXPECT_EQ(polygon.pointsArray()[1]->floorLevel(), 0);

    // Stairs point 6 appears twice in the full list, while each typed list below holds it once.
    EXPECT_THAT(ids(floor.controlPoints()), ElementsAre(5, 6, 6, 7));
    EXPECT_THAT(ids(floor.stairs()), ElementsAre(6));
    EXPECT_THAT(ids(floor.sublocations()), ElementsAre(7));
    EXPECT_THAT(ids(floor.entrances()), ElementsAre(5));
    EXPECT_THAT(ids(floor.exits()), ElementsAre(5));
    // Both give the id of the single entrance or exit point; an edge case below expects -1 when
    // there is none.
    EXPECT_EQ(floor.entrance(), 5);
    EXPECT_EQ(floor.exit(), 5);
    EXPECT_EQ(floor.controlPoints()[1], floor.stairs()[0]); // the same object, not a copy

    const CMControlPoint& entrance = *floor.controlPoints()[0];
    EXPECT_EQ(entrance.pointType(), MPointTypeMallEntrance);
    EXPECT_EQ(entrance.floorLevel(), 1);
    EXPECT_THAT(entrance.siblings(), ElementsAre(6)); // ids 0 and below are dropped
    // Counterpart id 0 is dropped the same way as the sibling ids.
    EXPECT_THAT(floor.controlPoints()[1]->counterParts(), ElementsAre(106));
    const CMControlPoint& section = *floor.controlPoints()[3];
    // The locid text "3," ends in an empty item, which reads as 0 rather than being dropped; an
    // edge case shows only sub-loc-entrance points get these lists.
    EXPECT_THAT(section.locIDs(), ElementsAre(3, 0));
    EXPECT_THAT(section.subLocIDs(), ElementsAre(7));
    EXPECT_THAT(section.mapLocIDs(), ElementsAre(11, 12));

    // A floor with no name attribute takes its level as the name.
    EXPECT_EQ(map->floors()[1]->name(), "2");
    EXPECT_THAT(map->floors()[1]->controlPoints(), IsEmpty());
}

// One row of the edge-case table: a label for SCOPED_TRACE, the document, and the checks run on
// the parsed model.
struct EdgeCase {
    const char* name;
    std::string xml;
    std::function<void(const CMapMetaData&)> check;
};

TEST(CMapMetadataParser, EdgeCases)
{
    // Both version cases parse this same document, so only the version string differs; the L5
    // polygon comes before the background-image and the L3 polygon after it.
    const auto layers = [](const char* version) {
        return mapXml(R"(<layer id="L3" minZoomLevel="3"/><layer id="L5" minZoomLevel="5"/>)"
                      + floorXml(R"(<polygon type="sub-location" layerId="L5"/>
                                    <background-image width="10" height="2048"/>
                                    <polygon type="sub-location" layerId="L3"/>)"),
            version);
    };
    const EdgeCase cases[] = {
        {"version 2.01 ignores layers", layers("2.01"),
            [](const CMapMetaData& m) { EXPECT_THAT(m.floors()[0]->availableZoomLevels(), ElementsAre(4, 2, 1)); }},
        {"version 2.02 uses layers; those before the background are lost", layers("2.02"),
            [](const CMapMetaData& m) {
                // Only L3's minZoomLevel 3 joins the list, between 4 and 2, because the L5 polygon
                // came before the background; the list then has four entries while zoomLevelsCount
                // reads 3.
                EXPECT_THAT(m.floors()[0]->availableZoomLevels(), ElementsAre(4, 3, 2, 1));
                EXPECT_EQ(m.floors()[0]->zoomLevelsCount(), 3);
            }},
        {"floor without level or name", mapXml(floorXml("", "")),
            [](const CMapMetaData& m) {
                // A missing level reads as 0, and the name then falls back to that level, giving
                // "0".
                EXPECT_EQ(m.floors()[0]->level(), 0);
                EXPECT_EQ(m.floors()[0]->name(), "0");
            }},
        {"floor with an empty name", mapXml(floorXml("", "level=\"-2\" name=\"\"")),
            [](const CMapMetaData& m) { EXPECT_EQ(m.floors()[0]->name(), "-2"); }},
        {"unknown coordinate position is not stored",
            mapXml(R"(<geolocation><coordinate position="middle" lat="1" lng="2"/><coordinate lat="1"/>
                      <coordinate position="lb"/></geolocation>)"),
            [](const CMapMetaData& m) {
                // Of three coordinates only the lb one is kept: "middle" is not a known position
                // and the second has none; the kept one has no lat, so its latitude reads 0.
                ASSERT_EQ(m.coordinates().size(), 1u);
                EXPECT_EQ(m.coordinates()[0]->position(), MCoordinatePositionBottomLeft);
                EXPECT_EQ(m.coordinates()[0]->latitude(), 0.0);
            }},
        {"polygons other than sub-locations are dropped with their ids",
            mapXml(floorXml(R"(<polygon type="generic-wall"><locid>4</locid><point x="1" y="1"/></polygon>
                               <polygon><point x="1" y="1"/></polygon>)")),
            [](const CMapMetaData& m) { EXPECT_THAT(m.floors()[0]->polygons(), IsEmpty()); }},
        {"control point missing one of id, x, y, type is skipped with its links",
            mapXml(controlPoints(R"(<point id="1" x="0.1" y="0.1"><siblings><sibling id="2"/></siblings></point>
                                    <point id="2" x="0.1" y="0.1" type="bogus"/>)")),
            [](const CMapMetaData& m) {
                // Point 1 has no type, so it and its sibling list are skipped; point 2 has an
                // unknown type, yet it is kept and reads as normal.
                ASSERT_EQ(m.floors()[0]->controlPoints().size(), 1u);
                EXPECT_EQ(m.floors()[0]->controlPoints()[0]->ident(), 2);
                EXPECT_EQ(m.floors()[0]->controlPoints()[0]->pointType(), MPointTypeNormal);
                EXPECT_THAT(m.floors()[0]->controlPoints()[0]->siblings(), IsEmpty());
            }},
        {"entrance and exit flags need the exact text true",
            mapXml(controlPoints(R"(<point id="1" x="0" y="0" type="mall-entrance" entrance="TRUE" exit="yes"/>
                                    <point id="2" x="0" y="0" type="normal" entrance="true"/>)")),
            [](const CMapMetaData& m) {
                // TRUE and yes are not accepted, and point 2 has entrance="true" but type normal,
                // so it does not count as an entrance either.
                EXPECT_THAT(m.floors()[0]->entrances(), IsEmpty());
                EXPECT_THAT(m.floors()[0]->exits(), IsEmpty());
                EXPECT_EQ(m.floors()[0]->entrance(), -1);
            }},
        {"location ids only on sub-location entrances",
            mapXml(controlPoints(R"(<point id="1" x="0" y="0" type="stairs" locid="4" sublocid="5"/>)")),
            [](const CMapMetaData& m) { EXPECT_THAT(m.floors()[0]->controlPoints()[0]->locIDs(), IsEmpty()); }},
        {"store id text is trimmed, background text kept as is",
            mapXml(" <storeid>  12  </storeid>" + floorXml("<background-image> a b.png\n</background-image>")),
            [](const CMapMetaData& m) {
                // The spaces around 12 do not stop the number from reading, while the background
                // name keeps its leading space and trailing newline.
                EXPECT_EQ(m.storeID(), 12);
                EXPECT_EQ(m.floors()[0]->background(), " a b.png\n");
            }},
        {"CDATA text is ignored; it splits the text around it",
            mapXml("<storeid><![CDATA[42]]></storeid>"
                   + floorXml("<background-image>a<![CDATA[b]]>c</background-image>")),
            [](const CMapMetaData& m) {
                // The store id whose only text is CDATA gets no text and stays 0; for the
                // background, the later text node replaces the earlier one instead of being
                // appended.
                EXPECT_EQ(m.storeID(), 0);
                EXPECT_EQ(m.floors()[0]->background(), "c"); // two text nodes: "a", then "c"
            }},
        {"comments split text nodes", mapXml("<storeid>1<!-- x -->2</storeid>"),
            [](const CMapMetaData& m) { EXPECT_EQ(m.storeID(), 2); }},
        {"a pretty-printed text node is read whole",
            mapXml("<storeid>\n    12\n</storeid>" + floorXml("<north-orientation>\n  4&#50;.5\n</north-orientation>")),
            [](const CMapMetaData& m) {
                // Line breaks and indentation inside the text do not split the number, and the
                // character reference inside the orientation is joined with the digits around it
                // into one value.
                EXPECT_EQ(m.storeID(), 12);
                EXPECT_EQ(m.floors()[0]->northOrientation(), 42.5f);
            }},
        {"entities are decoded in text and attributes",
            mapXml("<storeid>1&#50;</storeid>" + floorXml("", "level=\"&#51;\" name=\"A &amp; B\"")),
            [](const CMapMetaData& m) {
                // References resolve in attribute values as in element text, including the level
                // attribute, which is then read as a number.
                EXPECT_EQ(m.storeID(), 12);
                EXPECT_EQ(m.floors()[0]->level(), 3);
                EXPECT_EQ(m.floors()[0]->name(), "A & B");
            }},
        {"polygon id lists split across entity references",
            mapXml(floorXml(R"(<polygon type="sub-location"><locid>1&#44;2</locid><sublocid>3,,</sublocid></polygon>)")),
            [](const CMapMetaData& m) {
                // The decoded reference splits 1 and 2 into two ids, while each empty item in
                // "3,," reads as 0, so the list keeps two zeros.
                EXPECT_THAT(m.floors()[0]->polygons()[0]->locIDs(), ElementsAre(1, 2));
                EXPECT_THAT(m.floors()[0]->polygons()[0]->subLocIDs(), ElementsAre(3, 0, 0));
            }},
        {"unknown elements and attributes change nothing",
            mapXml("<extra a=\"1\"><storeid>7</storeid></extra><floors><floor level=\"1\" colour=\"red\">"
                   "<decor><point x=\"1\" y=\"1\"/></decor></floor></floors>"),
            [](const CMapMetaData& m) {
                // The storeid inside an unknown wrapper element is still read, whereas a point
                // inside the unknown decor element is not taken as a control point.
                EXPECT_EQ(m.storeID(), 7);
                EXPECT_THAT(m.floors()[0]->controlPoints(), IsEmpty());
            }},
        {"huge background height cannot hang the parse",
            mapXml(floorXml(R"(<background-image width="1e39" height="1e39"/>)")),
            [](const CMapMetaData& m) {
                // 1e39 does not fit a float; the size reads as 0 by 0 and the zoom list shrinks to
                // the single level 1.
                EXPECT_EQ(m.floors()[0]->mapSize(), (Size{0, 0}));
                EXPECT_THAT(m.floors()[0]->availableZoomLevels(), ElementsAre(1));
            }},
        {"coordinates and control points beyond the map are kept as read",
            mapXml(controlPoints(R"(<point id="2147483648" x="-0.5" y="7" type="normal"/>)")),
            [](const CMapMetaData& m) {
                const auto& point = *m.floors()[0]->controlPoints()[0];
                // 2147483648 is one past the int32 maximum and is clamped to 2147483647, while x
                // and y outside 0 to 1 are left unclamped.
                EXPECT_EQ(point.ident(), 2147483647);
                EXPECT_EQ(point.x(), -0.5f);
                EXPECT_EQ(point.y(), 7.0f);
            }},
    };
    for (const EdgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto map = parseMap(c.xml);
        // ASSERT_TRUE returns from the whole test, so a failed parse ends the loop instead of
        // dereferencing a null model.
        ASSERT_TRUE(map);
        c.check(*map);
    }
}

TEST(CMapMetadataParser, StrayEndTagsKeepTheDepthInsideTheStack)
{
    // </locid> outside a polygon pops although its start pushed nothing; repeated at
    // the document level it must stop at 0 and the parse must go on normally.
    std::string stray;
    // Forty rounds give 80 such end tags at the document level, ahead of the real content.
    for (int i = 0; i < 40; ++i)
        stray += "<locid></locid><sublocid></sublocid>";
    const auto map = parseMap(mapXml(stray + "<storeid>5</storeid>" + controlPoints(R"(<point id="1" x="0" y="0" type="normal"/>)")));
    // The store id and the control point that follow the stray tags must both still be read.
    EXPECT_EQ(map->storeID(), 5);
    EXPECT_EQ(onlyFloor(map).controlPoints().size(), 1u);
}

TEST(CMapMetadataParser, ResultDoesNotDependOnHowTheTextIsSplit)
{
    // Expat delivers text in pieces at line breaks and at its buffer ends; feeding a
    // file in chunks of every size must give the same model.
    test::TempDir dir;
    // 70000 spaces ahead of the store id and inside north-orientation push that text across reader
    // buffer boundaries.
    std::string padding(70000, ' ');
    const std::string xml = mapXml(padding + "<storeid>\n 1234\n</storeid>"
        + floorXml("<north-orientation>" + padding + "-98.25</north-orientation>"
            "<background-image>" + std::string(100000, 'b') + ".png</background-image>"));
    const std::string file = dir.write("project.xml", xml);
    const auto parser = CMapMetadataParser::create();
    // parseFile reads the document from disk, so the reader, not the test, decides where the text
    // is cut.
    ASSERT_TRUE(parser->parseFile(file));
    EXPECT_EQ(parser->mapMetaData()->storeID(), 1234);
    EXPECT_EQ(onlyFloor(parser->mapMetaData()).northOrientation(), -98.25f);
    // 100000 b characters plus ".png" make 100004 bytes, so the whole background text has to be
    // put back together from all its pieces.
    EXPECT_EQ(onlyFloor(parser->mapMetaData()).background().size(), 100004u);
}

TEST(CMapMetadataParser, MalformedFileKeepsWhatWasReadBeforeTheError)
{
    const auto parser = CMapMetadataParser::create();
    const std::string xml = mapXml("<storeid>9</storeid><geolocation><coordinate position=\"lt\"/></geolocation>"
                                   "<floors><floor level=\"1\"></floor><floor level=\"2\"><oops></floor>");
    // The unclosed oops element makes </floor> a mismatched tag, so parseData returns false.
    EXPECT_FALSE(parser->parseData(xml));
    const auto& map = parser->mapMetaData();
    // Everything closed before the error stays in the model: the store id, the coordinate and the
    // first floor.
    EXPECT_EQ(map->storeID(), 9);
    EXPECT_EQ(map->coordinates().size(), 1u);
    ASSERT_EQ(map->floors().size(), 1u); // the open floor is never closed
    EXPECT_EQ(map->floors()[0]->level(), 1);
    EXPECT_THAT(parser->errorDescription(), ::testing::HasSubstr("mismatched tag"));

    // A later successful parse on the same parser replaces the model and clears the error text.
    EXPECT_TRUE(parser->parseData(mapXml("<storeid>3</storeid>")));
    EXPECT_EQ(parser->mapMetaData()->storeID(), 3);
    EXPECT_EQ(parser->errorDescription(), "");
}

TEST(CMapMetadataParser, NestingDeeperThanTheStateStackFailsTheParse)
{
    const auto parser = CMapMetadataParser::create();
    std::string open, close;
    // kStateStackSize + 5 nested control-points overflow the state stack before the inner storeid
    // is reached, so the store id stays 4.
    for (int i = 0; i < CMapMetadataParser::kStateStackSize + 5; ++i) {
        open += "<control-points>";
        close += "</control-points>";
    }
    EXPECT_FALSE(parser->parseData(mapXml("<storeid>4</storeid>" + open + "<storeid>8</storeid>" + close)));
    EXPECT_EQ(parser->mapMetaData()->storeID(), 4);
    EXPECT_THAT(parser->errorDescription(), ::testing::HasSubstr("nested too deeply"));

    // 28 levels below the document still fit.
    open.clear();
    close.clear();
    // The same parser is reused after the failure; two fewer levels than the stack size must still
    // parse.
    for (int i = 0; i < CMapMetadataParser::kStateStackSize - 2; ++i) {
        open += "<siblings>";
        close += "</siblings>";
    }
    EXPECT_TRUE(parser->parseData(mapXml(open + close)));
}

TEST(CMapMetadataParser, HostileDocumentsAreRefused)
{
    test::TempDir dir;
    const std::string secret = dir.write("secret.txt", "77");
    // The external entity points at a temporary file holding 77; the store id must not take that
    // value.
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE map-metadata [<!ENTITY x SYSTEM \"file://"
        + secret + "\">]><map-metadata><storeid>&x;</storeid></map-metadata>";
    std::string laughs = "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a0 \"1234567890\">";
    // Each entity from a1 to a12 holds ten references to the one before, and a0 is 10 bytes, so a1
    // expands to 100 bytes and a12 to 10^13.
    for (int i = 1; i <= 12; ++i) {
        laughs += "<!ENTITY a" + std::to_string(i) + " \"";
        for (int r = 0; r < 10; ++r)
            laughs += "&a" + std::to_string(i - 1) + ";";
        laughs += "\">";
    }
    laughs += "]><map-metadata><storeid>&a12;</storeid></map-metadata>";

    const auto parser = CMapMetadataParser::create();
    // The return value is not checked here; only the store id staying 0 matters.
    parser->parseData(external);
    EXPECT_EQ(parser->mapMetaData()->storeID(), 0); // the file was never read
    EXPECT_FALSE(parser->parseData(laughs)); // stopped by the amplification limit, long before 10^13 bytes
    EXPECT_THAT(parser->errorDescription(), ::testing::HasSubstr("amplification"));
}

TEST(CMapMetadataParser, ReadsTheEncodingsThePlatformReaderTakes)
{
    struct Case {
        const char* encoding;
        std::string name; // the floor's name, in that encoding
        std::string expected; // as UTF-8; empty: the encoding is refused
    };
    const Case cases[] = {
        {"windows-1252", "Caf\xe9 \x80 \x93" "Bio\x94", "Caf\u00e9 \u20ac \u201cBio\u201d"},
        {"ISO-8859-5", "\xba\xd0\xd1\xd8\xdd\xd5\xe2 304", "\u041a\u0430\u0431\u0438\u043d\u0435\u0442 304"},
        {"ISO-8859-15", "\xa4 \xbd", "\u20ac \u0153"},
        {"KOI8-R", "\xeb\xc1\xc6\xc5", "\u041a\u0430\u0444\u0435"},
        {"Shift_JIS", "\x93\x58 B1", "\u5e97 B1"},
        {"EUC-JP", "\xc5\xb9 \x8f\xb0\xa1", "\u5e97 \u4e02"},
        {"Big5", "\xa9\xb1", "\u5e97"},
        // Characters whose length the first byte leaves open, markup bytes that are not
        // ASCII's, and names nobody knows.
        {"GB18030", "\x81\x30\x81\x30", ""},
        {"UTF-7", "+AOk-", ""},
        {"EBCDIC-US", "\xc1", ""},
        {"x-no-such-encoding", "A", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // A fresh parser for each encoding keeps one case's model and error text out of the next.
        const auto parser = CMapMetadataParser::create();
        const std::string xml = std::string("<?xml version=\"1.0\" encoding=\"") + c.encoding
            + "\"?><map-metadata><storeid>5</storeid><floors><floor level=\"1\" name=\"" + c.name
            + "\"/></floors></map-metadata>";
        const bool ok = parser->parseData(xml);
        // An empty expected string marks an encoding that must be refused with an error naming it.
        if (c.expected.empty()) {
            EXPECT_FALSE(ok);
            EXPECT_THAT(parser->errorDescription(),
                ::testing::HasSubstr(std::string("the encoding \"") + c.encoding + "\" is not supported"));
            continue;
        }
        // On failure the parser's error text is added to the test message.
        EXPECT_TRUE(ok) << parser->errorDescription();
        EXPECT_EQ(parser->mapMetaData()->storeID(), 5);
        EXPECT_EQ(onlyFloor(parser->mapMetaData()).name(), c.expected);
    }
}

TEST(CMapMetadataParser, UnreadableFileChangesNothing)
{
    test::TempDir dir;
    const auto parser = CMapMetadataParser::create();
    EXPECT_FALSE(parser->parseFile(dir / "missing.xml"));
    // A folder cannot be read as a file either.
    EXPECT_FALSE(parser->parseFile(dir.path().string())); // a folder
    // Unlike a malformed document, an unreadable file leaves no model at all, so mapMetaData stays
    // null.
    EXPECT_EQ(parser->mapMetaData(), nullptr);
}

TEST(CMapMetadataParser, TypeNamesMapToTheirNumbers)
{
    // Matching is case-sensitive: Sub-Location falls through to 5, the same value as empty text
    // and null.
    const std::pair<const char*, int32_t> polygons[] = {{"generic-area", 1}, {"generic-section", 2},
        {"generic-wall", 3}, {"sub-location", 4}, {"Sub-Location", 5}, {"", 5}, {nullptr, 5}};
    for (const auto& [text, value] : polygons)
        EXPECT_EQ(CMapMetadataParser::polygonTypeFromString(text), value) << (text ? text : "null");
    // An unknown or null point type gives 0, the value "normal" also maps to.
    const std::pair<const char*, int32_t> points[] = {{"mid-point", 2}, {"mall-entrance", 3}, {"one-way", 1},
        {"stairs", 4}, {"sub-loc-entrance", 5}, {"normal", 0}, {nullptr, 0}};
    for (const auto& [text, value] : points)
        EXPECT_EQ(CMapMetadataParser::controlPointTypeFromString(text), value) << (text ? text : "null");
    // lt, rt, lb and rb map to 0 through 3; uppercase LT and null give -1, as the unknown position
    // did that the edge cases show is not stored.
    const std::pair<const char*, int32_t> positions[] = {
        {"lb", 2}, {"rb", 3}, {"lt", 0}, {"rt", 1}, {"LT", -1}, {nullptr, -1}};
    for (const auto& [text, value] : positions)
        EXPECT_EQ(CMapMetadataParser::coordinatePositionFromString(text), value) << (text ? text : "null");
}

class RecordingDelegate : public IMapParserDelegate {
public:
    // Reads the store id from the parser when the callback runs, not when the parse finished.
    void parseDone(const std::shared_ptr<CMapMetadataParser>& parser) override
    {
        storeIds.push_back(parser->mapMetaData()->storeID());
    }
    std::vector<int32_t> storeIds;
};

TEST(CMapMetadataParser, ParseDoneArrivesLaterOnTheMainLoop)
{
    // Drains tasks left by earlier tests so that the count checked at the end covers only this
    // test.
    MainLoop::main().runUntilIdle();
    auto delegate = std::make_shared<RecordingDelegate>();
    auto parser = CMapMetadataParser::create();
    parser->setDelegate(delegate);
    parser->parseData(mapXml("<storeid>1</storeid>"));
    EXPECT_THAT(delegate->storeIds, IsEmpty()); // not during the parse
    parser->parseData("<broken");
    parser.reset(); // the pending call keeps the parser alive
    MainLoop::main().runUntilIdle();
    // The first parse read store id 1, but the broken parse replaced the model before the loop
    // ran, so both callbacks read 0.
    EXPECT_THAT(delegate->storeIds, ElementsAre(0, 0)); // each call sees the parser as it is then

    auto gone = std::make_shared<RecordingDelegate>();
    auto second = CMapMetadataParser::create();
    second->setDelegate(gone);
    second->parseData(mapXml("<storeid>2</storeid>"));
    gone.reset();
    // runUntilIdle returns the number of tasks it ran; the test held the delegate's only
    // shared_ptr, so it expects the parser not to keep the delegate alive and nothing to be
    // recorded.
    EXPECT_EQ(MainLoop::main().runUntilIdle(), 1u); // runs, and calls no one
}

} // namespace
} // namespace plexa
