// The translator library's own string table: its numbered messages and the
// names of the older models' hard keys. The library keeps it apart from the
// editor's table, whose numbers overlap with these.
#pragma once

#include <string_view>

// Message numbers of the conversion exports.
enum : int {
    IDS_TRX_LOAD_ERROR = 61488,
    IDS_TRX_OPEN_ZEV = 61489,
    IDS_TRX_OPEN_XML = 61490,
    IDS_TRX_EMPTY_PATH = 61491,
    IDS_TRX_HEADER_SIZE = 61492,
    IDS_TRX_WRONG_VERSION = 61493,
    IDS_TRX_WRONG_MAGIC = 61494,
    IDS_TRX_READING_HEADER = 61495,
    IDS_TRX_NOT_SUPPORTED = 61496,
    IDS_TRX_WRONG_HEADER_SIZE = 61497,
    IDS_TRX_SUCCESS = 61498,
    IDS_TRX_FAILED = 61499,
    IDS_TRX_TOO_LARGE = 61500,
    IDS_TRX_FIRST_KEY_NAME = 57362,
};

// The text of entry `id`; empty when the table has no such entry.
std::string_view TRXLoadString(int id);
