#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Text forms of lists for the model's log descriptions: "(\n    a,\n    b\n)", the
// way the platform's collections print themselves.

namespace plexa {

std::string describeList(const std::vector<std::string>& items);
std::string describeList(const std::vector<int32_t>& ids);

template <typename T>
std::string describeList(const std::vector<std::shared_ptr<T>>& objects)
{
    std::vector<std::string> items;
    items.reserve(objects.size());
    for (const auto& object : objects)
        items.push_back(object->description());
    return describeList(items);
}

// printf into a std::string.
std::string formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace plexa
