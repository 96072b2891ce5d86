// What the configuration-reading targets share: a working folder with the
// two bitmaps the corpus documents name, and a document to read into, made
// anew for every input and torn down after it.
#pragma once

#include <filesystem>
#include <fstream>
#include <optional>

#include <pugixml.hpp>

#include "editor/files/xml_reading.h"
#include "fuzz/fuzz_folder.h"
#include "support/files/fake_config_document.h"
#include "support/files/viz_fixture.h"
#include "support/scripted_notifier.h"

namespace izav::fuzz {

// The folder an archive is extracted into, with Bitmaps/Bitmap_id1.bmp and
// Bitmap_id2.bmp.
inline const std::filesystem::path& ReadFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = PrivateFolder() / "read";
        std::filesystem::create_directories(f / "Bitmaps");
        std::ofstream(f / "Bitmaps" / "Bitmap_id1.bmp", std::ios::binary)
            << izav::test::viz::TinyBmp(6, 4, 1);
        std::ofstream(f / "Bitmaps" / "Bitmap_id2.bmp", std::ios::binary)
            << izav::test::viz::TinyBmp(3, 5, 2);
        return f;
    }();
    return folder;
}

// Parses the input as the readers' documents are parsed and, when it parses,
// reads it with a `Reader` into a fresh document.
template <class Reader> void ReadDocument(const uint8_t* data, size_t size) {
    pugi::xml_document xml;
    if (!XmlLoadText(xml, {reinterpret_cast<const char*>(data), size}, "fuzz"))
        return;
    izav::test::ScriptedNotifier notifier;
    izav::test::FakeConfigDocument doc;
    Reader reader(doc, ReadFolder());
    reader.Read(xml);
}

} // namespace izav::fuzz
