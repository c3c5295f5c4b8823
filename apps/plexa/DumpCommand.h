#pragma once

#include <string>

namespace plexa::tool {

// plexa dump PATH: the whole map model as JSON on stdout.
int dumpCommand(const std::string& path);

} // namespace plexa::tool
