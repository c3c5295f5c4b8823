#pragma once

#include <string>

namespace plexa::tool {

// plexa validate PATH [--json]: the validator's verdict and what a map author must fix.
int validateCommand(const std::string& path, bool json);

} // namespace plexa::tool
