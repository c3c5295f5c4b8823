#pragma once

#include "Platform/Geometry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What plexa-viewer is asked to show, read from its command line.

namespace plexa::viewer {

class ViewerOptions {
public:
    static constexpr const char* kUsage
        = "usage: plexa-viewer PATH [--list LIST.json] [--floor N] [--size WxH] [--verbose]\n"
          "\n"
          "Opens a store map in a window and lets you use it as a shopper would: drag to pan, wheel or\n"
          "pinch to zoom about the pointer, double-click to zoom in, control-click (a two-finger tap)\n"
          "to zoom out, shift-drag to turn the map; click floors, zoom buttons, pins and callouts.\n"
          "\n"
          "  PATH            a bundle folder, its project.xml, or a bundle zip archive\n"
          "  --list FILE     a shopping list (products.json's shape): its pins and the route\n"
          "  --floor N       the floor shown first (the first valid one by default)\n"
          "  --size WxH      the window's size in points (1024x768 by default)\n"
          "  --verbose       print each finger change, 'ready' once shown, and 'idle N' each time\n"
          "                  the map has settled\n"
          "\n"
          "exit codes: 0 ok, 2 cannot read PATH or LIST, or no such floor, 3 project.xml not\n"
          "            well-formed, 64 wrong usage, 69 no display to open a window on\n";
    // A side larger than this would ask for gigabytes of pixels.
    static constexpr int kMaxSide = 8192;

    // Reads the arguments after the program's name; an empty string when they are
    // fine, else what is wrong with them.
    std::string parse(const std::vector<std::string>& args);

    std::string path;
    std::string list;
    std::optional<int32_t> floor;
    Size size {1024, 768};
    bool verbose = false;
    bool help = false;
};

} // namespace plexa::viewer
