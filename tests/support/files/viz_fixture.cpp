/*
 * Builds the text of configuration documents by plain string concatenation and packs it into
 * archives. Most record builders return a section of their own, wrapper element included, so a
 * caller joins their results into one body and passes that to Doc; Ref and Bitmap return bare
 * elements for the caller to place. Nothing is escaped or checked: text must arrive as valid XML,
 * and references may name ids that no record has. MakeViz is the last step, taking the finished
 * document and its files through a temporary folder into the archive.
 */
#include "support/files/viz_fixture.h"

#include <fstream>
#include <stdexcept>

#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "support/temp_home.h"

namespace izav::test::viz {

std::string Doc(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!--written by DuvorudIzav-->\n"
           "<ConfigurationFile>\n" +
           body + "</ConfigurationFile>\n";
}

// The ids are fixed: strings 1 to 4, pages 5 to 8, modules 1 and 2, root 1. Further records need
// other ids to stay distinct from these.
std::string SystemPagesImportXml(const std::string& records, const std::string& systemItems,
                                 const std::string& pages, const std::string& modules,
                                 const std::string& roots) {
    const std::string names[] = {"Devices", "Pages", "System", "home"};
    std::string strings, chain;
    for (int i = 0; i < 4; ++i) {
        const std::string id = std::to_string(i + 1);
        strings += "<STRING id=\"" + id + "\"><Value>" + names[i] + "</Value></STRING>";
        // A page's id is its name's string id plus 4: i = 2 gives page 7, named by string 3, with
        // the system items and a Next to page 8. Page 8 gets no Next, which ends the chain.
        chain += "<PAGE id=\"" + std::to_string(i + 5) + "\"><Name id=\"" + id + "\"/>" +
                 (i < 3 ? "<Next id=\"" + std::to_string(i + 6) + "\"/>" : "") +
                 (i == 2 ? systemItems : "") + "</PAGE>";
    }
    return "<ConfigurationFile><Strings>" + strings + "</Strings>" + records + "<Pages>" + chain +
           pages +
           "</Pages><Modules><MODULE id=\"1\"><FirstPage id=\"5\"/></MODULE><MODULE "
           "id=\"2\"/>" +
           modules +
           "</Modules><Roots><ROOT id=\"1\"><UserCF><Home id=\"2\"/>"
           "<SystemModule id=\"1\"/>" +
           roots + "</UserCF></ROOT></Roots></ConfigurationFile>";
}

// The four tabs place the reference one level below a record's own tag.
std::string Ref(const char* name, int id) {
    return std::string("\t\t\t\t<") + name + " id=\"" + std::to_string(id) + "\"/>\n";
}

std::string Label(int id, const std::string& chars) {
    return "\t\t<Labels>\n\t\t\t<label id=\"" + std::to_string(id) +
           "\">\n\t\t\t\t<type>15</type>\n\t\t\t\t<chars>" + chars +
           "</chars>\n\t\t\t</label>\n\t\t</Labels>\n";
}

// Gives the label's text as one decimal number per character, in order, so code 233 becomes an
// extended_char of 233 and no character has to stand in the XML itself.
std::string LabelCodes(int id, const std::vector<int>& codes) {
    std::string s =
        "\t\t<Labels>\n\t\t\t<label id=\"" + std::to_string(id) + "\">\n\t\t\t\t<type>15</type>\n";
    for (int c : codes)
        s += "\t\t\t\t<extended_char>" + std::to_string(c) + "</extended_char>\n";
    return s + "\t\t\t</label>\n\t\t</Labels>\n";
}

std::string Module(int id, const char* type, int nameLabel, int firstPage,
                   const std::string& extra) {
    return "\t\t<Modules>\n\t\t\t<module id=\"" + std::to_string(id) + "\">\n\t\t\t\t<type>" +
           type +
           "</type>\n\t\t\t\t<position_x>0</position_x>\n\t\t\t\t<position_y>0</position_y>\n"
           "\t\t\t\t<dimension_width>582</dimension_width>\n"
           "\t\t\t\t<dimension_height>468</dimension_height>\n" +
           Ref("name", nameLabel) + Ref("firstpage", firstPage) + extra +
           "\t\t\t</module>\n\t\t</Modules>\n";
}

// Item references keep the order of `items`. A `next` of 0 means no following page, so 0 can't
// serve as the id of a page to link to.
std::string Page(int id, int nameLabel, const std::vector<int>& items, int next) {
    std::string s = "\t\t<Pages>\n\t\t\t<page id=\"" + std::to_string(id) +
                    "\">\n\t\t\t\t<type>4101</type>\n" + Ref("name", nameLabel);
    for (int i : items)
        s += Ref("item", i);
    if (next)
        s += Ref("next", next);
    return s + "\t\t\t</page>\n\t\t</Pages>\n\n";
}

// The type is text, not a number, because it is copied as it stands and may hold letters, as
// Panel's default does. `extra` must be complete lines, each with its own indentation and line
// end.
std::string Button(int id, int label, const std::string& extra, const char* type) {
    return "\t\t<Items>\n\t\t\t<item id=\"" + std::to_string(id) + "\">\n\t\t\t\t<type>" + type +
           "</type>\n\t\t\t\t<color_txt_normal_RGB>0 0 0</color_txt_normal_RGB>\n"
           "\t\t\t\t<font>12</font>\n\t\t\t\t<position_x>10</position_x>\n"
           "\t\t\t\t<position_y>20</position_y>\n\t\t\t\t<dimension_width>100</dimension_width>\n"
           "\t\t\t\t<dimension_height>40</dimension_height>\n" +
           Ref("label", label) + extra + "\t\t\t</item>\n\t\t</Items>\n";
}

std::string Panel(int id, int label, const std::string& extra, const char* type) {
    return "\t\t<Items>\n\t\t\t<item id=\"" + std::to_string(id) + "\">\n\t\t\t\t<type>" + type +
           "</type>\n\t\t\t\t<color_normal_RGB>1 2 3</color_normal_RGB>\n"
           "\t\t\t\t<font>10</font>\n\t\t\t\t<position_x>5</position_x>\n"
           "\t\t\t\t<position_y>6</position_y>\n\t\t\t\t<dimension_width>50</dimension_width>\n"
           "\t\t\t\t<dimension_height>30</dimension_height>\n" +
           Ref("label", label) + extra + "\t\t\t</item>\n\t\t</Items>\n";
}

std::string ActionList(int id, const std::vector<int>& actions) {
    std::string s = "\t\t<ActionLists>\n\t\t\t<actionlist id=\"" + std::to_string(id) + "\">\n";
    // Not built with Ref: these lines are indented by three tabs, not four. An empty list leaves a
    // record without children.
    for (int a : actions)
        s += "\t\t\t<action id=\"" + std::to_string(a) + "\"/>\n";
    return s + "\t\t\t</actionlist>\n\t\t</ActionLists>\n";
}

std::string Action(int id, const char* type, const std::string& children) {
    return "\t\t<Actions>\n\t\t\t<action id=\"" + std::to_string(id) + "\">\n\t\t\t\t<type>" +
           type + "</type>\n" + children + "\t\t\t</action>\n\t\t</Actions>\n";
}

std::string Bitmap(int id, const std::string& path) {
    return "\t\t\t<bitmap id=\"" + std::to_string(id) +
           "\">\n\t\t\t\t<type>1800</type>\n\t\t\t\t<data>" + path + "</data>\n\t\t\t</bitmap>\n";
}

std::string TinyBmp(int width, int height, unsigned char shade) {
    // BMP rows are padded to a multiple of four bytes: width 5 needs 15 bytes and takes (15 + 3) &
    // ~3 = 16.
    const int row = (width * 3 + 3) & ~3;
    const int image = row * height;
    // 54 is the 14-byte file header plus the 40-byte info header. Everything not set below stays
    // zero, which gives the right value for "no compression" and for the row padding.
    std::string b(54 + image, '\0');
    // Stores the lowest byte first, as BMP requires, whatever the machine's own byte order: 54
    // becomes 36 00 00 00 in hex.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, static_cast<uint32_t>(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    // One plane and 24 bits per pixel, both 16-bit fields whose high byte is already zero.
    b[26] = 1;
    b[28] = 24;
    put32(34, static_cast<uint32_t>(image));
    for (int y = 0; y < height; ++y) {
        // Counts bytes, not pixels: blue, green and red all get the same value, which makes the
        // grey.
        for (int x = 0; x < width * 3; ++x)
            b[54 + y * row + x] = static_cast<char>(shade);
    }
    return b;
}

void MakeViz(const std::filesystem::path& archive, const std::string& xml,
             const std::map<std::string, std::string>& files, ConfigDocumentType type) {
    const std::filesystem::path dir = MakeTempDir("viz");
    auto write = [](const std::filesystem::path& p, const std::string& bytes) {
        // Lets a name in `files` contain folders, such as "a/b.bmp".
        std::filesystem::create_directories(p.parent_path());
        std::ofstream out(p, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            throw std::runtime_error("can't write " + p.string());
    };
    // Written before the other files, so an entry of the same name in `files` replaces it.
    write(dir / "ConfigEdit.xml", xml);
    for (const auto& [name, bytes] : files)
        write(dir / name, bytes);
    CCompression zip;
    zip.Compress(dir, archive, MakeArchiveComment(type));
    // Compress reads from this folder, so it can go only once the archive is made.
    std::filesystem::remove_all(dir);
}

} // namespace izav::test::viz
