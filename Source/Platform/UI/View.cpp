#include "Platform/UI/View.h"

namespace plexa {

View::View(const Rect& frame)
    : frame_(frame)
{
}

} // namespace plexa
