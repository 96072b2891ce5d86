// The XML document of a VIZ configuration file ("ConfigEdit.xml"), as the
// editor writes it and the remote parses it: the record type codes, the fixed
// texts and values, and one emitter per record kind. The remote reads these
// bytes, so lines, tabs, comments and value forms are fixed exactly; records
// are appended to a growing buffer, never built through a DOM.
//
// Every record stands alone in a section element of its kind at two tabs;
// record elements open and close at three tabs, their children at four
// unless noted. Text from the model (Windows-1252) is converted to UTF-8,
// escaped, and stripped of characters XML 1.0 forbids.
#pragma once

#include "platform/device_family.h"
#include "platform/viz_type_codes.h"
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace izav::viz {

// The text a type code is written as ("8004", "0A09", "F000", "15").
inline std::string_view TypeCodeText(XmlTypeCode code) {
    const char* text = XmlTypeCodeText(code);
    return text ? std::string_view(text) : std::string_view();
}

inline constexpr char kDocumentName[] = "ConfigEdit.xml";
inline constexpr char kBitmapFolder[] = "Bitmaps";
// The fixed identifiers of the maker's remote family in the root record.
inline constexpr const auto& kOemId = izav::kFamilyOemId;
inline constexpr const auto& kProductId = izav::kFamilyProductId;

// ---- Value forms -----------------------------------------------------------

void AppendDecimal(std::string& out, long long value);
// "%x" of the 32-bit value (negative numbers as their two's complement).
void AppendHex(std::string& out, std::uint32_t value);
// "%04x".
void AppendHex4(std::string& out, std::uint32_t value);
// "%d %d %d" of the low, middle and high byte.
void AppendColour(std::string& out, std::uint32_t colour);

// Windows-1252 text as UTF-8 element text: "&", "<" and ">" escaped,
// characters XML 1.0 forbids (controls other than tab, line feed and
// carriage return) dropped.
void AppendXmlText(std::string& out, std::string_view text);
// Windows-1252 text as UTF-8 comment text: forbidden characters dropped, and
// no "--" (a blank goes between two dashes) so the comment cannot end early.
void AppendXmlComment(std::string& out, std::string_view text);

// True when a label is written as one `chars` element: empty, or only ASCII
// letters and digits. Otherwise every byte becomes an `extended_char`.
bool IsPlainLabel(std::string_view text);

// ---- Line emitter ----------------------------------------------------------

// Appends whole lines to one buffer.
class CXmlLines {
public:
    explicit CXmlLines(std::string& out) : m_out(out) {}

    void Line(int tabs, std::string_view text);
    void EmptyLine() { m_out += '\n'; }
    // <name id="N"> (with one blank before the tabs when `leadingBlank`).
    void OpenRecord(int tabs, std::string_view name, long long id, bool leadingBlank = false);
    void Open(int tabs, std::string_view name);
    void Close(int tabs, std::string_view name);
    // <name id="N"/>
    void Reference(int tabs, std::string_view name, long long id);
    // <name>value</name> with `value` written as it is.
    void Element(int tabs, std::string_view name, std::string_view value);
    void Decimal(int tabs, std::string_view name, long long value);
    void Hex(int tabs, std::string_view name, std::uint32_t value);
    void Colour(int tabs, std::string_view name, std::uint32_t colour);
    // <name>text</name> with Windows-1252 `text` converted and escaped.
    void Text(int tabs, std::string_view name, std::string_view text);
    void Comment(int tabs, std::string_view text);

    std::string& Buffer() { return m_out; }

private:
    void Tabs(int tabs);
    void Begin(int tabs, std::string_view name); // tabs and start tag
    void End(std::string_view name);             // end tag and line feed
    std::string& m_out;
};

// ---- Records ---------------------------------------------------------------

enum class BitmapForm { BMP, PNG, JPEG };

// The file name in the archive's Bitmaps folder: "Bitmap_id%d.bmp",
// "Bitmap_id%d.png" or "Jpg_id%d.jpg".
std::string BitmapFileName(int number, BitmapForm form);

// Declaration, "written by" comment and the root's start tag.
void WriteDocumentStart(std::string& out);
// "</ConfigurationFile>" and a line feed.
void WriteDocumentEnd(std::string& out);

// The bitmaps section around the records already written.
void WriteBitmapsSection(std::string& out, std::string_view records);
// One bitmap record (without its section: all share one).
void WriteBitmapRecord(std::string& out, int number, BitmapForm form);

void WriteModuleStart(std::string& out); // "<!--  Start of Module -->"
void WriteModuleEnd(std::string& out);   // "<!--  End of Module -->" and an empty line

// A label for Windows-1252 `text`, in its section.
void WriteLabelRecord(std::string& out, int number, std::string_view text);

struct ModuleFields {
    int number = 0;
    bool home = false; // 8004; else a device module (8008)
    int x = 0, y = 0, width = 0, height = 0;
    int nameLabel = 0;
    bool watchDevice = false; // device modules only
    bool hidden = false;      // device modules only
    int firstPage = 0;
    std::optional<int> next;
    std::optional<int> extData;
    std::vector<int> keys; // item numbers of the written hard keys
};
void WriteModuleRecord(std::string& out, const ModuleFields& m);

struct PageItemRef {
    int number;
    bool panel; // a panel's reference stands at column 0
};
struct PageFields {
    int number = 0;
    int nameLabel = 0;
    std::vector<PageItemRef> items;
    std::optional<int> next;
};
// The page section followed by an empty line.
void WritePageRecord(std::string& out, const PageFields& p);

struct ButtonItemFields {
    int number = 0;
    std::uint32_t textNormal = 0, textPressed = 0, backNormal = 0, backPressed = 0;
    std::optional<int> bitmapNormal, bitmapPressed;
    int font = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int label = 0;
    int functionId = -1;    // written when not negative
    std::optional<int> gid; // a GID button has no action list
    int actionList = 0;
};
void WriteButtonItem(std::string& out, const ButtonItemFields& b);

struct PanelItemFields {
    int number = 0;
    std::uint32_t background = 0, text = 0;
    std::optional<int> bitmap;
    int font = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int label = 0;
};
void WritePanelItem(std::string& out, const PanelItemFields& p);

struct HardkeyItemFields {
    int number = 0;
    int keyId = 0;
    std::string name; // Windows-1252, goes into the KeyType comment
    int functionId = -1;
    std::optional<int> gid;
    int actionList = 0;
    std::optional<int> label;
};
void WriteHardkeyItem(std::string& out, const HardkeyItemFields& k);

void WriteActionListRecord(std::string& out, int number, const std::vector<int>& actions);

void WriteBeepAction(std::string& out, int number, int frequency, int volume, int duration);
void WriteDelayAction(std::string& out, int number, int milliseconds);
enum class IrForm { Database, Specific, Learned };
// A specific IR action refers to extended data carrying its own number.
void WriteIrAction(std::string& out, int number, IrForm form, int durationType, int duration,
                   const std::vector<std::uint8_t>& code);
void WriteJumpAction(std::string& out, int number, int module, int page);
void WriteButtonAliasAction(std::string& out, int number, int module, int page, int button);
void WriteHardkeyAliasAction(std::string& out, int number, int module, int keyPosition);

struct ExtDataFields {
    int number = 0;
    int codeSet = 0, device = 0, brand = 0;
    bool viaExtender = false; // signal type 1: the host name is written
    std::string hostName;     // Windows-1252
};
void WriteExtDataRecord(std::string& out, const ExtDataFields& e);

// The three system sections. `version` is the configuration's comment text
// (Windows-1252); `created` the local time of writing.
void WriteSegHeaderSection(std::string& out, std::string_view version, const std::tm& created,
                           int toolsEnable);
void WriteSettingsSection(std::string& out, int lcdTimeout, int backlightTimeout);
void WriteCFRootsSection(std::string& out, int homeModule, int optimizationType, int thresholdSize,
                         bool writeDeviceModule);

} // namespace izav::viz
