#pragma once

// A view in the tiled view that the content view keeps readable on screen: a rotatable
// one upright and of constant size while the map turns and zooms, a scalable one of
// constant size (keeping its own turn). Pins and callouts are such views.

namespace plexa {

class IRotatableView {
public:
    virtual ~IRotatableView() = default;
    virtual bool rotatable() const = 0;
    virtual bool scalable() const = 0;
};

} // namespace plexa
