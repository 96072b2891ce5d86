// Reading the XML documents of configuration files: loading a document the
// way the configuration readers expect its tree (comments kept as nodes,
// parse errors written to the trace log) and the value forms their records
// use (ids, decimal and hexadecimal numbers, colours, truth values, text).
//
// Every reader here is total: a text that holds no number reads as 0, and
// no input makes any of them fail, overflow or throw.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "platform/document_limits.h"

namespace izav {

// The largest configuration document the readers open. The writer refuses to
// save a larger one, so every configuration that saves opens again; the
// translator refuses to write one.
inline constexpr std::uintmax_t kMaxDocumentBytes = kMaxConfigDocumentBytes;

// Where a byte offset of a text lies: line and position in the line, both
// counted from 1.
struct XmlPosition {
    int line = 0;
    int column = 0;
};
XmlPosition XmlOffsetToPosition(std::string_view text, std::ptrdiff_t offset);

// Loads the document at `path` into `doc` with comments kept as nodes (so
// they count as children, as the readers rely on). When the file can't be
// read or does not parse, writes the reason and, when known, the line and
// position to the trace log at level 0, leaves `doc` empty and returns false;
// `why`, when given, gets the reason in words.
bool XmlLoadFile(pugi::xml_document& doc, const std::filesystem::path& path,
                 std::string* why = nullptr);

// The same on a document that is no file of its own (an archive's entry) of
// `bytes` bytes, which `read` puts into the buffer it is given (false when
// they cannot be read; it may be called again after a failed parse, to find
// the place of the error); `path` names it in the texts as the file would.
// What `read` raises goes through, `doc` left empty.
using XmlBytesRead = std::function<bool(char* into)>;
bool XmlLoadBytes(pugi::xml_document& doc, const std::filesystem::path& path, std::uint64_t bytes,
                  const XmlBytesRead& read, std::string* why = nullptr);

// The same on a text in memory; `url` names it in the trace.
bool XmlLoadText(pugi::xml_document& doc, std::string_view text, const std::string& url);

// The text of a node as 8-bit code-page text: all of its text content (every
// text and CDATA node below it, in document order). Valid UTF-8 is converted
// to the code page; a text that is not valid UTF-8 (written by an old editor
// byte for byte) is taken as code-page bytes already.
std::string XmlText(const pugi::xml_node& node);

// XmlText without leading and trailing XML white space, for values that are
// compared or used as names (type codes, truth values, paths, host names).
std::string XmlToken(const pugi::xml_node& node);

// UTF-8 (or, failing that, code-page bytes) to code-page text, as XmlText does.
std::string XmlTextToCodePage(std::string_view utf8);

// ReadDecimal and ReadHex of a node's text (numbers need no code page).
int32_t XmlDecimal(const pugi::xml_node& node);
int32_t XmlHex(const pugi::xml_node& node);

// A record's own number: its first attribute read as decimal, whatever the
// attribute is called; 0 when it has none.
int32_t XmlNodeId(const pugi::xml_node& node);

// Decimal the way the C library's atoi reads it (blanks, sign, digits up to
// the first other character), clamped to the 32-bit range.
int32_t ReadDecimal(std::string_view text);

// Up to `count` decimal numbers separated by white space, as a formatted
// scan "%d %d ..." reads them: stops at the first text that is not a number;
// the numbers not present keep their values. Returns how many were read.
int ScanDecimals(std::string_view text, int32_t* numbers, int count);

// Hexadecimal the way a 32-bit strtoul reads it in base 16 (blanks, sign,
// optional 0x; an overflow gives 0xffffffff), kept as a signed 32-bit value.
int32_t ReadHex(std::string_view text);

// Up to three decimal numbers separated by white space, as a formatted scan
// "%d %d %d" reads them into r, g and b: the numbers not present keep their
// values. The colour value is r + g*256 + b*65536 of their low 8 bits.
struct XmlRgb {
    int32_t r = 0, g = 0, b = 0;
    void Scan(std::string_view text);
    uint32_t Value() const;
};

// The value of a hexadecimal digit, -1 for any other character.
int HexDigit(char c);

// The white space a formatted scan skips (blank, tab, line and page breaks).
bool IsScanSpace(char c);

// "true" in any case.
bool ReadTruth(std::string_view text);

// Equality without regard to ASCII case.
bool EqualsNoCase(std::string_view a, std::string_view b);

} // namespace izav
