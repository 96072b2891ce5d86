// Small builders for ConfigEdit.xml documents and VIZ archives in tests: the
// record sections as the writer lays them out, tiny BMP files, and packing a
// document with its bitmaps into a .viz file.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/files/archive_comment.h"

namespace izav::test::viz {

// The declaration, the root element around `body`, and the closing tag.
std::string Doc(const std::string& body);

std::string Label(int id, const std::string& chars);
std::string LabelCodes(int id, const std::vector<int>& codes);
// A module record; `extra` is placed before the closing tag.
std::string Module(int id, const char* type, int nameLabel, int firstPage,
                   const std::string& extra = "");
std::string Page(int id, int nameLabel, const std::vector<int>& items, int next = 0);
// A button item (type 3101 unless `type` says otherwise).
std::string Button(int id, int label, const std::string& extra = "", const char* type = "3101");
std::string Panel(int id, int label, const std::string& extra = "", const char* type = "F000");
std::string ActionList(int id, const std::vector<int>& actions);
std::string Action(int id, const char* type, const std::string& children);
std::string Bitmap(int id, const std::string& path);
// <name id="N"/>
std::string Ref(const char* name, int id);

// A document of the import dialect whose system module (1) carries the
// system pages, chained: "Devices", "Pages" and "System" (page ids 5 to 7),
// then the old home page "home" (8); the home module (2) has no page. The
// "System" page holds `systemItems` (its Item references); `records` come
// before the Pages section, `pages` and `modules` are further PAGE and MODULE
// records and `roots` further references of the root record.
std::string SystemPagesImportXml(const std::string& records = "",
                                 const std::string& systemItems = "", const std::string& pages = "",
                                 const std::string& modules = "", const std::string& roots = "");

// A 24-bit BMP file of the given size filled with one grey shade.
std::string TinyBmp(int width, int height, unsigned char shade);

// Writes `xml` as ConfigEdit.xml and `files` (relative path -> bytes) into a
// fresh folder under `scratch` and packs it into `archive` with the comment
// of a configuration of `type` (a network configuration unless said).
void MakeViz(const std::filesystem::path& archive, const std::string& xml,
             const std::map<std::string, std::string>& files = {},
             ConfigDocumentType type = CONFIG_DOC_RIV4100);

} // namespace izav::test::viz
