/*
 * Parses a store map's XML with Expat into a CMapMetaData, either from memory or from a file read
 * in 64 KiB chunks. Each parse runs begin, then feeds bytes through a Reader whose static
 * callbacks forward to startElement, endElement, characters and flushText, then calls finish,
 * which records the error and posts parseDone to the delegate on the main loop. A small stack of
 * state codes tracks which recognised element is open: storeID, geolocation and floors reset it to
 * depth 1, and nested elements push and pop. The floor, polygon, control point and coordinate
 * under construction are held in members and attached to their parent when their element closes.
 */
#include "MapData/CMapMetadataParser.h"

#include "MapData/XMLEncoding.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Foundation/NumberConversions.h"

#include <cstdio>
#include <cstring>
#include <limits>
#include <expat.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plexa {
namespace {

// Codes on the state stack: which recognised element is open.
enum StateCode : int32_t {
    // begin puts kStateDocument in slot 0; resetTo and push only write slots from 1 upward, so
    // slot 0 keeps it for the whole parse.
    kStateDocument = 0,
    kStateStoreID = 1,
    kStateGeolocation = 2,
    kStateCoordinate = 3,
    kStateFloors = 4,
    kStateFloor = 5,
    kStateBackground = 6,
    kStateNorthOrientation = 7,
    kStatePolygon = 8,
    kStatePolygonLocID = 9,
    kStatePolygonSubLocID = 10,
    kStateControlPoints = 11,
    kStateSiblings = 12,
    kStateCounterparts = 13,
    kStatePoint = 14,
};

// The entrance and exit attributes count only when they equal this text exactly.
constexpr const char* kTrue = "true";

// The elements the parser knows. Names are told apart once per tag, by their first
// letter and then in full: files hold many thousands of them.
enum class Element {
    Metadata, StoreID, Layer, Geolocation, Coordinate, Floors, Floor, Background, NorthOrientation, Polygon,
    LocID, SubLocID, ControlPoints, Point, Siblings, Sibling, Counterparts, Counterpart, Other,
};

// Every branch ends in a full strcmp, so a name gets a known Element only when it equals an entry
// exactly; the letter tests just narrow which entries get compared. name[1] is read only after
// name[0] matched, and && stops at the first mismatch, so a short name is never read past its
// terminator; an empty name falls to default.
Element elementOf(const char* name)
{
    const auto match = [name](const char* entry, Element element) {
        return std::strcmp(name, entry) == 0 ? element : Element::Other;
    };
    switch (name[0]) {
    case 'b':
        return match(kMapEntryFloorBackground, Element::Background);
    case 'c':
        if (name[1] == 'o' && name[2] == 'n')
            return match(kMapEntryControlPoints, Element::ControlPoints);
        if (name[1] == 'o' && name[2] == 'o')
            return match(kMapEntryCoordinate, Element::Coordinate);
        if (std::strcmp(name, kMapEntryControlPointCounterpart) == 0)
            return Element::Counterpart;
        return match(kMapEntryControlPointCounterparts, Element::Counterparts);
    case 'f':
        if (std::strcmp(name, kMapEntryFloor) == 0)
            return Element::Floor;
        return match(kMapEntryFloors, Element::Floors);
    case 'g':
        return match(kMapEntryGeolocation, Element::Geolocation);
    case 'l':
        if (std::strcmp(name, kMapEntryLayer) == 0)
            return Element::Layer;
        return match(kMapEntryPolygonLocationID, Element::LocID);
    case 'm':
        return match(kMapEntryMetadata, Element::Metadata);
    case 'n':
        return match(kMapEntryFloorNorthOrientation, Element::NorthOrientation);
    case 'p':
        if (std::strcmp(name, kMapEntryPolygonPoint) == 0)
            return Element::Point;
        return match(kMapEntryFloorPolygon, Element::Polygon);
    case 's':
        if (std::strcmp(name, kMapEntryControlPointSibling) == 0)
            return Element::Sibling;
        if (std::strcmp(name, kMapEntryControlPointSiblings) == 0)
            return Element::Siblings;
        if (std::strcmp(name, kMapEntryStoreID) == 0)
            return Element::StoreID;
        return match(kMapEntryPolygonSubLocationID, Element::SubLocID);
    default:
        return Element::Other;
    }
}

bool is(const char* name, const char* entry)
{
    return std::strcmp(name, entry) == 0;
}

// Expat passes attributes as a null-terminated array of name/value pairs, hence the step of two. A
// missing attribute gives nullptr, which callers treat as absent, not as empty.
const char* attribute(const char** attributes, const char* name)
{
    for (const char** a = attributes; a[0]; a += 2) {
        if (std::strcmp(a[0], name) == 0)
            return a[1];
    }
    return nullptr;
}

// Calls `add` with each comma-separated piece of `text` as an int32; an empty piece is 0.
template <typename Add>
void forEachId(std::string_view text, Add add)
{
    // add is always called at least once, so empty text still yields one piece. When find returns
    // npos, substr takes the rest of the text, and the loop ends after that last piece.
    for (;;) {
        const size_t comma = text.find(',');
        add(intValue(text.substr(0, comma)));
        if (comma == std::string_view::npos)
            return;
        text.remove_prefix(comma + 1);
    }
}

} // namespace

// The Expat session of one parse. Expat splits a text node at line breaks, entity
// references and buffer ends; the parser gathers the pieces and applies its text rules
// once per node, at the next markup event, so results never depend on how the bytes
// were chunked.
class CMapMetadataParser::Reader {
public:
    // Registers the owner, not the Reader, as Expat's user data, so the callbacks reach the
    // parser's state directly. reader_ is set last so that push can stop this session. If
    // XML_ParserCreate fails, no handlers are set: feed returns false and error reports out of
    // memory.
    explicit Reader(CMapMetadataParser& owner)
        : owner_(owner)
        , parser_(XML_ParserCreate(nullptr))
    {
        if (!parser_)
            return;
        XML_SetUserData(parser_, &owner_);
        XML_SetElementHandler(parser_, onStart, onEnd);
        XML_SetCharacterDataHandler(parser_, onText);
        XML_SetCdataSectionHandler(parser_, onCdataStart, onCdataEnd);
        XML_SetCommentHandler(parser_, onComment);
        XML_SetProcessingInstructionHandler(parser_, onInstruction);
        // Parameter entities and the external DTD subset are not parsed.
        XML_SetParamEntityParsing(parser_, XML_PARAM_ENTITY_PARSING_NEVER);
        // Passes refusedEncoding_, so error can name an encoding that was turned down.
        XMLEncoding::install(parser_, refusedEncoding_);
        owner_.reader_ = this;
    }
    ~Reader()
    {
        // Clearing the back pointer first means a push after the parse finds reader_ null and does
        // not call stop on a freed Expat parser.
        owner_.reader_ = nullptr;
        if (parser_)
            XML_ParserFree(parser_);
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    // Feeds the next bytes; false once the document has failed.
    bool feed(const char* bytes, size_t length, bool last)
    {
        if (!parser_)
            return false;
        // Expat takes an int length; each extra call costs it a rescan for line numbers.
        constexpr size_t kMaxChunk = size_t(std::numeric_limits<int>::max() / 2 + 1);
        do {
            const size_t n = std::min(length, kMaxChunk);
            const bool final = last && n == length;
            if (XML_Parse(parser_, bytes, int(n), final) != XML_STATUS_OK)
                return false;
            bytes += n;
            length -= n;
        } while (length > 0);
        return true;
    }

    // Called from push while Expat is inside a callback. A non-resumable stop makes the current
    // XML_Parse return an error, so feed reports failure.
    void stop() { XML_StopParser(parser_, XML_FALSE); }

    std::string error() const
    {
        if (!parser_)
            return "out of memory";
        const unsigned long line = XML_GetCurrentLineNumber(parser_);
        if (!refusedEncoding_.empty())
            return "line " + std::to_string(line) + ": the encoding \"" + refusedEncoding_ + "\" is not supported";
        // tooDeep_ is checked first because Expat's own code then only says the parse was aborted.
        const char* what = owner_.tooDeep_ ? "elements nested too deeply"
                                           : XML_ErrorString(XML_GetErrorCode(parser_));
        return "line " + std::to_string(line) + ": " + (what ? what : "error");
    }

private:
    static CMapMetadataParser& self(void* data) { return *static_cast<CMapMetadataParser*>(data); }

    static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes)
    {
        self(data).startElement(name, attributes);
    }
    static void XMLCALL onEnd(void* data, const XML_Char* name) { self(data).endElement(name); }
    static void XMLCALL onText(void* data, const XML_Char* text, int length)
    {
        self(data).characters(std::string_view(text, size_t(length)));
    }
    // Text gathered before the section is applied at its start. Text inside is dropped, because
    // characters skips it while inCdata_ is set.
    static void XMLCALL onCdataStart(void* data)
    {
        self(data).flushText();
        self(data).inCdata_ = true;
    }
    static void XMLCALL onCdataEnd(void* data)
    {
        self(data).inCdata_ = false;
        self(data).flushText();
    }
    // Comments and processing instructions also end a text node. For example, "12<!--x-->34"
    // inside storeID sets 12 and then 34, and the later value stays.
    static void XMLCALL onComment(void* data, const XML_Char*) { self(data).flushText(); }
    static void XMLCALL onInstruction(void* data, const XML_Char*, const XML_Char*) { self(data).flushText(); }

    CMapMetadataParser& owner_;
    XML_Parser parser_;
    std::string refusedEncoding_;
};

// finish calls shared_from_this, which needs the parser to be owned by a shared_ptr, as this
// factory ensures.
std::shared_ptr<CMapMetadataParser> CMapMetadataParser::create()
{
    return std::shared_ptr<CMapMetadataParser>(new CMapMetadataParser());
}

CMapMetadataParser::~CMapMetadataParser() = default;

// Each parse starts with a fresh CMapMetaData, so a result handed out earlier is not touched by a
// new parse, and with the stack at depth 0.
void CMapMetadataParser::begin()
{
    mapMetaData_ = std::make_shared<CMapMetaData>();
    floor_ = nullptr;
    polygon_ = nullptr;
    controlPoint_ = nullptr;
    currentCoordinate_ = nullptr;
    currentDepth_ = 0;
    stateStack_[0] = kStateDocument;
    text_.clear();
    inCdata_ = false;
    tooDeep_ = false;
    error_.clear();
}

void CMapMetadataParser::finish(bool wellFormed, std::string error)
{
    // After a too-deep abort, the stack no longer matches the pending text, so that text is not
    // applied; otherwise any text still gathered is applied here.
    if (!tooDeep_)
        flushText();
    error_ = wellFormed ? std::string() : std::move(error);
    if (delegate_.expired())
        return;
    // The posted task holds a shared pointer to the parser, keeping it alive until the task runs.
    // The delegate is held weakly and locked only then, so a delegate gone by that time gets
    // nothing.
    MainLoop::main().post([parser = shared_from_this(), delegate = delegate_] {
        if (const auto receiver = delegate.lock())
            receiver->parseDone(parser);
    });
}

// Feeds the whole buffer as the final piece. The result is false for malformed XML, a refused
// encoding or too-deep nesting; parseDone is posted either way.
bool CMapMetadataParser::parseData(std::string_view bytes)
{
    begin();
    Reader reader(*this);
    const bool ok = reader.feed(bytes.data(), bytes.size(), true);
    finish(ok, ok ? std::string() : reader.error());
    return ok;
}

bool CMapMetadataParser::parseFile(const std::string& path)
{
    // An unopenable path or a file that is not regular fails before begin runs, so the previous
    // result stays in place and no parseDone is posted.
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return false;
    }
    begin();
    bool ok;
    std::string error;
    {
        Reader reader(*this);
        std::string chunk(64 * 1024, '\0');
        for (;;) {
            const ssize_t n = read(fd, chunk.data(), chunk.size());
            if (n < 0) {
                ok = false;
                error = "read error";
                break;
            }
            // A read of 0 means end of file and is fed as an empty final chunk, so Expat can
            // report a document that ends early.
            ok = reader.feed(chunk.data(), size_t(n), n == 0);
            if (!ok)
                error = reader.error();
            if (!ok || n == 0)
                break;
        }
    }
    close(fd);
    finish(ok, error);
    return ok;
}

int32_t CMapMetadataParser::polygonTypeFromString(const char* text)
{
    if (!text)
        return MPolygonTypeOther;
    if (is(text, kPolygonTypeGenericArea))
        return MPolygonTypeGenericArea;
    if (is(text, kPolygonTypeGenericSection))
        return MPolygonTypeGenericSection;
    if (is(text, kPolygonTypeGenericWall))
        return MPolygonTypeGenericWall;
    if (is(text, kPolygonTypeSubLocation))
        return MPolygonTypeSubLocation;
    return MPolygonTypeOther;
}

int32_t CMapMetadataParser::controlPointTypeFromString(const char* text)
{
    if (!text)
        return MPointTypeNormal;
    if (is(text, kControlPointTypeMidPoint))
        return MPointTypeMidPoint;
    if (is(text, kControlPointTypeMallEntranse))
        return MPointTypeMallEntrance;
    if (is(text, kControlPointTypeOneWay))
        return MPointTypeOneWay;
    if (is(text, kControlPointTypeStairs))
        return MPointTypeStairs;
    if (is(text, kControlPointTypeSubLocEntrance))
        return MPointTypeSubLocEntrance;
    return MPointTypeNormal;
}

int32_t CMapMetadataParser::coordinatePositionFromString(const char* text)
{
    if (!text)
        return MCoordinatePositionUnknown;
    if (is(text, kCoordinatePositionBottomLeftString))
        return MCoordinatePositionBottomLeft;
    if (is(text, kCoordinatePositionBottomRightString))
        return MCoordinatePositionBottomRight;
    if (is(text, kCoordinatePositionTopLeftString))
        return MCoordinatePositionTopLeft;
    if (is(text, kCoordinatePositionTopRightString))
        return MCoordinatePositionTopRight;
    return MCoordinatePositionUnknown;
}

// A push beyond the stack fails the whole parse: nothing the file says past that
// depth can be placed, and the index must stay inside the stack.
bool CMapMetadataParser::push(int32_t code)
{
    // The new depth may be at most kStateStackSize - 1, the last valid index. For a stack of 8,
    // depth 7 is reachable and the next push fails.
    if (currentDepth_ + 1 >= kStateStackSize) {
        tooDeep_ = true;
        if (reader_)
            reader_->stop();
        return false;
    }
    stateStack_[size_t(++currentDepth_)] = code;
    return true;
}

// A top-level section replaces whatever depth is current with depth 1, regardless of what was left
// open before it.
void CMapMetadataParser::resetTo(int32_t code)
{
    currentDepth_ = 1;
    stateStack_[1] = code;
}

void CMapMetadataParser::pop()
{
    // The depth never goes below 0, so a stray closing tag cannot index before the stack.
    if (currentDepth_ > 0)
        --currentDepth_;
}

int32_t CMapMetadataParser::parentCode() const
{
    // At depth 0 the result is -1, which matches no state code, so a point there is neither a
    // control point nor a polygon point.
    return currentDepth_ > 0 ? stateStack_[size_t(currentDepth_ - 1)] : -1;
}

void CMapMetadataParser::startElement(const char* name, const char** attributes)
{
    // Once nesting has failed, later events are ignored, because the stack no longer matches the
    // document.
    if (tooDeep_)
        return;
    // Text gathered for the element still open is applied before this element can change the
    // stack.
    flushText();
    const Element element = elementOf(name);

    // Layers apply only to files with a version above 2.01, so the metadata element's version must
    // already have been read; it is 0 until then. A layer records its id and minimum zoom. Then
    // any element with a known layerId, met while slot 2 holds kStateFloor, adds that zoom to the
    // current floor; addFloorZoomLevel drops duplicates.
    if (double(mapMetaData_->version()) > 2.01) {
        if (element == Element::Layer) {
            const char* id = attribute(attributes, "id");
            const char* minZoom = attribute(attributes, "minZoomLevel");
            // A later layer with the same id replaces the earlier minimum zoom.
            if (id && minZoom)
                customLayersDictionary_[id] = minZoom;
        } else if (stateStack_[2] == kStateFloor) {
            if (const char* layerId = attribute(attributes, "layerId")) {
                const auto layer = customLayersDictionary_.find(layerId);
                if (layer != customLayersDictionary_.end() && floor_)
                    floor_->addFloorZoomLevel(floatValue(layer->second));
            }
        }
    }

    switch (element) {
    case Element::Metadata: {
        const char* version = attribute(attributes, "version");
        mapMetaData_->setVersion(version ? floatValue(version) : 0.0f);
        break;
    }
    case Element::StoreID:
        resetTo(kStateStoreID);
        break;
    case Element::Geolocation:
        resetTo(kStateGeolocation);
        break;
    case Element::Coordinate: {
        if (!push(kStateCoordinate))
            return;
        const int32_t position = coordinatePositionFromString(attribute(attributes, kMapEntryCoordinatePosition));
        // A coordinate with a missing or unknown position is not built, so its end tag adds
        // nothing.
        if (position == MCoordinatePositionUnknown) {
            currentCoordinate_ = nullptr;
        } else {
            const char* latitude = attribute(attributes, kMapEntryCoordinateLatitude);
            const char* longitude = attribute(attributes, kMapEntryCoordinateLongitude);
            currentCoordinate_ = std::make_shared<CMCoordinate>(position, latitude ? doubleValue(latitude) : 0.0,
                longitude ? doubleValue(longitude) : 0.0);
        }
        break;
    }
    case Element::Floors:
        resetTo(kStateFloors);
        break;
    case Element::Floor: {
        // A new floor replaces floor_; only the end tag adds it to the map. Without a name, the
        // level becomes the name; for example, level 2 gives "2".
        floor_ = std::make_shared<CMFloor>();
        if (const char* level = attribute(attributes, kFloorLevel))
            floor_->setLevel(intValue(level));
        const char* floorName = attribute(attributes, kFloorName);
        floor_->setName(floorName && *floorName ? std::string(floorName) : std::to_string(floor_->level()));
        push(kStateFloor);
        break;
    }
    case Element::Background:
        if (!push(kStateBackground))
            return;
        if (floor_) {
            const char* width = attribute(attributes, kBackgroundWidth);
            const char* height = attribute(attributes, kBackgroundHeight);
            // setMapSize clears and rebuilds the zoom levels, so levels added from layers count
            // only when they come after the background.
            floor_->setMapSize(Size{width ? floatValue(width) : 0.0f, height ? floatValue(height) : 0.0f});
        }
        break;
    case Element::NorthOrientation:
        push(kStateNorthOrientation);
        break;
    case Element::Polygon:
        polygon_ = nullptr;
        // Only sub-location polygons are built. Other types still push kStatePolygon, so their
        // points and ids are read but dropped while polygon_ stays null.
        if (polygonTypeFromString(attribute(attributes, kPolygonType)) == MPolygonTypeSubLocation) {
            polygon_ = std::make_shared<CMPolygon>();
            polygon_->setPolygonType(MPolygonTypeSubLocation);
        }
        push(kStatePolygon);
        break;
    case Element::ControlPoints:
        push(kStateControlPoints);
        break;
    case Element::Point: {
        if (!push(kStatePoint))
            return;
        const int32_t parent = parentCode();
        // A point is a control point when directly under controlPoints, and an outline point when
        // directly under a kept polygon; anywhere else it is only tracked on the stack.
        if (parent == kStateControlPoints) {
            startControlPoint(attributes);
        } else if (parent == kStatePolygon && polygon_) {
            const char* x = attribute(attributes, "x");
            const char* y = attribute(attributes, "y");
            // An outline point missing x or y is skipped; outline points get floor level 0.
            if (x && y)
                polygon_->addPoint(CMPoint::pointWithX(floatValue(x), floatValue(y)));
        }
        break;
    }
    case Element::LocID:
        // Id lists are read only as direct children of a polygon; elsewhere no state is pushed, so
        // their text is never gathered.
        if (stateStack_[size_t(currentDepth_)] == kStatePolygon)
            push(kStatePolygonLocID);
        break;
    case Element::SubLocID:
        if (stateStack_[size_t(currentDepth_)] == kStatePolygon)
            push(kStatePolygonSubLocID);
        break;
    case Element::Siblings:
        push(kStateSiblings);
        break;
    case Element::Counterparts:
        push(kStateCounterparts);
        break;
    case Element::Sibling:
    case Element::Counterpart: {
        const char* idText = attribute(attributes, "id");
        const int32_t id = idText ? intValue(idText) : 0;
        // Ids of 0 or below, which include a missing id, are dropped, as is any id while
        // controlPoint_ is null.
        if (id > 0 && controlPoint_) {
            if (element == Element::Sibling)
                controlPoint_->addSibling(id);
            else
                controlPoint_->addCounterpart(id);
        }
        break;
    }
    case Element::Layer:
    case Element::Other:
        break;
    }
}

void CMapMetadataParser::startControlPoint(const char** attributes)
{
    // A point missing x, y, id or type is not built, so controlPoint_ keeps what it held and the
    // end tag adds nothing new.
    const char* x = attribute(attributes, "x");
    const char* y = attribute(attributes, "y");
    const char* id = attribute(attributes, "id");
    const char* type = attribute(attributes, "type");
    if (!x || !y || !id || !type)
        return;
    controlPoint_ = std::make_shared<CMControlPoint>();
    controlPoint_->setX(floatValue(x));
    controlPoint_->setY(floatValue(y));
    // The floor level comes from the open floor; outside a floor it stays 0.
    if (floor_)
        controlPoint_->setFloorLevel(floor_->level());
    controlPoint_->setIdent(intValue(id));
    controlPoint_->setPointType(controlPointTypeFromString(type));

    // Only mall entrances read the entrance and exit attributes, and one point can be both. The
    // floor's entrance or exit id ends up as the last such point's id.
    if (controlPoint_->pointType() == MPointTypeMallEntrance && floor_) {
        const char* entrance = attribute(attributes, "entrance");
        if (entrance && is(entrance, kTrue)) {
            floor_->setEntrance(controlPoint_->ident());
            floor_->entrances().push_back(controlPoint_);
        }
        const char* exit = attribute(attributes, "exit");
        if (exit && is(exit, kTrue)) {
            floor_->setExit(controlPoint_->ident());
            floor_->exits().push_back(controlPoint_);
        }
    } else if (controlPoint_->pointType() == MPointTypeSubLocEntrance) {
        CMControlPoint& point = *controlPoint_;
        if (const char* ids = attribute(attributes, "locid"))
            forEachId(ids, [&](int32_t v) { point.addLocation(v); });
        if (const char* ids = attribute(attributes, "sublocid"))
            forEachId(ids, [&](int32_t v) { point.addSublocation(v); });
        if (const char* ids = attribute(attributes, "mapid"))
            forEachId(ids, [&](int32_t v) { point.addMapLocation(v); });
    }
}

void CMapMetadataParser::endElement(const char* name)
{
    if (tooDeep_)
        return;
    // Text of the closing element is applied before the pop, while its state is still on top of
    // the stack.
    flushText();

    switch (elementOf(name)) {
    case Element::StoreID:
    case Element::Geolocation:
    case Element::Floors:
        // Closing a top-level section drops the stack to depth 0, whatever was left open inside
        // it.
        currentDepth_ = 0;
        break;
    case Element::Coordinate:
        if (currentCoordinate_) {
            mapMetaData_->addCoordinate(currentCoordinate_);
            currentCoordinate_ = nullptr;
        }
        pop();
        break;
    case Element::Floor:
        // addFloor ignores null, so an end tag with no floor open adds nothing.
        mapMetaData_->addFloor(floor_);
        floor_ = nullptr;
        pop();
        break;
    case Element::Polygon:
        if (floor_ && polygon_)
            floor_->addPolygon(polygon_);
        polygon_ = nullptr;
        pop();
        break;
    case Element::Point:
        // This is checked before the pop, so parentCode is still the state around the point. A
        // stairs point enters controlPoints a second time through addStairsPoint, and a
        // sub-location entrance is also listed in sublocations.
        if (parentCode() == kStateControlPoints && controlPoint_ && floor_) {
            floor_->addControlPoint(controlPoint_);
            if (controlPoint_->pointType() == MPointTypeStairs)
                floor_->addStairsPoint(controlPoint_);
            else if (controlPoint_->pointType() == MPointTypeSubLocEntrance)
                floor_->addSublocation(controlPoint_);
            controlPoint_ = nullptr;
        }
        pop();
        break;
    case Element::Background:
    case Element::NorthOrientation:
    case Element::LocID:
    case Element::SubLocID:
    case Element::ControlPoints:
    case Element::Siblings:
    case Element::Counterparts:
        pop();
        break;
    case Element::Metadata:
    case Element::Layer:
    case Element::Sibling:
    case Element::Counterpart:
    case Element::Other:
        break;
    }
}

void CMapMetadataParser::characters(std::string_view text)
{
    // Text inside CDATA is ignored, and so is text after a too-deep abort.
    if (tooDeep_ || inCdata_)
        return;
    // Only these elements read their text; anything else is never gathered.
    switch (stateStack_[size_t(currentDepth_)]) {
    case kStateStoreID:
    case kStateBackground:
    case kStateNorthOrientation:
    case kStatePolygonLocID:
    case kStatePolygonSubLocID:
        text_.append(text);
        break;
    default:
        break;
    }
}

void CMapMetadataParser::flushText()
{
    // Runs at every markup event; with nothing gathered it returns at once.
    if (text_.empty())
        return;
    switch (stateStack_[size_t(currentDepth_)]) {
    case kStateStoreID:
        // The state on top decides where the text goes; for example, <storeID>42</storeID> sets
        // store id 42 when the end tag arrives.
        mapMetaData_->setStoreID(intValue(text_));
        break;
    case kStateBackground:
        if (floor_)
            floor_->setBackground(text_);
        break;
    case kStateNorthOrientation:
        if (floor_)
            floor_->setNorthOrientation(floatValue(text_));
        break;
    case kStatePolygonLocID:
        if (polygon_)
            forEachId(text_, [this](int32_t id) { polygon_->addLocation(id); });
        break;
    case kStatePolygonSubLocID:
        if (polygon_)
            forEachId(text_, [this](int32_t id) { polygon_->addSublocation(id); });
        break;
    default:
        break;
    }
    // The buffer is cleared in every case, so text never carries over into the next element.
    text_.clear();
}

} // namespace plexa
