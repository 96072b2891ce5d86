// The record type codes of the configuration document ("ConfigEdit.xml"),
// the value of a record's `type` element. The editor's reader and writer and
// the translator (which writes the same document from older files) share
// them; header-only so that every library can include it without linking
// another.
#pragma once

#include <string_view>

enum XmlTypeCode : unsigned {
    XML_TYPE_MODULE_HOME = 0x8004,
    XML_TYPE_MODULE_DEVICE = 0x8008,
    XML_TYPE_MODULE_DEVICE_LIST = 0x8001, // the translator's device-list template module
    XML_TYPE_MODULE_SYSTEM = 0x83E2,      // the translator's system-area module
    XML_TYPE_PAGE = 0x4101,
    XML_TYPE_ITEM_BUTTON = 0x3101,
    XML_TYPE_ITEM_BUTTON_GID = 0x3181,
    XML_TYPE_ITEM_MULTI_BUTTON = 0x7301, // a button on firm key 5 of an older model
    XML_TYPE_ITEM_MULTI_BUTTON_GID = 0x7381,
    XML_TYPE_ITEM_STATUS = 0x2C81,
    XML_TYPE_ITEM_PANEL = 0xF000,
    XML_TYPE_LABEL = 0x15,
    XML_TYPE_BITMAP = 0x1800,
    XML_TYPE_ACTION_BEEP = 0x0A09,
    XML_TYPE_ACTION_DELAY = 0x0A07,
    XML_TYPE_ACTION_IR_DATABASE = 0x0D31,
    XML_TYPE_ACTION_IR_SPECIFIC = 0x0D33,
    XML_TYPE_ACTION_IR_LEARNED = 0x0D30,
    XML_TYPE_ACTION_JUMP = 0x0D0A,
    XML_TYPE_ACTION_BUTTON_ALIAS = 0x0D05,
    XML_TYPE_ACTION_HARDKEY_ALIAS = 0x0D06,
    // The same actions in the form of older documents, read only.
    XML_TYPE_ACTION_IR_LEARNED_OLD = 0x0C30,
    XML_TYPE_ACTION_JUMP_OLD = 0x0C0A,
    XML_TYPE_ACTION_BUTTON_ALIAS_OLD = 0x0C05,
    XML_TYPE_ACTION_HARDKEY_ALIAS_OLD = 0x0C06,
    // A jump's special targets, written by the translator as "%X" ("A11").
    XML_TYPE_JUMP_NEXT_PAGE = 0x0A11,
    XML_TYPE_JUMP_PREVIOUS_PAGE = 0x0A12,
    XML_TYPE_JUMP_GO_FORWARD = 0x0A15,
    XML_TYPE_JUMP_GO_BACK = 0x0A16,
};

// A hard key's type is its key id: the first of the keys of an older model
// plus its slot (firm keys from their own base), and the editor's five
// default keys 3908..390C. A key that calls a GID carries the GID flag.
inline constexpr int kXmlTypeKeyFirst = 0x3901;
inline constexpr int kXmlTypeFirmKeyFirst = 0x3501;
inline constexpr int kXmlTypeDefaultKeyFirst = 0x3908;
inline constexpr int kXmlTypeDefaultKeyLast = 0x390C;
inline constexpr int kXmlHardkeyGidFlag = 0x80;
// Hard-key codes above this carry the GID flag.
inline constexpr int kXmlTypeGidKeyAbove = 0x3980;

// The text a record type is written as: four hexadecimal digits in capitals
// ("8004", "0A09", "F000"), the label's "15"; null for the codes written
// with "%X" (the jump targets) or not written at all.
constexpr const char* XmlTypeCodeText(XmlTypeCode code) {
    switch (code) {
    case XML_TYPE_MODULE_HOME:
        return "8004";
    case XML_TYPE_MODULE_DEVICE:
        return "8008";
    case XML_TYPE_MODULE_DEVICE_LIST:
        return "8001";
    case XML_TYPE_MODULE_SYSTEM:
        return "83E2";
    case XML_TYPE_PAGE:
        return "4101";
    case XML_TYPE_ITEM_BUTTON:
        return "3101";
    case XML_TYPE_ITEM_BUTTON_GID:
        return "3181";
    case XML_TYPE_ITEM_MULTI_BUTTON:
        return "7301";
    case XML_TYPE_ITEM_MULTI_BUTTON_GID:
        return "7381";
    case XML_TYPE_ITEM_STATUS:
        return "2C81";
    case XML_TYPE_ITEM_PANEL:
        return "F000";
    case XML_TYPE_LABEL:
        return "15";
    case XML_TYPE_BITMAP:
        return "1800";
    case XML_TYPE_ACTION_BEEP:
        return "0A09";
    case XML_TYPE_ACTION_DELAY:
        return "0A07";
    case XML_TYPE_ACTION_IR_DATABASE:
        return "0D31";
    case XML_TYPE_ACTION_IR_SPECIFIC:
        return "0D33";
    case XML_TYPE_ACTION_IR_LEARNED:
        return "0D30";
    case XML_TYPE_ACTION_JUMP:
        return "0D0A";
    case XML_TYPE_ACTION_BUTTON_ALIAS:
        return "0D05";
    case XML_TYPE_ACTION_HARDKEY_ALIAS:
        return "0D06";
    default:
        return nullptr;
    }
}
