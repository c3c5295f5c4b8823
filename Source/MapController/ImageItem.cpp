/*
 * Describes an image item as text naming its address in memory.
 */
#include "MapController/ImageItem.h"

#include "MapData/Description.h"

namespace plexa {

std::string ImageItem::description() const
{
    return formatString("ImageItem %p", static_cast<const void*>(this));
}

} // namespace plexa
