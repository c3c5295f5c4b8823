/*
 * Keeps a finger's positions in window coordinates and converts them to a view's bounds
 * coordinates when asked; moveTo keeps one step of history.
 */
#include "Platform/UI/Touch.h"

#include "Platform/UI/View.h"

namespace plexa {

Point Touch::locationInView(const View* view) const
{
    return view ? view->convertPointFromView(location_, nullptr) : location_;
}

Point Touch::previousLocationInView(const View* view) const
{
    return view ? view->convertPointFromView(previous_, nullptr) : previous_;
}

void Touch::moveTo(Point windowLocation)
{
    previous_ = location_;
    location_ = windowLocation;
}

} // namespace plexa
