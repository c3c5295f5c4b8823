#pragma once

namespace plexa {

// The library's version as a number (2.0) and as its identification string.
extern const double PlexaVersionNumber;
extern const char PlexaVersionString[];

} // namespace plexa
