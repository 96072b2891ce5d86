#include "editor/gallery/database_setup.h"

#include <fcntl.h>
#include <odbcinst.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "editor/gallery/connect_texts.h"
#include "editor/gallery/factory_gallery.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/file_write.h"
#include "platform/image.h"

namespace fs = std::filesystem;

namespace izav {

namespace {

// Debian registers the SQLite 3 driver under this name.
constexpr const char* kDriverName = "SQLite3";

bool MakePrivateDir(const fs::path& dir) {
    std::error_code ec;
    if (fs::is_directory(fs::symlink_status(dir, ec)))
        return true;
    if (!fs::create_directories(dir, ec) && !fs::is_directory(dir, ec))
        return false;
    ::chmod(dir.c_str(), 0700);
    return true;
}

std::optional<std::string> ReadText(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The statements of a script: split at ';' outside quotes, "--" comments
// dropped.
std::vector<std::string> SplitStatements(const std::string& script) {
    std::vector<std::string> statements;
    std::string current;
    char quote = 0;
    for (size_t i = 0; i < script.size(); ++i) {
        const char ch = script[i];
        if (quote) {
            current += ch;
            if (ch == quote)
                quote = 0;
            continue;
        }
        if (ch == '-' && i + 1 < script.size() && script[i + 1] == '-') {
            while (i < script.size() && script[i] != '\n')
                ++i;
            current += ' ';
            continue;
        }
        if (ch == '\'' || ch == '"' || ch == '[') {
            quote = ch == '[' ? ']' : ch;
        } else if (ch == ';') {
            if (current.find_first_not_of(" \t\r\n") != std::string::npos)
                statements.push_back(current);
            current.clear();
            continue;
        }
        current += ch;
    }
    if (current.find_first_not_of(" \t\r\n") != std::string::npos)
        statements.push_back(current);
    return statements;
}

// A path goes into a connect text and into the data source file as it is.
bool FitsConnectText(const std::string& path) {
    return path.find_first_of(";{}\r\n") == std::string::npos;
}

std::unique_ptr<COdbcConnection> ConnectFile(const fs::path& file) {
    if (!FitsConnectText(file.string()))
        return nullptr;
    return COdbcConnection::Connect(std::string("DRIVER=") + kDriverName +
                                    ";Database=" + file.string());
}

// Draws every starter picture a new gallery names that is not on disk.
bool DrawStarterPictures(COdbcConnection& c, const fs::path& bitmaps) {
    izav::db::CStatement* s = c.Statement("SELECT BMP_ID, BMP_FILENAME FROM BITMAPS");
    if (!s)
        return false;
    const auto rows =
        izav::db::QueryRows<std::pair<int, std::string>>(*s, {}, [](izav::db::CStatement& st) {
            return std::make_pair(st.GetInt(1), st.GetText(2));
        });
    if (!rows)
        return false;
    bool ok = true;
    for (const auto& [id, name] : *rows) {
        if (!CFactoryGallery::IsGalleryFileName(name))
            continue;
        const fs::path file = bitmaps / name;
        std::error_code ec;
        if (fs::exists(fs::symlink_status(file, ec)))
            continue;
        if (!DrawStarterPicture(id, file)) {
            IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: the picture " + name + " could not be drawn");
            ok = false;
        }
    }
    return ok;
}

// The first lines of the editor's own data source file.
constexpr const char* kOwnSourcesHeader =
    "; The data sources of DuvorudIzav for its own process, written at every\n"
    "; start from its application folder; changes here do not last.\n";

// The editor's data sources live in a file of its own in the application
// folder, which ODBCINI names for the editor's process (and what it starts)
// only. Written anew at every start, it always names the databases of the
// current application folder, wherever that folder has moved; the user's
// ~/.odbc.ini, which other programs read, is never written.
bool UseOwnSources(const fs::path& ini,
                   const std::vector<std::pair<std::string, fs::path>>& sources) {
    std::string text = kOwnSourcesHeader;
    for (const auto& [dsn, file] : sources) {
        if (!FitsConnectText(file.string())) {
            IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: the path " + file.string() +
                                        " cannot stand in a data source");
            return false;
        }
        text += "\n[" + dsn + "]\nDescription=DuvorudIzav " + dsn + "\nDriver=" + kDriverName +
                "\nDatabase=" + file.string() + "\nNoCreat=1\n";
    }
    bool ok = true;
    if (ReadText(ini) != text && !ReplaceFileAtomically(ini, text.data(), text.size(), 0600)) {
        IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: the data sources could not be written to " +
                                    ini.string() + " (" + std::strerror(errno) + ")");
        ok = false;
    }
    // Even when the file could not be written: never the user's own sources,
    // which may name another folder's databases.
    ::setenv("ODBCINI", ini.c_str(), 1);
    ForgetOdbcIniCache();
    return ok;
}

// The user's own data source file, which other ODBC programs read:
// $ODBCINI as the editor found it (unless it names the editor's own file),
// else ~/.odbc.ini.
fs::path UserOdbcIni(const fs::path& own) {
    if (const char* ini = std::getenv("ODBCINI"); ini && *ini && fs::path(ini) != own)
        return ini;
    const char* home = std::getenv("HOME");
    return home && *home ? fs::path(home) / ".odbc.ini" : fs::path();
}

// Whether `line` (with its line end) begins a section of an ini file.
bool IsSectionHeader(const std::string& line) {
    const size_t at = line.find_first_not_of(" \t");
    return at != std::string::npos && line[at] == '[';
}

// Whether the lines `body` below the header "[<dsn>]" are exactly what an
// earlier version wrote there: its four lines (the last one perhaps without
// its line end, at the end of the file), then nothing but empty lines (the
// one before the next section it appended).
bool IsEarlierSourceBody(const std::string& dsn, const std::vector<std::string>& body) {
    if (body.size() < 4 || body[0] != "Description=DuvorudIzav " + dsn + "\n" ||
        body[1] != std::string("Driver=") + kDriverName + "\n" ||
        body[2].rfind("Database=", 0) != 0 || body[2].back() != '\n' ||
        (body[3] != "NoCreat=1\n" && body[3] != "NoCreat=1"))
        return false;
    for (size_t i = 4; i < body.size(); ++i)
        if (body[i] != "\n")
            return false;
    return true;
}

// Earlier versions of the editor appended its three sources to the user's
// own file, naming the application folder of that run; they would mislead
// any program that reads them. A section is taken out again only when the
// whole of it, from its header to the next one or the end of the file, is
// exactly what they wrote (with the blank line they put before it); a
// section under one of those names that holds anything else (a line or a
// comment of the user's) stays whole, and the trace says once why. Every
// other byte of the file stays; a file without such a section is not
// written, and one with it is replaced whole, keeping its mode.
void RemoveEarlierSources(const fs::path& userIni) {
    std::error_code ec;
    if (userIni.empty() || !fs::is_regular_file(userIni, ec))
        return;
    const fs::path file = fs::canonical(userIni, ec); // a link is followed
    struct stat st {};
    const auto text = ReadText(file);
    // The editor's own file (of another application folder) is not the user's.
    if (ec || !text || ::stat(file.c_str(), &st) != 0 || text->rfind(kOwnSourcesHeader, 0) == 0)
        return;
    // The lines before the first header, then one entry for each section.
    std::vector<std::vector<std::string>> sections(1);
    for (size_t at = 0; at < text->size();) {
        const size_t end = text->find('\n', at);
        const size_t next = end == std::string::npos ? text->size() : end + 1;
        std::string line = text->substr(at, next - at);
        if (IsSectionHeader(line))
            sections.emplace_back();
        sections.back().push_back(std::move(line));
        at = next;
    }
    std::string kept;
    bool removed = false;
    std::string leftWhole;
    for (size_t i = 0; i < sections.size(); ++i) {
        const std::vector<std::string>& lines = sections[i];
        const char* earlier = nullptr;
        for (const char* dsn : {kGalleryDsn, kImportDsn, kIrCodeDsn})
            if (i > 0 && lines.front() == "[" + std::string(dsn) + "]\n")
                earlier = dsn;
        const std::vector<std::string> body(lines.begin() + (earlier ? 1 : 0), lines.end());
        if (earlier && IsEarlierSourceBody(earlier, body)) {
            // The blank line written before the section goes with it; the
            // one before the next section stays for that one.
            if (kept.size() >= 2 && kept.compare(kept.size() - 2, 2, "\n\n") == 0)
                kept.pop_back();
            else if (kept == "\n")
                kept.clear();
            for (size_t b = 4; b < body.size(); ++b)
                kept += body[b];
            removed = true;
            continue;
        }
        if (earlier)
            leftWhole += (leftWhole.empty() ? "[" : ", [") + std::string(earlier) + "]";
        for (const std::string& line : lines)
            kept += line;
    }
    if (!leftWhole.empty())
        IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: " + file.string() + ": " + leftWhole +
                                    " left as they are: they hold lines that no earlier version "
                                    "of the editor wrote there, so they are the user's");
    if (!removed)
        return;
    if (!ReplaceFileAtomically(file, kept.data(), kept.size(), st.st_mode & 07777))
        IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: the earlier data sources in " + file.string() +
                                    " could not be taken out (" + std::strerror(errno) + ")");
}

} // namespace

void ForgetOdbcIniCache() {
    // Any write through odbcinst empties its whole cache. It goes to a file
    // in a private scratch folder, never to the user's ini (which odbcinst
    // would rewrite without its comments).
    std::string folder = (fs::temp_directory_path() / "izav-odbc-XXXXXX").string();
    if (!::mkdtemp(folder.data()))
        return;
    const std::string scratch = folder + "/flush.ini";
    SQLWritePrivateProfileString("izav-flush", nullptr, nullptr, scratch.c_str());
    std::error_code ec;
    fs::remove_all(folder, ec);
}

fs::path EditorOdbcIni(const fs::path& appFolder) {
    return appFolder / "odbc.ini";
}

bool MakeDatabaseFile(const fs::path& target, const std::vector<fs::path>& scripts,
                      const std::function<bool(COdbcConnection&)>& finish) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(target, ec)))
        return true;
    std::vector<std::string> statements;
    for (const fs::path& script : scripts) {
        auto text = ReadText(script);
        if (!text) {
            IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: cannot read " + script.string());
            return false;
        }
        for (std::string& s : SplitStatements(*text))
            statements.push_back(std::move(s));
    }
    std::string temp = target.string() + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    ::fchmod(fd, 0600);
    ::close(fd);
    bool ok = false;
    {
        std::unique_ptr<COdbcConnection> c = ConnectFile(temp);
        ok = c && c->Begin();
        for (const std::string& s : statements) {
            if (!ok)
                break;
            ok = c->Execute(s);
        }
        ok = ok && (!finish || finish(*c));
        ok = ok && c->Commit();
    }
    // link() never replaces: a database made meanwhile by someone else stays.
    if (ok && ::link(temp.c_str(), target.c_str()) != 0 && errno != EEXIST)
        ok = false;
    ::unlink(temp.c_str());
    if (!ok)
        IZAV_TRACE(TRACE_ERROR,
                   "SetUpDatabases: " + target.filename().string() + " could not be made");
    return ok;
}

bool DrawStarterPicture(int id, const fs::path& file) {
    // Arrows (0-3), shapes (4-6) and the two faces of a button (7, 8).
    if (id < 0 || id > 8)
        return false;
    const bool face = id >= 7;
    const int w = face ? 80 : 48, h = face ? 40 : 48;
    Image image;
    if (!image.Allocate(w, h, 24))
        return false;
    static const std::uint8_t palette[][3] = {{40, 110, 200}, {40, 160, 90},  {210, 120, 30},
                                              {170, 60, 160}, {200, 50, 50},  {50, 150, 170},
                                              {120, 120, 40}, {90, 100, 120}, {60, 70, 90}};
    const auto* ink = palette[id];
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = image.Row(y);
        for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w * 2 - 1, v = (y + 0.5f) / h * 2 - 1;
            bool on = false;
            switch (id) {
            case 0:
                on = v > -0.7f && v < 0.7f && std::fabs(u) < (v + 0.7f) * 0.6f;
                break; // up
            case 1:
                on = v > -0.7f && v < 0.7f && std::fabs(u) < (0.7f - v) * 0.6f;
                break; // down
            case 2:
                on = u > -0.7f && u < 0.7f && std::fabs(v) < (u + 0.7f) * 0.6f;
                break; // left
            case 3:
                on = u > -0.7f && u < 0.7f && std::fabs(v) < (0.7f - u) * 0.6f;
                break; // right
            case 4:
                on = u * u + v * v < 0.6f;
                break; // circle
            case 5:
                on = std::fabs(u) < 0.7f && std::fabs(v) < 0.7f;
                break; // square
            case 6:
                on = std::fabs(u) + std::fabs(v) < 0.8f;
                break; // diamond
            default: {
                // A rounded face, lighter at the top when released, darker when pressed.
                const float edge = std::fmax(std::fabs(u) * 1.0f, std::fabs(v) * 1.0f);
                on = edge < 0.92f;
                break;
            }
            }
            std::uint8_t r = 255, g = 255, b = 255;
            if (on) {
                float shade = 1.0f;
                if (face)
                    shade = id == 7 ? 1.15f - 0.3f * (v + 1) / 2 : 0.75f + 0.3f * (v + 1) / 2;
                r = static_cast<std::uint8_t>(std::fmin(255.f, ink[0] * shade));
                g = static_cast<std::uint8_t>(std::fmin(255.f, ink[1] * shade));
                b = static_cast<std::uint8_t>(std::fmin(255.f, ink[2] * shade));
            }
            row[x * 3] = r;
            row[x * 3 + 1] = g;
            row[x * 3 + 2] = b;
        }
    }
    return static_cast<bool>(WriteImageFile(file, ImageFormat::Png, image));
}

bool SetUpDatabases(const fs::path& installFolder, const fs::path& appFolder) {
    IZAV_TRACE_FN("SetUpDatabases");
    if (appFolder.empty())
        return false;
    const fs::path app = fs::absolute(appFolder).lexically_normal();
    const fs::path galleryDir = app / "Gallery";
    const fs::path bitmaps = galleryDir / "Bitmaps";
    const fs::path databaseDir = app / "Database";
    bool ok = MakePrivateDir(bitmaps) && MakePrivateDir(databaseDir);
    if (!ok)
        IZAV_TRACE(TRACE_ERROR, "SetUpDatabases: the database folders could not be made");

    const fs::path gallery = galleryDir / "gallery.db";
    std::error_code ec;
    if (ok && !fs::exists(fs::symlink_status(gallery, ec))) {
        ok = MakeDatabaseFile(
            gallery, {installFolder / "gallery.sql", installFolder / "gallery-starter.sql"},
            [&bitmaps](COdbcConnection& c) { return DrawStarterPictures(c, bitmaps); });
    }
    ok =
        ok && MakeDatabaseFile(databaseDir / "riv4100dat.db",
                               {installFolder / "ircode.sql", installFolder / "ircode-sample.sql"});
    // The import database is made by each gallery import; its source names
    // where it will be.
    RemoveEarlierSources(UserOdbcIni(EditorOdbcIni(app)));
    ok = UseOwnSources(EditorOdbcIni(app), {{kGalleryDsn, gallery},
                                            {kImportDsn, app / "Import" / "gallery.db"},
                                            {kIrCodeDsn, databaseDir / "riv4100dat.db"}}) &&
         ok;
    return ok;
}

bool SetUpDatabases(const fs::path& installFolder) {
    return SetUpDatabases(installFolder, ApplicationFolder());
}

} // namespace izav
