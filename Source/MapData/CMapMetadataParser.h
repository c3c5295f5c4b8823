#pragma once

#include "MapData/CMapMetaData.h"
#include "MapData/IMapParserDelegate.h"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace plexa {

// Element and attribute names of project.xml.
inline constexpr const char* kMapEntryMetadata = "map-metadata";
inline constexpr const char* kMapEntryStoreID = "storeid";
inline constexpr const char* kMapEntryLayer = "layer";
inline constexpr const char* kMapEntryGeolocation = "geolocation";
inline constexpr const char* kMapEntryCoordinate = "coordinate";
inline constexpr const char* kMapEntryCoordinatePosition = "position";
inline constexpr const char* kMapEntryCoordinateLatitude = "lat";
inline constexpr const char* kMapEntryCoordinateLongitude = "lng";
inline constexpr const char* kMapEntryFloors = "floors";
inline constexpr const char* kMapEntryFloor = "floor";
inline constexpr const char* kFloorLevel = "level";
inline constexpr const char* kFloorName = "name";
inline constexpr const char* kMapEntryFloorBackground = "background-image";
inline constexpr const char* kBackgroundWidth = "width";
inline constexpr const char* kBackgroundHeight = "height";
inline constexpr const char* kMapEntryFloorNorthOrientation = "north-orientation";
inline constexpr const char* kMapEntryFloorPolygon = "polygon";
inline constexpr const char* kPolygonType = "type";
inline constexpr const char* kMapEntryPolygonLocationID = "locid";
inline constexpr const char* kMapEntryPolygonSubLocationID = "sublocid";
inline constexpr const char* kMapEntryControlPoints = "control-points";
inline constexpr const char* kMapEntryPolygonPoint = "point";
inline constexpr const char* kMapEntryControlPointSiblings = "siblings";
inline constexpr const char* kMapEntryControlPointSibling = "sibling";
inline constexpr const char* kMapEntryControlPointCounterparts = "counterparts";
inline constexpr const char* kMapEntryControlPointCounterpart = "counterpart";

// Reads project.xml into a CMapMetaData.
//
// A parse always yields a model: a file that is not well-formed keeps everything read
// before the error, and unknown elements, attributes and type names are skipped.
// Besides UTF-8 and UTF-16 the file may be in a single-byte encoding (windows-1252, the
// ISO 8859 parts...) or a multi-byte one such as Shift_JIS (see XMLEncoding); another
// fails the parse with an error that names it.
// External entities are never loaded and entity expansion is bounded by the XML
// reader's amplification limits. Elements nested deeper than the parser's state stack
// fail the parse. One parser may run several parses; each starts a new model but keeps
// the layers declared by earlier ones.
class CMapMetadataParser : public std::enable_shared_from_this<CMapMetadataParser> {
public:
    static constexpr int kStateStackSize = 30;

    // Owned by a shared_ptr so that parseDone can reach the delegate after the caller
    // has moved on, as the main loop runs it later.
    static std::shared_ptr<CMapMetadataParser> create();
    ~CMapMetadataParser();
    CMapMetadataParser(const CMapMetadataParser&) = delete;
    CMapMetadataParser& operator=(const CMapMetadataParser&) = delete;

    // False at once, with no delegate call and the model left as it was, when the file
    // cannot be opened or is not a regular file; else parseData's result, the file
    // being read in chunks rather than whole.
    bool parseFile(const std::string& path);
    // Parses `bytes` into a new model; true when the whole document was well-formed.
    // Afterwards the delegate, if any, gets parseDone on the main loop.
    bool parseData(std::string_view bytes);

    // The model of the last parse; null before the first.
    const std::shared_ptr<CMapMetaData>& mapMetaData() const { return mapMetaData_; }
    // Why the last parse failed ("line 3: mismatched tag"); empty after a success.
    const std::string& errorDescription() const { return error_; }

    std::weak_ptr<IMapParserDelegate> delegate() const { return delegate_; }
    void setDelegate(std::weak_ptr<IMapParserDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<CMCoordinate>& currentCoordinate() const { return currentCoordinate_; }
    void setCurrentCoordinate(std::shared_ptr<CMCoordinate> coordinate) { currentCoordinate_ = std::move(coordinate); }

    // The file's type names to their enumerations; null or unknown text gives the
    // fallback (MPolygonTypeOther, MPointTypeNormal, MCoordinatePositionUnknown).
    static int32_t polygonTypeFromString(const char* text);
    static int32_t controlPointTypeFromString(const char* text);
    static int32_t coordinatePositionFromString(const char* text);

private:
    class Reader;
    friend class Reader;

    CMapMetadataParser() = default;

    void begin();
    void finish(bool wellFormed, std::string error);
    bool push(int32_t code);
    void resetTo(int32_t code);
    void pop();
    int32_t parentCode() const;

    void startElement(const char* name, const char** attributes);
    void endElement(const char* name);
    void characters(std::string_view text);
    void flushText();
    void startControlPoint(const char** attributes);

    std::array<int32_t, kStateStackSize> stateStack_ {};
    int32_t currentDepth_ = 0;
    std::map<std::string, std::string> customLayersDictionary_;
    std::shared_ptr<CMapMetaData> mapMetaData_;
    std::shared_ptr<CMFloor> floor_;
    std::shared_ptr<CMPolygon> polygon_;
    std::shared_ptr<CMControlPoint> controlPoint_;
    std::shared_ptr<CMCoordinate> currentCoordinate_;
    std::weak_ptr<IMapParserDelegate> delegate_;

    // One text node, gathered from the pieces the reader delivers.
    std::string text_;
    bool inCdata_ = false;
    bool tooDeep_ = false;
    std::string error_;
    Reader* reader_ = nullptr;
};

} // namespace plexa
