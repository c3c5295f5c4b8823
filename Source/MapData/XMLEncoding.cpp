#include "MapData/XMLEncoding.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <memory>
#include <optional>
#include <string>

namespace plexa {
namespace {

// One converter to UTF-32 for the life of a parse.
class Converter {
public:
    explicit Converter(const char* encoding) : cd_(iconv_open("UTF-32LE", encoding)) {}
    ~Converter()
    {
        if (valid())
            iconv_close(cd_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    enum class Result { character, incomplete, invalid };
    // What the bytes are: exactly one character (put in `scalar`), the beginning of a
    // longer one, or nothing valid.
    Result convert(const char* bytes, size_t length, uint32_t& scalar)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(bytes);
        size_t inLeft = length;
        std::array<unsigned char, 8> out {};
        char* outPointer = reinterpret_cast<char*>(out.data());
        size_t outLeft = out.size();
        const size_t done = iconv(cd_, &in, &inLeft, &outPointer, &outLeft);
        if (done == size_t(-1) && errno == EINVAL)
            return Result::incomplete;
        // Stateful encodings may hold back output until flushed.
        if (done != size_t(-1))
            iconv(cd_, nullptr, nullptr, &outPointer, &outLeft);
        if (done == size_t(-1) || inLeft != 0 || out.size() - outLeft != 4)
            return Result::invalid;
        scalar = uint32_t(out[0]) | uint32_t(out[1]) << 8 | uint32_t(out[2]) << 16 | uint32_t(out[3]) << 24;
        return Result::character;
    }

private:
    iconv_t cd_;
};

constexpr int kLongestSequence = 3;

// How many bytes every character that starts with `prefix` takes: 0 when none does,
// nullopt when that differs from character to character or exceeds kLongestSequence.
std::optional<int> sequenceLength(Converter& converter, std::string prefix)
{
    bool complete = false;
    int longer = 0;
    prefix.push_back('\0');
    for (int next = 0; next < 256; ++next) {
        prefix.back() = char(next);
        uint32_t scalar = 0;
        switch (converter.convert(prefix.data(), prefix.size(), scalar)) {
        case Converter::Result::character:
            complete = true;
            break;
        case Converter::Result::incomplete: {
            if (prefix.size() >= size_t(kLongestSequence))
                return std::nullopt;
            const auto length = sequenceLength(converter, prefix);
            if (!length || (*length != 0 && longer != 0 && *length != longer))
                return std::nullopt;
            if (*length != 0)
                longer = *length;
            break;
        }
        case Converter::Result::invalid:
            break;
        }
    }
    if (complete && longer != 0)
        return std::nullopt;
    return complete ? int(prefix.size()) : longer;
}

int XMLCALL convert(void* data, const char* bytes)
{
    auto& converter = *static_cast<Converter*>(data);
    // Expat asks only for sequences whose length the map gave, so the length is known
    // again from the first byte; trying the lengths in turn finds it.
    for (size_t length = 2; length <= size_t(kLongestSequence); ++length) {
        uint32_t scalar = 0;
        const auto result = converter.convert(bytes, length, scalar);
        if (result == Converter::Result::character)
            return int(scalar);
        if (result == Converter::Result::invalid)
            return -1;
    }
    return -1;
}

void XMLCALL release(void* data)
{
    delete static_cast<Converter*>(data);
}

// The bytes XML markup is made of must be themselves; the reader allows these few
// to differ (Shift_JIS puts the yen sign at the backslash).
bool keepsMarkupBytes(const int (&map)[256])
{
    for (int byte = 0; byte < 0x80; ++byte) {
        const bool markup = byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x7F);
        if (markup && !std::strchr("$@\\^`{}~", byte) && map[byte] != byte)
            return false;
    }
    return true;
}

} // namespace

void XMLEncoding::install(XML_Parser parser, std::string& refused)
{
    XML_SetUnknownEncodingHandler(parser, handle, &refused);
}

int XMLCALL XMLEncoding::handle(void* refused, const XML_Char* name, XML_Encoding* info)
{
    auto converter = std::make_unique<Converter>(name);
    bool multiByte = false;
    bool usable = converter->valid();
    for (int byte = 0; usable && byte < 256; ++byte) {
        const char text = char(byte);
        uint32_t scalar = 0;
        switch (converter->convert(&text, 1, scalar)) {
        case Converter::Result::character:
            info->map[byte] = int(scalar);
            break;
        case Converter::Result::invalid:
            info->map[byte] = -1;
            break;
        case Converter::Result::incomplete: {
            const auto length = sequenceLength(*converter, std::string(1, text));
            usable = length.has_value();
            // A byte that begins no character at all is as good as invalid.
            info->map[byte] = length.value_or(0) == 0 ? -1 : -*length;
            multiByte = multiByte || info->map[byte] < -1;
            break;
        }
        }
    }
    if (!usable || !keepsMarkupBytes(info->map)) {
        *static_cast<std::string*>(refused) = name;
        return XML_STATUS_ERROR;
    }
    info->data = multiByte ? converter.release() : nullptr;
    info->convert = multiByte ? convert : nullptr;
    info->release = multiByte ? release : nullptr;
    return XML_STATUS_OK;
}

} // namespace plexa
