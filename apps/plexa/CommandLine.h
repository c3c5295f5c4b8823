#pragma once

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Reading the numbers of command-line options.

namespace plexa::tool {

// The whole text as a number, or nothing.
template <typename T>
std::optional<T> number(const std::string& text)
{
    T value {};
    const auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || problem != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Two numbers with `separator` between them ("1080x1920", "0.5,0.25"), or nothing.
template <typename T>
std::optional<std::pair<T, T>> numberPair(const std::string& text, char separator)
{
    const size_t at = text.find(separator);
    if (at == std::string::npos)
        return std::nullopt;
    const auto first = number<T>(text.substr(0, at));
    const auto second = number<T>(text.substr(at + 1));
    if (!first || !second)
        return std::nullopt;
    return std::pair {*first, *second};
}

// The items of a comma-separated list, empty ones included ("1,,2" has three).
inline std::vector<std::string> commaSeparated(const std::string& text)
{
    std::vector<std::string> items;
    for (size_t start = 0; start <= text.size();) {
        const size_t comma = std::min(text.find(',', start), text.size());
        items.push_back(text.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

} // namespace plexa::tool
