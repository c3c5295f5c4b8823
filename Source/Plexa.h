#pragma once

// Everything a host needs to open a map bundle, ask it questions and draw its tiles.

#include "PlexaVersion.h"

#include "Platform/Foundation/MainLoop.h"

#include "MapData/CMapMetaData.h"
#include "MapData/CMapMetadataParser.h"
#include "MapData/MapAudit.h"
#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "MapData/MapValidator.h"
#include "MapData/ZOOM.h"
#include "MapData/ZipArchive.h"
