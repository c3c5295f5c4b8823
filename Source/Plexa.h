#pragma once

// Everything a host needs to open a map bundle, ask it questions, show it in a map view
// with its overlays, route through it and draw the routes, and call the store's web service.

#include "PlexaVersion.h"

#include "Platform/Foundation/MainLoop.h"
#include "Platform/UI/Window.h"

#include "MapController/CMapImageGenerator.h"
#include "MapController/ControlPoint.h"
#include "MapController/ImageItem.h"
#include "MapController/MapController.h"
#include "MapController/MapProjection.h"
#include "MapController/PulsingHaloLayer.h"
#include "MapController/SampleSettings.h"
#include "MapController/RouteDrawer.h"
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

#include "Overlays/CalloutMessageOverlay.h"
#include "Overlays/CustomOverlay.h"
#include "Overlays/CustomPathOverlay.h"
#include "Overlays/DirectionOverlay.h"
#include "Overlays/MapIconsOverlay.h"
#include "Overlays/ShoppingListRouteOverlay.h"
#include "Overlays/UserLocationOverlay.h"

#include "Services/FakeUPCsAndCouponsProvider.h"
#include "Services/Request.h"
