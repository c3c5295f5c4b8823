/*
 * Defines the library's version number and its identification string.
 */
#include "PlexaVersion.h"

namespace plexa {

const double PlexaVersionNumber = 2.0;
const char PlexaVersionString[] = "@(#)PROGRAM:Plexa  PROJECT:Plexa-2\n";

} // namespace plexa
