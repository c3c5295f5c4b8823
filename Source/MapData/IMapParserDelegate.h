#pragma once

#include <memory>

namespace plexa {

class CMapMetadataParser;

// Told when a parse has ended, successful or not. Called on the main loop
// (MainLoop::main()), after parseData/parseFile has returned.
class IMapParserDelegate {
public:
    virtual ~IMapParserDelegate() = default;
    virtual void parseDone(const std::shared_ptr<CMapMetadataParser>& parser) = 0;
};

} // namespace plexa
