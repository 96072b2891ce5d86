// Opens the application's trace log on a private file for one test and gives
// back the lines written to it.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "editor/model/trace_log.h"
#include "support/temp_home.h"

namespace izav::test {

class TraceCapture {
public:
    explicit TraceCapture(int level = TRACE_ERROR) {
        m_dir = MakeTempDir("trace");
        GetTraceLog().Open(m_dir / "DuvorudIzav.log", level);
    }
    ~TraceCapture() {
        GetTraceLog().Close();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    TraceCapture(const TraceCapture&) = delete;
    TraceCapture& operator=(const TraceCapture&) = delete;

    // The texts of the lines written so far, without their time stamps.
    std::vector<std::string> Lines() const {
        std::ifstream in(m_dir / "DuvorudIzav.log", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) {
            const auto dash = line.find(" - ");
            lines.push_back(dash == std::string::npos ? line : line.substr(dash + 3));
        }
        return lines;
    }

private:
    std::filesystem::path m_dir;
};

} // namespace izav::test
