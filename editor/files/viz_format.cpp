/*
 * Turns already numbered configuration data into the text of one XML file. Each Write function
 * appends its piece to the caller's string, mostly through a CXmlLines object that writes straight
 * into that same string, so the order of calls is the order in the file. The document start comes
 * first and the document end last. Records refer to one another by id alone, and nothing here
 * checks that the target exists or that tags balance, so the caller must keep numbers consistent.
 * Small Append helpers format numbers, colours and escaped text for both layers.
 */
#include "editor/files/viz_format.h"

#include <charconv>
#include <cstdio>

#include "platform/codepage.h"

namespace izav::viz {
namespace {

// XML 1.0 allows no control characters below 0x20 except tab, line feed and carriage return, not
// even as escapes, so the callers drop the rest. Bytes from 0x80 up must pass, or multi-byte UTF-8
// sequences would be torn apart.
bool IsXmlChar(unsigned char byte) {
    return byte >= 0x20 || byte == 0x09 || byte == 0x0A || byte == 0x0D;
}

// Opens a section and a record inside it.
void OpenSection(CXmlLines& x, std::string_view section, std::string_view record, long long id,
                 bool leadingBlank = false) {
    x.Open(2, section);
    // The extra blank goes before the record line only, not before the section line. Sections sit
    // at two tabs, records at three, and most fields at four.
    x.OpenRecord(3, record, id, leadingBlank);
}
// Takes the same two names as OpenSection and closes them in reverse order. No open tags are
// remembered, so a differing name gives malformed XML.
void CloseSection(CXmlLines& x, std::string_view section, std::string_view record) {
    x.Close(3, record);
    x.Close(2, section);
}

// Leaves the record open after its type and comment. The caller adds the fields that belong to the
// action and then calls CloseAction.
void OpenAction(CXmlLines& x, int number, XmlTypeCode type, std::string_view comment,
                bool leadingBlank = false) {
    OpenSection(x, "Actions", "action", number, leadingBlank);
    x.Element(4, "type", TypeCodeText(type));
    x.Comment(4, comment);
}
void CloseAction(CXmlLines& x) {
    CloseSection(x, "Actions", "action");
}

void Geometry(CXmlLines& x, int px, int py, int w, int h) {
    x.Decimal(4, "position_x", px);
    x.Decimal(4, "position_y", py);
    x.Decimal(4, "dimension_width", w);
    x.Decimal(4, "dimension_height", h);
}

} // namespace

void AppendDecimal(std::string& out, long long value) {
    // The longest long long, with its minus sign, takes 20 characters, so the conversion cannot
    // run out of room and its error code needs no check. to_chars adds no terminating null, hence
    // the append up to r.ptr.
    char buf[24];
    const auto r = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, r.ptr);
}

// Lower-case digits with no prefix and no padding: 255 becomes ff and 0 becomes 0.
void AppendHex(std::string& out, std::uint32_t value) {
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
    out.append(buf, r.ptr);
}

void AppendHex4(std::string& out, std::uint32_t value) {
    char buf[12];
    const auto r = std::to_chars(buf, buf + sizeof buf, value, 16);
    // Pads on the left to at least four digits, so 0x1A becomes 001a. Longer values are kept
    // whole, not cut.
    for (auto n = r.ptr - buf; n < 4; ++n)
        out += '0';
    out.append(buf, r.ptr);
}

// Prints the lowest byte first and ignores the top one: 0x00FF8040 becomes "64 128 255".
void AppendColour(std::string& out, std::uint32_t colour) {
    AppendDecimal(out, colour & 0xFF);
    out += ' ';
    AppendDecimal(out, (colour >> 8) & 0xFF);
    out += ' ';
    AppendDecimal(out, (colour >> 16) & 0xFF);
}

// Both work on the UTF-8 form: what they filter and escape is ASCII, and
// bytes of multi-byte sequences are all 0x80 or above.
void AppendXmlText(std::string& out, std::string_view text) {
    // Quotes are not escaped, so the result suits element content but not attribute values.
    for (const char c : izav::CodePageToUtf8(text)) {
        if (!IsXmlChar(static_cast<unsigned char>(c)))
            continue;
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
}

void AppendXmlComment(std::string& out, std::string_view text) {
    bool lastWasDash = false;
    for (const char c : izav::CodePageToUtf8(text)) {
        if (!IsXmlChar(static_cast<unsigned char>(c)))
            continue;
        // XML forbids two dashes in a row inside a comment, so a blank is put between them: "a--b"
        // becomes "a- -b". Dropped control characters leave lastWasDash alone, so dashes that
        // become neighbours are split too. A dash at the very end stays, and the caller must
        // follow it with something else before the closing mark.
        if (c == '-' && lastWasDash)
            out += ' ';
        lastWasDash = c == '-';
        out += c;
    }
}

// Spelled-out ranges keep the answer independent of the locale and reject bytes above 0x7F whether
// char is signed or not. Empty text counts as plain.
bool IsPlainLabel(std::string_view text) {
    for (const char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

// ---- CXmlLines --------------------------------------------------------------

void CXmlLines::Tabs(int tabs) {
    // A negative count is treated as zero, as the cast would otherwise turn it into an enormous
    // length.
    m_out.append(static_cast<size_t>(tabs > 0 ? tabs : 0), '\t');
}

void CXmlLines::Line(int tabs, std::string_view text) {
    Tabs(tabs);
    m_out += text;
    m_out += '\n';
}

void CXmlLines::OpenRecord(int tabs, std::string_view name, long long id, bool leadingBlank) {
    if (leadingBlank)
        m_out += ' ';
    Tabs(tabs);
    m_out += '<';
    m_out += name;
    m_out += " id=\"";
    AppendDecimal(m_out, id);
    m_out += "\">\n";
}

void CXmlLines::Open(int tabs, std::string_view name) {
    Tabs(tabs);
    m_out += '<';
    m_out += name;
    m_out += ">\n";
}

void CXmlLines::Close(int tabs, std::string_view name) {
    Tabs(tabs);
    m_out += "</";
    m_out += name;
    m_out += ">\n";
}

// Writes a self-closing element that points at another record by its id.
void CXmlLines::Reference(int tabs, std::string_view name, long long id) {
    Tabs(tabs);
    m_out += '<';
    m_out += name;
    m_out += " id=\"";
    AppendDecimal(m_out, id);
    m_out += "\"/>\n";
}

// Leaves the line open so that the value and the tag written by End follow on the same line,
// without stray white space in the value.
void CXmlLines::Begin(int tabs, std::string_view name) {
    Tabs(tabs);
    m_out += '<';
    m_out += name;
    m_out += '>';
}

void CXmlLines::End(std::string_view name) {
    m_out += "</";
    m_out += name;
    m_out += ">\n";
}

// The value goes in unescaped, so it must hold no markup characters. Text from outside belongs in
// Text instead.
void CXmlLines::Element(int tabs, std::string_view name, std::string_view value) {
    Begin(tabs, name);
    m_out += value;
    End(name);
}

void CXmlLines::Decimal(int tabs, std::string_view name, long long value) {
    Begin(tabs, name);
    AppendDecimal(m_out, value);
    End(name);
}

void CXmlLines::Hex(int tabs, std::string_view name, std::uint32_t value) {
    Begin(tabs, name);
    AppendHex(m_out, value);
    End(name);
}

void CXmlLines::Colour(int tabs, std::string_view name, std::uint32_t colour) {
    Begin(tabs, name);
    AppendColour(m_out, colour);
    End(name);
}

void CXmlLines::Text(int tabs, std::string_view name, std::string_view text) {
    Begin(tabs, name);
    AppendXmlText(m_out, text);
    End(name);
}

// The text is written as it is. Anything not fixed in the code should pass through
// AppendXmlComment first.
void CXmlLines::Comment(int tabs, std::string_view text) {
    Tabs(tabs);
    m_out += "<!--";
    m_out += text;
    m_out += "-->\n";
}

// ---- Records ---------------------------------------------------------------

std::string BitmapFileName(int number, BitmapForm form) {
    // Only JPEG has its own prefix. Number 7 gives Jpg_id7.jpg, Bitmap_id7.png or Bitmap_id7.bmp,
    // the last being the fallback for other forms.
    std::string name = form == BitmapForm::JPEG ? "Jpg_id" : "Bitmap_id";
    AppendDecimal(name, number);
    name += form == BitmapForm::JPEG ? ".jpg" : form == BitmapForm::PNG ? ".png" : ".bmp";
    return name;
}

void WriteDocumentStart(std::string& out) {
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!--written by DuvorudIzav-->\n"
           "<ConfigurationFile>\n";
}

void WriteDocumentEnd(std::string& out) {
    out += "</ConfigurationFile>\n";
}

void WriteBitmapsSection(std::string& out, std::string_view records) {
    CXmlLines x(out);
    x.Open(2, "Bitmaps");
    // The records are finished XML and are copied in unchanged between the two tags. They must not
    // be a view into out itself, because the preceding write may move its buffer.
    out += records;
    x.Close(2, "Bitmaps");
    x.EmptyLine();
}

// Unlike the other record writers it opens no section, so its output has to be gathered and handed
// to WriteBitmapsSection.
void WriteBitmapRecord(std::string& out, int number, BitmapForm form) {
    CXmlLines x(out);
    x.OpenRecord(3, "bitmap", number);
    x.Element(4, "type", TypeCodeText(XML_TYPE_BITMAP));
    std::string path = ".\\Bitmaps\\";
    path += BitmapFileName(number, form);
    x.Element(4, "data", path);
    x.Close(3, "bitmap");
}

void WriteModuleStart(std::string& out) {
    out += "<!--  Start of Module -->\n";
}

void WriteModuleEnd(std::string& out) {
    out += "<!--  End of Module -->\n\n";
}

void WriteLabelRecord(std::string& out, int number, std::string_view text) {
    CXmlLines x(out);
    OpenSection(x, "Labels", "label", number);
    x.Element(4, "type", TypeCodeText(XML_TYPE_LABEL));
    // One character outside letters and digits switches the whole label to the numeric form. "A b"
    // becomes three extended_char elements: 65, 32 and 98. Empty text yields a single empty chars
    // element.
    if (IsPlainLabel(text)) {
        x.Element(4, "chars", text);
    } else {
        // These are the bytes of the label as passed in, not converted to UTF-8. The cast keeps
        // high bytes positive: 0xE4 is written as 228, not -28.
        for (const char c : text)
            x.Decimal(4, "extended_char", static_cast<unsigned char>(c));
    }
    CloseSection(x, "Labels", "label");
}

void WriteModuleRecord(std::string& out, const ModuleFields& m) {
    CXmlLines x(out);
    OpenSection(x, "Modules", "module", m.number);
    x.Element(4, "type", TypeCodeText(m.home ? XML_TYPE_MODULE_HOME : XML_TYPE_MODULE_DEVICE));
    Geometry(x, m.x, m.y, m.width, m.height);
    x.Reference(4, "name", m.nameLabel);
    // Only device modules carry these two fields; a home module goes straight on to its first
    // page.
    if (!m.home) {
        x.Decimal(4, "watchdevice", m.watchDevice ? 1 : 0);
        x.Element(0, "Hidden", m.hidden ? "true" : "false");
    }
    x.Reference(4, "firstpage", m.firstPage);
    // The test is for presence, not for the value, so a link to record 0 is still written. An
    // absent link leaves out the element entirely.
    if (m.next)
        x.Reference(4, "next", *m.next);
    if (m.extData)
        x.Reference(4, "extdata", *m.extData);
    for (const int key : m.keys)
        x.Reference(4, "key", key);
    CloseSection(x, "Modules", "module");
}

void WritePageRecord(std::string& out, const PageFields& p) {
    CXmlLines x(out);
    OpenSection(x, "Pages", "page", p.number);
    x.Element(4, "type", TypeCodeText(XML_TYPE_PAGE));
    x.Reference(4, "name", p.nameLabel);
    // References keep the order of the items vector. Those to panels start at column zero, the
    // others at four tabs.
    for (const auto& item : p.items)
        x.Reference(item.panel ? 0 : 4, "item", item.number);
    if (p.next)
        x.Reference(4, "next", *p.next);
    CloseSection(x, "Pages", "page");
    x.EmptyLine();
}

void WriteButtonItem(std::string& out, const ButtonItemFields& b) {
    CXmlLines x(out);
    OpenSection(x, "Items", "item", b.number);
    // The presence of a gid picks the type here and also decides the last field below, so the two
    // tests must stay in step.
    x.Element(4, "type", TypeCodeText(b.gid ? XML_TYPE_ITEM_BUTTON_GID : XML_TYPE_ITEM_BUTTON));
    x.Colour(4, "color_txt_normal_RGB", b.textNormal);
    x.Colour(4, "color_txt_pressed_RGB", b.textPressed);
    x.Colour(4, "color_normal_RGB", b.backNormal);
    x.Colour(4, "color_pressed_RGB", b.backPressed);
    if (b.bitmapNormal)
        x.Reference(4, "bitmap_normal", *b.bitmapNormal);
    if (b.bitmapPressed)
        x.Reference(4, "bitmap_pressed", *b.bitmapPressed);
    x.Decimal(4, "font", b.font);
    Geometry(x, b.x, b.y, b.width, b.height);
    x.Reference(4, "label", b.label);
    // A negative function id means there is none; 0 is a real value and is written.
    if (b.functionId >= 0)
        x.Hex(4, "udp_functionid", static_cast<std::uint32_t>(b.functionId));
    // A button has either a gid or an action list, never both.
    if (b.gid)
        x.Hex(4, "gid", static_cast<std::uint32_t>(*b.gid));
    else
        x.Reference(4, "actionlist", b.actionList);
    CloseSection(x, "Items", "item");
}

void WritePanelItem(std::string& out, const PanelItemFields& p) {
    CXmlLines x(out);
    OpenSection(x, "Items", "item", p.number);
    x.Element(4, "type", TypeCodeText(XML_TYPE_ITEM_PANEL));
    // Background comes before text colour here, the reverse of the order in WriteButtonItem.
    x.Colour(4, "color_normal_RGB", p.background);
    x.Colour(4, "color_txt_normal_RGB", p.text);
    if (p.bitmap)
        x.Reference(4, "bitmap_normal", *p.bitmap);
    x.Decimal(4, "font", p.font);
    Geometry(x, p.x, p.y, p.width, p.height);
    x.Reference(4, "label", p.label);
    CloseSection(x, "Items", "item");
}

void WriteHardkeyItem(std::string& out, const HardkeyItemFields& k) {
    CXmlLines x(out);
    OpenSection(x, "Items", "item", k.number);
    std::string type;
    // The type of a hard key is its key id as at least four hex digits, so 0x1F without a gid
    // gives 001f. The gid mark is added, not combined bitwise, so a key id that already contains
    // it would carry into other digits.
    AppendHex4(type, static_cast<std::uint32_t>(k.keyId) + (k.gid ? kXmlHardkeyGidFlag : 0));
    x.Element(4, "type", type);
    std::string comment = " KeyType : ";
    AppendXmlComment(comment, k.name);
    // This blank also separates a dash at the end of the name from the closing mark of the
    // comment.
    comment += ' ';
    x.Comment(4, comment);
    // With a gid the function id is left out as well, whereas WriteButtonItem can write both.
    if (k.gid) {
        x.Hex(4, "gid", static_cast<std::uint32_t>(*k.gid));
    } else {
        if (k.functionId >= 0)
            x.Hex(4, "udp_functionid", static_cast<std::uint32_t>(k.functionId));
        x.Reference(4, "actionlist", k.actionList);
    }
    if (k.label)
        x.Reference(4, "label", *k.label);
    CloseSection(x, "Items", "item");
}

void WriteActionListRecord(std::string& out, int number, const std::vector<int>& actions) {
    CXmlLines x(out);
    OpenSection(x, "ActionLists", "actionlist", number);
    // Order and repeats are kept as given, and an empty list produces a record with no references.
    for (const int a : actions)
        x.Reference(3, "action", a);
    CloseSection(x, "ActionLists", "actionlist");
}

void WriteBeepAction(std::string& out, int number, int frequency, int volume, int duration) {
    CXmlLines x(out);
    OpenAction(x, number, XML_TYPE_ACTION_BEEP, " Action Beep! ");
    x.Decimal(4, "frequency", frequency);
    x.Decimal(4, "volume", volume);
    x.Decimal(4, "duration", duration);
    CloseAction(x);
}

void WriteDelayAction(std::string& out, int number, int milliseconds) {
    CXmlLines x(out);
    OpenAction(x, number, XML_TYPE_ACTION_DELAY, " Action Delay! ");
    x.Decimal(4, "duration", milliseconds);
    CloseAction(x);
}

void WriteIrAction(std::string& out, int number, IrForm form, int durationType, int duration,
                   const std::vector<std::uint8_t>& code) {
    CXmlLines x(out);
    // Each case opens the action itself, since type and comment differ. A new IrForm value needs a
    // case here, or the closing tags below would have no opening ones.
    switch (form) {
    case IrForm::Database:
        OpenAction(x, number, XML_TYPE_ACTION_IR_DATABASE, " Action Normal IR! ", true);
        break;
    case IrForm::Specific:
        OpenAction(x, number, XML_TYPE_ACTION_IR_SPECIFIC, " Action SpecificIR! ", true);
        // The action's own number serves as the id, so the matching WriteExtDataRecord call must
        // use the same number.
        x.Reference(4, "extdata", number);
        break;
    case IrForm::Learned:
        OpenAction(x, number, XML_TYPE_ACTION_IR_LEARNED, " Action Learned IR! ", true);
        break;
    }
    // Type and length share one element, separated by a semicolon: type 1 with duration 300 gives
    // "1;300".
    std::string value;
    AppendDecimal(value, durationType);
    value += ';';
    AppendDecimal(value, duration);
    x.Element(4, "duration", value);
    // Writes one element per byte, in order and without padding, so 0x0A comes out as a.
    if (form == IrForm::Learned)
        for (const std::uint8_t byte : code)
            x.Hex(4, "code", byte);
    CloseAction(x);
}

void WriteJumpAction(std::string& out, int number, int module, int page) {
    CXmlLines x(out);
    OpenAction(x, number, XML_TYPE_ACTION_JUMP, " Action Jump Alias! ");
    x.Reference(4, "moduleptr", module);
    x.Reference(4, "pageptr", page);
    CloseAction(x);
}

void WriteButtonAliasAction(std::string& out, int number, int module, int page, int button) {
    CXmlLines x(out);
    OpenAction(x, number, XML_TYPE_ACTION_BUTTON_ALIAS, " Action Button Alias! ");
    x.Reference(4, "moduleptr", module);
    x.Reference(4, "pageptr", page);
    x.Reference(4, "buttonptr", button);
    CloseAction(x);
}

void WriteHardkeyAliasAction(std::string& out, int number, int module, int keyPosition) {
    CXmlLines x(out);
    OpenAction(x, number, XML_TYPE_ACTION_HARDKEY_ALIAS, " Action Hardkey Alias! ");
    x.Reference(4, "moduleptr", module);
    x.Reference(4, "keyid", keyPosition);
    CloseAction(x);
}

void WriteExtDataRecord(std::string& out, const ExtDataFields& e) {
    CXmlLines x(out);
    OpenSection(x, "ExtendedData", "extdata", e.number);
    x.Hex(4, "udp_trxcodesetid", static_cast<std::uint32_t>(e.codeSet));
    x.Hex(4, "udp_trxdeviceid", static_cast<std::uint32_t>(e.device));
    x.Hex(4, "udp_trxbrandid", static_cast<std::uint32_t>(e.brand));
    // The host name is free text, so it goes through Text to be converted and escaped.
    if (e.viaExtender)
        x.Text(4, "hubbo_hostname", e.hostName);
    CloseSection(x, "ExtendedData", "extdata");
}

void WriteSegHeaderSection(std::string& out, std::string_view version, const std::tm& created,
                           int toolsEnable) {
    CXmlLines x(out);
    OpenSection(x, "SegHeaders", "segheader", 0);
    x.Text(4, "version", version);
    x.Element(4, "size", "AAAA");
    char date[32];
    // std::tm counts years from 1900 and months from 0, so tm_year 124, tm_mon 0 and tm_mday 5
    // give "000;2024/01/05".
    std::snprintf(date, sizeof date, "000;%04d/%02d/%02d", created.tm_year + 1900,
                  created.tm_mon + 1, created.tm_mday);
    x.Element(4, "creationdate", date);
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", created.tm_hour, created.tm_min,
                  created.tm_sec);
    x.Element(4, "creationtime", time);
    x.Decimal(4, "toolsenable", toolsEnable);
    CloseSection(x, "SegHeaders", "segheader");
}

void WriteSettingsSection(std::string& out, int lcdTimeout, int backlightTimeout) {
    CXmlLines x(out);
    // Id 0 is what WriteCFRootsSection refers to, as it is for the segheader record, so these ids
    // must change together.
    OpenSection(x, "Settings", "settings", 0);
    x.Decimal(4, "flags", 18);
    // The timeouts are written in hex while the other numbers here are decimal: 30 becomes 1e.
    x.Hex(4, "lcdtimeout", static_cast<std::uint32_t>(lcdTimeout));
    x.Decimal(4, "settings", 98);
    // One backlight value feeds both the button and the LCD element.
    x.Hex(4, "buttonbacklighttimeout", static_cast<std::uint32_t>(backlightTimeout));
    x.Hex(4, "lcdbacklighttimeout", static_cast<std::uint32_t>(backlightTimeout));
    x.Decimal(4, "keypresssound_duration", 2);
    x.Decimal(4, "keypresssound_frequency", 7000);
    x.Decimal(4, "keypresssound_volume", 128);
    x.Decimal(4, "successsound_duration", 2);
    x.Decimal(4, "successsound_frequency", 9000);
    x.Decimal(4, "successsound_volume", 128);
    x.Decimal(4, "failuresound_duration", 4);
    x.Decimal(4, "failuresound_frequency", 4000);
    x.Decimal(4, "failuresound_volume", 128);
    CloseSection(x, "Settings", "settings");
}

void WriteCFRootsSection(std::string& out, int homeModule, int optimizationType, int thresholdSize,
                         bool writeDeviceModule) {
    CXmlLines x(out);
    OpenSection(x, "CFRoots", "cfroot", 0);
    x.Decimal(4, "version_major", 1);
    x.Decimal(4, "version_minor", 8);
    x.Element(4, "oemid", kOemId);
    x.Element(4, "productid", kProductId);
    x.Reference(4, "segheader", 0);
    x.Reference(4, "settings", 0);
    x.Reference(4, "homemodule", homeModule);
    x.Decimal(4, "Optimization_type", optimizationType);
    x.Decimal(4, "threshold_size", thresholdSize);
    // The flag decides only whether the reference appears; its target is always module 0.
    if (writeDeviceModule)
        x.Reference(4, "devicemodule", 0);
    CloseSection(x, "CFRoots", "cfroot");
}

} // namespace izav::viz
