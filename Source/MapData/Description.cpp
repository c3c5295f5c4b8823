/*
 * Builds the list text used in the model's log descriptions, plus printf output as a std::string;
 * the id overload turns each number into text and passes the result to the string overload.
 */
#include "MapData/Description.h"

#include <cstdarg>
#include <cstdio>

namespace plexa {

std::string describeList(const std::vector<std::string>& items)
{
    std::string text = "(\n";
    for (size_t i = 0; i < items.size(); ++i) {
        text += "    ";
        text += items[i];
        // A comma follows every item but the last, so {"a", "b"} gives "(\n    a,\n    b\n)" and
        // an empty list gives "(\n)".
        text += i + 1 < items.size() ? ",\n" : "\n";
    }
    return text + ")";
}

std::string describeList(const std::vector<int32_t>& ids)
{
    std::vector<std::string> items;
    items.reserve(ids.size());
    for (int32_t id : ids)
        items.push_back(std::to_string(id));
    return describeList(items);
}

std::string formatString(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures on a copy because this call consumes the va_list; a negative result from a bad
    // format leaves the text empty.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? size_t(length) : 0, '\0');
    if (length > 0)
        std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

} // namespace plexa
