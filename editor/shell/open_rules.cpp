/*
 * Turns a configuration's type and version into a verdict on opening it, fills numbers or a path
 * into message texts, and picks the files out of the command line. The functions share no state,
 * and both text fillers go through one helper that replaces a single mark.
 */
#include "editor/shell/open_rules.h"

namespace izav {

namespace {

constexpr int kNetworkConfiguration = 4;
constexpr int kUnsupportedVersion = 5;
constexpr int kImportedConfiguration = 100;
constexpr int kNewestMajor = 3;
constexpr int kNewestMinor = 100;

std::string ReplaceFirst(std::string text, const std::string& mark, const std::string& value) {
    if (const size_t at = text.find(mark); at != std::string::npos)
        text.replace(at, mark.size(), value);
    return text;
}

} // namespace

OpenGate ClassifyOpen(int type, int major, int minor) {
    switch (type) {
    case -1:
        return OpenGate::Invalid;
    case kNetworkConfiguration:
        if (major > kNewestMajor)
            return OpenGate::RefuseNewer;
        // Version 3.100 still loads and 3.101 asks first; an unread version of -1 passes both
        // tests and loads.
        if (major == kNewestMajor && minor > kNewestMinor)
            return OpenGate::AskNewerMinor;
        return OpenGate::Load;
    case kImportedConfiguration:
        return major > kNewestMajor ? OpenGate::RefuseImportedNewer : OpenGate::LoadImported;
    case kUnsupportedVersion:
        return OpenGate::RefuseType5;
    default:
        return OpenGate::Unsupported;
    }
}

std::string FormatVersionText(const std::string& text, int major, int minor) {
    // The inner call uses up the first mark, so the outer one meets the second: "%d.%d" with 3 and
    // 101 gives "3.101".
    return ReplaceFirst(ReplaceFirst(text, "%d", std::to_string(major)), "%d",
                        std::to_string(minor));
}

std::vector<std::string> CommandLineFiles(const std::vector<std::string>& arguments,
                                          const std::filesystem::path& cwd) {
    std::vector<std::string> files;
    for (const std::string& a : arguments) {
        if (a.empty() || a.front() == '-')
            continue;
        const std::filesystem::path p(a);
        // Works on the text alone: "../a.viz" against "/home/u" gives "/home/a.viz", whether or
        // not it exists.
        files.push_back((p.is_absolute() ? p : cwd / p).lexically_normal().string());
    }
    return files;
}

std::string FormatPathText(const std::string& text, const std::string& value) {
    return ReplaceFirst(text, "%s", value);
}

} // namespace izav
