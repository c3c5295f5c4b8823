#pragma once

#include <string>
#include <vector>

namespace plexa::tool {

// plexa make-sample OUT [--floors N] [--seed S] [--size WxH] [--zip]: writes a sample
// store bundle (see SampleStore.h). `args` are the words after "make-sample". Shows
// progress on stderr when it is a terminal. Exit codes: 0 written, 2 OUT cannot be
// written or already exists, 64 wrong usage.
int makeSampleCommand(const std::vector<std::string>& args);

} // namespace plexa::tool
