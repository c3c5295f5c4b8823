#pragma once

#include <expat.h>

#include <string>

// The document encodings the XML reader takes beyond its own (UTF-8, UTF-16, ISO-8859-1
// and US-ASCII), read through iconv: every single-byte one (windows-1252, the other ISO
// 8859 parts, KOI8-R...) and the multi-byte ones whose first byte tells how long a
// character is (Shift_JIS, EUC-JP, EUC-KR, Big5, GBK). Encodings whose characters do not
// keep the ASCII bytes of XML's markup, or whose first byte leaves the length open
// (GB18030, UTF-7), are refused, as are names iconv does not know.

namespace plexa {

class XMLEncoding {
public:
    // Installs the handler on `parser`. The name of an encoding it refuses is written
    // to `refused`, which must outlive the parse.
    static void install(XML_Parser parser, std::string& refused);

private:
    static int XMLCALL handle(void* refused, const XML_Char* name, XML_Encoding* info);
};

} // namespace plexa
