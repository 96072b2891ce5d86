/*
 * Loads XML into pugixml trees and reads text, numbers and colours out of their nodes. Loading
 * from a path ends in the byte loader, which parses in a buffer the document takes over and, after
 * a syntax error, asks its reader for the bytes again to work out line and column. Node readers
 * first try for a view of a lone text node and gather text into a string only when that fails.
 * Malformed numbers raise no error: they give 0, a clamped value or the digits read so far.
 */
#include "editor/files/xml_reading.h"

#include <climits>
#include <cstdio>
#include <fstream>
#include <system_error>

#include "editor/model/trace_log.h"
#include "platform/codepage.h"

namespace izav {
namespace {

// Because comments become nodes, a comment inside an element splits its text in two; SingleText
// then declines and AppendText joins the pieces.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments;

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads one atoi-style number at text[i], advancing i; false when no digit follows.
bool ScanDecimal(std::string_view text, size_t& i, int32_t& out) {
    // Works on a copy of the position, so on failure both `i` and `out` keep their values;
    // XmlRgb::Scan relies on that.
    size_t p = i;
    while (p < text.size() && IsScanSpace(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    if (p >= text.size() || text[p] < '0' || text[p] > '9')
        return false;
    long long value = 0;
    for (; p < text.size() && text[p] >= '0' && text[p] <= '9'; ++p) {
        // Once past INT_MAX + 1 the value stops growing, so a long long cannot overflow, yet the
        // remaining digits are still consumed. "99999999999" stops at 9999999999 and is clamped to
        // 2147483647, while "-2147483648" still fits exactly.
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (text[p] - '0');
    }
    if (negative)
        value = -value;
    if (value > INT_MAX)
        value = INT_MAX;
    if (value < INT_MIN)
        value = INT_MIN;
    out = static_cast<int32_t>(value);
    i = p;
    return true;
}

void AppendText(const pugi::xml_node& node, std::string& out) {
    for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            out += child.value();
            break;
        case pugi::node_element:
            // Nested elements add their text in document order; comments and other node kinds fall
            // to the default and add nothing.
            AppendText(child, out);
            break;
        default:
            break;
        }
    }
}

void ReportParseError(const pugi::xml_parse_result& result, std::string_view text,
                      const std::string& url) {
    IZAV_TRACE(TRACE_ERROR, std::string("ERROR: ") + result.description());
    // These failures happen outside the document's text, so there is no position to report.
    if (result.status == pugi::status_io_error || result.status == pugi::status_file_not_found ||
        result.status == pugi::status_out_of_memory)
        return;
    const XmlPosition pos = XmlOffsetToPosition(text, result.offset);
    if (pos.line > 0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "ERROR: on line %d, position %d in \"", pos.line,
                      pos.column);
        IZAV_TRACE(TRACE_ERROR, buf + url + "\".\n");
    }
}

} // namespace

XmlPosition XmlOffsetToPosition(std::string_view text, std::ptrdiff_t offset) {
    XmlPosition pos;
    if (offset < 0)
        return pos;
    const size_t end = std::min(static_cast<size_t>(offset), text.size());
    pos.line = 1;
    pos.column = 1;
    for (size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++pos.line;
            pos.column = 1;
        } else {
            ++pos.column;
        }
    }
    return pos;
}

bool XmlLoadText(pugi::xml_document& doc, std::string_view text, const std::string& url) {
    doc.reset();
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (result)
        return true;
    ReportParseError(result, text, url);
    // pugixml keeps the part of the tree it managed to parse, so it is cleared to leave a failed
    // load with an empty document.
    doc.reset();
    return false;
}

bool XmlLoadFile(pugi::xml_document& doc, const std::filesystem::path& path, std::string* why) {
    doc.reset();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) {
        if (why)
            *why = path.filename().string() + " cannot be read";
        IZAV_TRACE(TRACE_ERROR, "ERROR: File was not found");
        IZAV_TRACE(TRACE_ERROR, "ERROR: in \"" + path.string() + "\".\n");
        return false;
    }
    return XmlLoadBytes(
        doc, path, size,
        [&](char* into) {
            // Opens the file anew on each call, because XmlLoadBytes may call this twice and needs
            // the bytes from the start both times.
            std::ifstream in(path, std::ios::binary);
            in.read(into, static_cast<std::streamsize>(size));
            return static_cast<std::uintmax_t>(in.gcount()) == size;
        },
        why);
}

bool XmlLoadBytes(pugi::xml_document& doc, const std::filesystem::path& path, std::uint64_t size,
                  const XmlBytesRead& read, std::string* why) {
    doc.reset();
    const auto tell = [&](const std::string& reason) {
        if (why)
            *why = path.filename().string() + " " + reason;
    };
    if (size > kMaxDocumentBytes) {
        tell("is larger than the " + std::to_string(kMaxDocumentBytes >> 20) +
             " MB that can be opened");
        IZAV_TRACE(TRACE_ERROR, "ERROR: File is too large");
        IZAV_TRACE(TRACE_ERROR, "ERROR: in \"" + path.string() + "\".\n");
        return false;
    }
    // The document parses in a buffer it then owns, so a large file is held
    // once, not twice.
    const size_t bytes = static_cast<size_t>(size);
    // The document later frees this buffer with pugixml's own deallocation function, so it has to
    // come from the matching allocator. At least one byte is requested, since a null result for
    // size 0 would pass for lack of memory.
    void* buffer = pugi::get_memory_allocation_function()(bytes ? bytes : 1);
    if (!buffer) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: Could not allocate memory");
        tell("does not fit in the memory");
        return false;
    }
    bool filled = false;
    try {
        filled = read(static_cast<char*>(buffer));
    } catch (...) {
        // The document does not own the buffer yet, so both a throwing and a failing read must
        // free it here.
        pugi::get_memory_deallocation_function()(buffer);
        throw;
    }
    if (!filled) {
        pugi::get_memory_deallocation_function()(buffer);
        IZAV_TRACE(TRACE_ERROR, "ERROR: Error reading from file/stream");
        tell("cannot be read");
        return false;
    }
    // From this call on the buffer belongs to the document, even when parsing fails; freeing it
    // here as well would be a double free.
    const pugi::xml_parse_result result =
        doc.load_buffer_inplace_own(buffer, bytes, kParseOptions, pugi::encoding_auto);
    if (result)
        return true;
    // Releases the parsed buffer before the second copy is allocated, so the two are not held
    // together.
    doc.reset();
    // The buffer was parsed in place; the position is counted in the file.
    std::string text(bytes, '\0');
    if (!read(text.data()))
        text.clear();
    ReportParseError(result, text, path.string());
    const XmlPosition pos = XmlOffsetToPosition(text, result.offset);
    tell(std::string("is no well-formed XML: ") + result.description() +
         (pos.line > 0
              ? " on line " + std::to_string(pos.line) + ", position " + std::to_string(pos.column)
              : std::string()));
    return false;
}

std::string XmlTextToCodePage(std::string_view utf8) {
    for (char c : utf8) {
        // Pure ASCII text skips the conversion; text with high bytes that is not valid UTF-8 is
        // returned unchanged.
        if (static_cast<unsigned char>(c) >= 0x80)
            return IsValidUtf8(utf8) ? Utf8ToCodePage(utf8) : std::string(utf8);
    }
    return std::string(utf8);
}

namespace {

// The text of a node that holds one text node and nothing else, without a
// copy; null otherwise.
const char* SingleText(const pugi::xml_node& node) {
    const pugi::xml_node first = node.first_child();
    // An empty node gives "" rather than null, so callers need not gather anything for it.
    if (!first || first.next_sibling())
        return first ? nullptr : "";
    const pugi::xml_node_type type = first.type();
    return type == pugi::node_pcdata || type == pugi::node_cdata ? first.value() : nullptr;
}

std::string_view TrimXmlSpace(std::string_view t) {
    size_t b = 0, e = t.size();
    while (b < e && IsXmlSpace(t[b]))
        ++b;
    while (e > b && IsXmlSpace(t[e - 1]))
        --e;
    return t.substr(b, e - b);
}

// The raw (UTF-8) text of a node: a view of its one text node when it has
// just that, else all of its text content gathered into `gathered`.
std::string_view RawText(const pugi::xml_node& node, std::string& gathered) {
    const pugi::xml_node_type type = node.type();
    // A text node has no children and carries its text as its own value. The returned view points
    // into the tree or into `gathered`, so both must outlive it.
    if (type == pugi::node_pcdata || type == pugi::node_cdata)
        return node.value();
    if (const char* single = SingleText(node))
        return single;
    AppendText(node, gathered);
    return gathered;
}

} // namespace

std::string XmlText(const pugi::xml_node& node) {
    std::string gathered;
    return XmlTextToCodePage(RawText(node, gathered));
}

// Trimming first is the same as trimming the converted text: white space is
// ASCII, which the conversion keeps, and it makes nothing else white space.
std::string XmlToken(const pugi::xml_node& node) {
    std::string gathered;
    return XmlTextToCodePage(TrimXmlSpace(RawText(node, gathered)));
}

int32_t XmlDecimal(const pugi::xml_node& node) {
    // Digits, signs and white space are ASCII, so the lone text node is read without code page
    // conversion. With a comment between "1" and "2", the slower path joins them and reads 12.
    const char* text = SingleText(node);
    return text ? ReadDecimal(text) : ReadDecimal(XmlText(node));
}

int32_t XmlHex(const pugi::xml_node& node) {
    const char* text = SingleText(node);
    return text ? ReadHex(text) : ReadHex(XmlText(node));
}

int32_t XmlNodeId(const pugi::xml_node& node) {
    // Takes the first attribute whatever its name; a node without attributes gives 0.
    const pugi::xml_attribute first = node.first_attribute();
    return first ? ReadDecimal(first.value()) : 0;
}

int32_t ReadDecimal(std::string_view text) {
    size_t i = 0;
    int32_t v = 0;
    // Trailing characters are ignored, so "12abc" gives 12; text without a number gives 0, the
    // same as "0".
    return ScanDecimal(text, i, v) ? v : 0;
}

int32_t ReadHex(std::string_view text) {
    size_t p = 0;
    while (p < text.size() && IsScanSpace(text[p]))
        ++p;
    bool negative = false;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        negative = text[p++] == '-';
    // The prefix is skipped only when a hex digit follows; otherwise "0x" reads as the digit 0 and
    // stops at the 'x'.
    if (p + 1 < text.size() && text[p] == '0' && (text[p + 1] == 'x' || text[p + 1] == 'X') &&
        p + 2 < text.size() && HexDigit(text[p + 2]) >= 0)
        p += 2;
    uint64_t value = 0;
    bool overflow = false;
    for (; p < text.size() && HexDigit(text[p]) >= 0; ++p) {
        value = value * 16 + static_cast<uint64_t>(HexDigit(text[p]));
        if (value > 0xFFFFFFFFull) {
            overflow = true;
            // Pinning the value keeps later digits from overflowing 64 bits. "123456789" ends as
            // 0xFFFFFFFF, returned as -1, and a minus sign is then ignored.
            value = 0xFFFFFFFFull;
        }
    }
    uint32_t u = static_cast<uint32_t>(value);
    if (overflow)
        u = 0xFFFFFFFFu;
    else if (negative)
        u = 0u - u;
    return static_cast<int32_t>(u);
}

int ScanDecimals(std::string_view text, int32_t* numbers, int count) {
    size_t i = 0;
    int read = 0;
    // Stops at the first thing that is not a number, commas included: "12,34" stores 12 and
    // returns 1. Later entries keep their values.
    while (read < count && ScanDecimal(text, i, numbers[read]))
        ++read;
    return read;
}

void XmlRgb::Scan(std::string_view text) {
    // Starting from the current colour lets a short text change only its leading parts: "10 20" on
    // 1, 2, 3 gives 10, 20, 3.
    int32_t parts[3] = {r, g, b};
    ScanDecimals(text, parts, 3);
    r = parts[0];
    g = parts[1];
    b = parts[2];
}

uint32_t XmlRgb::Value() const {
    // Red goes in the lowest byte, so 1, 2, 3 gives 0x030201. Each part keeps only its low 8 bits:
    // 256 becomes 0 and -1 becomes 255.
    return (static_cast<uint32_t>(r) & 0xFF) | ((static_cast<uint32_t>(g) & 0xFF) << 8) |
           ((static_cast<uint32_t>(b) & 0xFF) << 16);
}

// Folds only A to Z, independent of locale; bytes from 0x80 up must match exactly.
bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Wider than IsXmlSpace by vertical tab and form feed, which may thus precede a number but are not
// trimmed from a token.
bool IsScanSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool ReadTruth(std::string_view text) {
    // Nothing is trimmed, so " true" and "1" both count as false.
    return EqualsNoCase(text, "true");
}

} // namespace izav
