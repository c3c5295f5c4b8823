#pragma once

#include "MapController/IRotatableView.h"
#include "Platform/UI/ImageView.h"

// The image view of an overlay item's pin in the tiled view. The content view keeps a
// rotatable one upright and of constant size on screen while the map turns and zooms,
// and a scalable one of constant size.

namespace plexa {

class ImageItemView : public ImageView, public IRotatableView {
public:
    explicit ImageItemView(std::shared_ptr<Image> image = nullptr);

    bool rotatable() const override { return rotatable_; }
    void setRotatable(bool rotatable) { rotatable_ = rotatable; }
    bool scalable() const override { return scalable_; }
    void setScalable(bool scalable) { scalable_ = scalable; }

private:
    bool rotatable_ = true;
    bool scalable_ = true;
};

} // namespace plexa
