#pragma once

// Everything a host needs to open a map bundle, ask it questions, draw its tiles and route through it.

#include "PlexaVersion.h"

#include "Platform/Foundation/MainLoop.h"

#include "MapController/GraphProcessor/FMShoppingList.h"
#include "MapController/GraphProcessor/GraphContainer.h"
#include "MapController/GraphProcessor/Router.h"

#include "MapData/CMapMetaData.h"
#include "MapData/CMapMetadataParser.h"
#include "MapData/MapAudit.h"
#include "MapData/MapBundle.h"
#include "MapData/MapBundleParser.h"
#include "MapData/MapValidator.h"
#include "MapData/ZOOM.h"
#include "MapData/ZipArchive.h"
