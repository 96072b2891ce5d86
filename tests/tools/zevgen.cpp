// zevgen: writes the ZEV fixtures, one file per version word, into a folder
// (tests/data/zev holds the committed ones):  zevgen <folder>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "support/translator/zev_builder.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: zevgen <folder>\n");
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (uint32_t version : izav::test::zev::kVersions) {
        const auto bytes = izav::test::zev::ZevFixture(version);
        const auto path = folder / izav::test::zev::ZevFixtureName(version);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!out.flush()) {
            std::fprintf(stderr, "zevgen: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
