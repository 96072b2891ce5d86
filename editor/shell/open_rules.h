// What the opening of a configuration file does with it, read from the type
// and format version in the file's archive comment, and the texts it shows.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace izav {

enum class OpenGate {
    Invalid,       // no type could be read: IDS_INVALID_PATH / IDS_LOAD_FAILED under "Invalid Path"
    Load,          // a configuration of this editor's format (or older)
    AskNewerMinor, // format 3.x with x above 100: IDS_NEWER_MINOR, opened only after Yes
    RefuseNewer,   // format 4 or later: IDS_NEWER_MAJOR
    LoadImported,  // a converted older file
    RefuseImportedNewer, // a converted file of a newer format: IDS_LOAD_FAILED, no document
    RefuseType5,         // the type-5 text under "Incorrect Version of Editor"
    Unsupported,         // any other type: IDS_NOT_SUPPORTED
};

// The type -1 means none could be read; a version of -1 means the comment
// carries none.
OpenGate ClassifyOpen(int type, int major, int minor);

// `text` with its first two "%d" replaced by `major` and `minor`.
std::string FormatVersionText(const std::string& text, int major, int minor);
// `text` with its first "%s" replaced by `value`.
std::string FormatPathText(const std::string& text, const std::string& value);

// The files named on the command line (arguments not starting with '-'),
// made absolute against `cwd`, in their order.
std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments,
                                          const std::filesystem::path& cwd);

inline constexpr const char* kType5Caption = "Incorrect Version of Editor";
inline constexpr const char* kInvalidPathCaption = "Invalid Path";

} // namespace izav
