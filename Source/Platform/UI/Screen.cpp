/*
 * Keeps the screen's scale and interface orientation in two file-local variables. The static
 * accessors read and write them directly.
 */
#include "Platform/UI/Screen.h"

#include <cmath>

namespace plexa {
namespace {

double mainScaleValue = 1;
InterfaceOrientation orientationValue = InterfaceOrientation::Portrait;

} // namespace

double Screen::mainScale()
{
    return mainScaleValue;
}

void Screen::setMainScale(double scale)
{
    // Zero, negative, NaN or infinite scales leave the last valid value.
    if (scale > 0 && std::isfinite(scale))
        mainScaleValue = scale;
}

InterfaceOrientation Screen::interfaceOrientation()
{
    return orientationValue;
}

void Screen::setInterfaceOrientation(InterfaceOrientation orientation)
{
    orientationValue = orientation;
}

} // namespace plexa
