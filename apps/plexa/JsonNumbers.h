#pragma once

namespace plexa::tool {

// The double whose shortest printed form is the shortest text that reads back as
// this float32 (0.1f prints as 0.1, not 0.10000000149011612).
double shortestFloat(float value);

} // namespace plexa::tool
