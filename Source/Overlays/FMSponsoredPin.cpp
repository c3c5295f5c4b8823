/*
 * Stores a sponsored pin's circle image, falling back to the bundled default at the main screen's
 * scale.
 */
#include "Overlays/FMSponsoredPin.h"

#include "Platform/Graphics/ImageCache.h"
#include "Platform/UI/Screen.h"

namespace plexa {

void FMSponsoredPin::setPinCircleImage(std::shared_ptr<Image> image)
{
    pinCircleImage_ = image ? std::move(image) : ImageCache::shared().imageNamed(kDefaultCircleImageName, Screen::mainScale());
}

} // namespace plexa
