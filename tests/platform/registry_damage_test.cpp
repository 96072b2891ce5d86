// The settings store against damaged, huge and unwritable settings files:
// what can be read is read, nothing readable is lost by the next write, and
// a file that cannot be read is never written over.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/registry_ini.h"
#include "platform/trace_hook.h"
#include "support/file_size_limit.h"
#include "support/temp_home.h"

using namespace izav;
namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

const std::string kKey = "Software\\Direruv Electronics\\DuvorudIzav";
const std::string kGroupLine = "[Software/Direruv\\ Electronics/DuvorudIzav]";

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Error-level trace lines while it lives.
class ErrorTraces {
public:
    ErrorTraces() {
        auto& hook = GetTraceHook();
        m_oldLevel = hook.level.exchange(0);
        m_oldWrite = hook.write.exchange(&Write);
        Lines().clear();
    }
    ~ErrorTraces() {
        GetTraceHook().write.store(m_oldWrite);
        GetTraceHook().level.store(m_oldLevel);
    }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    bool Any(const std::string& part) const {
        for (const auto& l : Lines())
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }

private:
    static void Write(std::string_view text, int level) {
        if (level == 0)
            Lines().emplace_back(text);
    }
    int m_oldLevel;
    TraceWriteFn m_oldWrite;
};

// A settings file of 200 values, V000 to V199, alternately DWORDs and texts.
struct Values {
    std::vector<std::string> lines;
    static std::string Name(int i) {
        char buf[8];
        std::snprintf(buf, sizeof buf, "V%03d", i);
        return buf;
    }
    Values() {
        for (int i = 0; i < 200; ++i) {
            char buf[40];
            if (i % 2)
                std::snprintf(buf, sizeof buf, "%s=dword:%08x", Name(i).c_str(), i);
            else
                std::snprintf(buf, sizeof buf, "%s=sz:text %d", Name(i).c_str(), i);
            lines.push_back(buf);
        }
    }
    std::string File() const {
        std::string f = kGroupLine + "\n";
        for (const auto& l : lines)
            f += l + "\n";
        return f;
    }
    static std::optional<std::string> Expected(int i) {
        if (i % 2) {
            std::string raw(4, '\0');
            raw[0] = static_cast<char>(i);
            return raw;
        }
        return "text " + std::to_string(i) + std::string(1, '\0');
    }
};

struct DamageCase {
    const char* label;
    // Damages the file text; returns the values it made unreadable.
    std::vector<int> (*damage)(std::string& file);
};

size_t LineOf(const std::string& file, int value) {
    return file.find(Values::Name(value) + "=");
}

std::vector<int> Latin1Byte(std::string& f) {
    const size_t at = LineOf(f, 40);
    f.replace(at, std::string("V040=sz:text 40").size(), "V040=sz:M\xFCller");
    return {};
}
std::vector<int> ZeroByte(std::string& f) {
    const size_t at = LineOf(f, 99);
    f.insert(at + 2, 1, '\0');
    return {99};
}
std::vector<int> NoEquals(std::string& f) {
    const size_t at = LineOf(f, 120);
    f.insert(at, "just some words\n");
    return {};
}
std::vector<int> TruncatedLastLine(std::string& f) {
    f.resize(f.size() - std::string("199=dword:000000c7\n").size());
    return {199};
}
std::vector<int> BrokenGroupLine(std::string& f) {
    // The second half moves under a group whose own line holds a zero byte:
    // its values must not land in the group above.
    const size_t at = LineOf(f, 150);
    f.insert(at, "[Software/Other\0Group]\n"s);
    std::vector<int> lost;
    for (int i = 150; i < 200; ++i)
        lost.push_back(i);
    return lost;
}
} // namespace

class DamagedSettingsFile : public ::testing::TestWithParam<DamageCase> {};

TEST_P(DamagedSettingsFile, EveryReadableValueSurvivesReadingAndTheNextWrite) {
    test::TempHome home;
    std::string file = Values().File();
    const std::vector<int> lost = GetParam().damage(file);
    WriteBytes(home.Registry(), file);
    ErrorTraces traces;

    auto expect = [&](CRegistryStore& store) {
        for (int i = 0; i < 200; ++i) {
            const auto raw = store.ReadRaw(kKey, Values::Name(i));
            if (std::find(lost.begin(), lost.end(), i) != lost.end())
                EXPECT_FALSE(raw.has_value()) << Values::Name(i);
            else if (i == 40 && std::string(GetParam().label) == "Latin1Byte")
                EXPECT_EQ(raw, "M\xFCller"s + '\0');
            else
                EXPECT_EQ(raw, Values::Expected(i)) << Values::Name(i);
        }
    };
    {
        CRegistryStore store(home.Registry());
        expect(store);
        EXPECT_TRUE(traces.Any(home.Registry().string())) << "the damage is traced";
        ASSERT_TRUE(store.WriteDword(kKey, "VIZMaxSize", 0x2000000));
    }
    EXPECT_EQ(ReadBytes(fs::path(home.Registry().string() + ".bad")), file);
    CRegistryStore again(home.Registry());
    expect(again);
    EXPECT_EQ(RawToDword(*again.ReadRaw(kKey, "VIZMaxSize")), 0x2000000u);

    // The written file reads whole: a second write keeps no second copy.
    ASSERT_TRUE(again.WriteDword(kKey, "Other", 1));
    EXPECT_FALSE(fs::exists(home.Registry().string() + ".bad.1"));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedSettingsFile,
                         ::testing::Values(DamageCase{"Latin1Byte", Latin1Byte},
                                           DamageCase{"ZeroByte", ZeroByte},
                                           DamageCase{"NoEquals", NoEquals},
                                           DamageCase{"TruncatedLastLine", TruncatedLastLine},
                                           DamageCase{"BrokenGroupLine", BrokenGroupLine}),
                         [](const auto& info) { return std::string(info.param.label); });

// An earlier copy of a damaged file is never replaced by a later one.
TEST(DamagedSettingsFileCopies, AnEarlierCopyIsKept) {
    test::TempHome home;
    const fs::path bad = home.Registry().string() + ".bad";
    for (const char* junk : {"first junk", "second junk"}) {
        WriteBytes(home.Registry(), kGroupLine + "\nA=1\n" + junk + "\n");
        CRegistryStore store(home.Registry());
        ASSERT_TRUE(store.WriteDword(kKey, "B", 2));
    }
    EXPECT_NE(ReadBytes(bad).find("first junk"), std::string::npos);
    EXPECT_NE(ReadBytes(bad.string() + ".1").find("second junk"), std::string::npos);
}

// The settings are read before the trace log opens: the damage found then
// is traced once it is open.
TEST(DamagedSettingsFileTrace, WaitsForTheTraceLog) {
    test::TempHome home;
    WriteBytes(home.Registry(), kGroupLine + "\nA=dword:00000001\njunk\n");
    CRegistryStore store(home.Registry());
    EXPECT_EQ(RawToDword(*store.ReadRaw(kKey, "A")), 1u);
    ErrorTraces traces;
    EXPECT_FALSE(traces.Any("line"));
    EXPECT_EQ(RawToDword(*store.ReadRaw(kKey, "A")), 1u);
    EXPECT_TRUE(traces.Any("unreadable lines left out: 3."));
}

// A text ends at its first zero byte; a name or key that cannot stand on a
// line of the file is refused.
TEST(SettingsWriteForms, ZeroBytesAndLineBreaks) {
    test::TempHome home;
    CRegistryStore store(home.Registry());
    ASSERT_TRUE(store.WriteText(kKey, "T", "ab\0cd"s, true));
    EXPECT_EQ(*store.ReadRaw(kKey, "T"), "ab"s + '\0');
    EXPECT_FALSE(store.WriteText(kKey, "Two\nLines", "x", true));
    EXPECT_FALSE(store.WriteDword(kKey + "\nX", "N", 1, true));
    EXPECT_FALSE(store.WriteDword(kKey, "", 1, true));
    CRegistryIni::Damage damage;
    CRegistryIni::Parse(ReadBytes(home.Registry()), &damage);
    EXPECT_FALSE(damage.Any());
}

// Files the store must not read, and so must never write over.
TEST(UnreadableSettingsFile, DefaultsAreUsedAndTheFileIsLeftAlone) {
    test::TempHome home;
    ErrorTraces traces;
    struct Case {
        const char* label;
        std::string bytes; // empty: a folder stands in the file's place
    };
    std::string atCap = kGroupLine + "\nConnection=dword:00000001\n";
    atCap += ";" + std::string(CRegistryStore::kMaxFileSize - atCap.size() - 2, 'x') + "\n";
    ASSERT_EQ(atCap.size(), CRegistryStore::kMaxFileSize);
    for (const Case& c :
         {Case{"one byte over the cap", atCap + "\n"},
          Case{"50 MB", atCap + std::string(50u << 20, '\n')}, Case{"a folder", ""}}) {
        SCOPED_TRACE(c.label);
        fs::remove_all(home.Registry());
        if (c.bytes.empty())
            fs::create_directories(home.Registry() / "inside");
        else
            WriteBytes(home.Registry(), c.bytes);
        traces.Lines().clear();
        CRegistryStore store(home.Registry());
        EXPECT_FALSE(store.ReadRaw(kKey, "Connection").has_value());
        EXPECT_FALSE(store.KeyExists(kKey));
        EXPECT_FALSE(store.WriteDword(kKey, "Connection", 2, true));
        EXPECT_FALSE(store.CreateKey(kKey));
        EXPECT_TRUE(traces.Any(home.Registry().string()));
        if (c.bytes.empty())
            EXPECT_TRUE(fs::is_directory(home.Registry() / "inside"));
        else
            EXPECT_EQ(fs::file_size(home.Registry()), c.bytes.size());
    }
    // A file right at the cap is read.
    fs::remove_all(home.Registry());
    WriteBytes(home.Registry(), atCap);
    CRegistryStore store(home.Registry());
    EXPECT_EQ(RawToDword(*store.ReadRaw(kKey, "Connection")), 1u);
}

using test::FileSizeLimit;

TEST(FailedSettingsWrite, AnswersFalseAndIsNotBelieved) {
    test::TempHome home;
    CRegistryStore store(home.Registry());
    ASSERT_TRUE(store.WriteText(kKey, "VevarudIpAddress", "10.0.0.1", true));
    const std::string before = ReadBytes(home.Registry());
    ErrorTraces traces;
    {
        FileSizeLimit limit(before.size() + 4);
        EXPECT_FALSE(store.WriteText(kKey, "VevarudIpAddress", "192.168.100.200"));
        EXPECT_FALSE(store.WriteDword(kKey, "New", 1));
    }
    EXPECT_TRUE(traces.Any("cannot be written"));
    EXPECT_EQ(*store.ReadRaw(kKey, "VevarudIpAddress"), "10.0.0.1"s + '\0');
    EXPECT_FALSE(store.ReadRaw(kKey, "New").has_value());
    EXPECT_EQ(ReadBytes(home.Registry()), before);
}

// Lines as the settings file has always held them, read and written alike.
TEST(RegistryIniLines, ReadAndWrittenInTheFileForm) {
    struct Case {
        std::string line, name, value;
    };
    const Case cases[] = {
        {"Log\\ Level=dword:00000000", "Log Level", "dword:00000000"},
        {"Na\\[m\\]e\\;\\#\\\\\\\"\xC3\xBCx\\=y=\" lead \\\"q\\\" \\\\ back\\ttab\\nnl;x#y= "
         "\xC3\xBC "
         "\"",
         "Na[m]e;#\\\"\xC3\xBCx=y", " lead \"q\" \\ back\ttab\nnl;x#y= \xC3\xBC "},
        {"plain=a\"b", "plain", "a\"b"},
        {"trail=ab ", "trail", "ab "},
        {"q=\"\\\"ab\\\"\"", "q", "\"ab\""},
        {"empty=", "empty", ""},
    };
    const std::string group = "Software/Direruv Electronics/DuvorudIzav/1, 0, 0, 0/Settings";
    const std::string header =
        "[Software/Direruv\\ Electronics/DuvorudIzav/1\\,\\ 0\\,\\ 0\\,\\ 0/Settings]";
    std::string file = header + "\n";
    for (const Case& c : cases)
        file += c.line + "\n";

    CRegistryIni::Damage damage;
    const CRegistryIni read = CRegistryIni::Parse(file, &damage);
    EXPECT_FALSE(damage.Any());
    CRegistryIni written;
    for (const Case& c : cases) {
        ASSERT_NE(read.Find(group, c.name), nullptr) << c.line;
        EXPECT_EQ(*read.Find(group, c.name), c.value) << c.line;
        written.Set(group, c.name, c.value);
    }
    EXPECT_EQ(written.Serialize(), file);
    EXPECT_EQ(read.Serialize(), file);

    // Hand-written forms: blanks around names, other letter case, comments,
    // values of the root, CR LF line ends.
    const CRegistryIni hand =
        CRegistryIni::Parse("top = 1\r\n; comment\r\n[Software/Direruv Electronics]  ; note\r\n  "
                            "Some Name  =  v  \r\n");
    EXPECT_EQ(*hand.Find("", "TOP"), "1");
    EXPECT_EQ(*hand.Find("software/direruv electronics", "some name"), "v  ");
    EXPECT_TRUE(hand.HasGroup("Software"));
    EXPECT_FALSE(hand.HasGroup("Software/Other"));
}

namespace {

using ValueList = std::vector<std::string>;

// Every value of a parsed file as "group\nname\nvalue", in file order.
ValueList ValuesOf(const CRegistryIni& ini) {
    ValueList values;
    ini.ForEach([](const std::string&) {},
                [&](const std::string& group, const std::string& name, const std::string& value) {
                    values.push_back(group + "\n" + name + "\n" + value);
                });
    return values;
}

std::string DataFile(const std::string& name) {
    return ReadBytes(fs::path(IZAV_TEST_DATA) / "settings" / name);
}

} // namespace

// Read, written and read again, a file gives back every value it held (as
// read, and with every value written again in the store's own form), and a
// second write gives the same bytes as the first.
TEST(SettingsFileRoundTrip, ReadWriteReadGivesBackWhatWasThere) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"reg-bom-name.ini", DataFile("reg-bom-name.ini")},
        {"reg-cr-in-value.ini", DataFile("reg-cr-in-value.ini")},
        {"reg-cr-run-not-stable.ini", DataFile("reg-cr-run-not-stable.ini")},
        {"a name that begins with a byte order mark, first", "\xEF\xBB\xBF\xEF\xBB\xBFx=1\n"},
        {"a run of CRs ending a value", "[A]\nv=abc\r\r\r\n"},
        {"CRs inside a value", "[A]\nv=a\rb\r\rc\n"},
        {"a name with a trailing blank", "[A]\nname\\ =1\nname=2\n"},
        {"a name of escaped blanks", "[A]\n\\ \\ =3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const CRegistryIni first = CRegistryIni::Parse(c.bytes);
        const ValueList values = ValuesOf(first);
        const std::string written = first.Serialize();
        EXPECT_EQ(ValuesOf(CRegistryIni::Parse(written)), values);
        // What was written once is written again byte for byte.
        EXPECT_TRUE(CRegistryIni::Parse(written).Serialize() == written);

        CRegistryIni rewritten = first;
        first.ForEach([](const std::string&) {},
                      [&](const std::string& group, const std::string& name,
                          const std::string& value) { rewritten.Set(group, name, value); });
        EXPECT_EQ(ValuesOf(CRegistryIni::Parse(rewritten.Serialize())), values);
    }
    // The store's own writes of such names and values read back too.
    CRegistryIni made;
    made.Set("", "\xEF\xBB\xBFname ", "a\r\r");
    const CRegistryIni reread = CRegistryIni::Parse(made.Serialize());
    const std::string* back = reread.Find("", "\xEF\xBB\xBFname ");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, "a\r\r");
}

// Every byte value, as a letter of a name and of a value, plain and after a
// backslash: a file read and written back gives the same bytes, and the
// values it held read back from it unchanged. Letters above 127 stand as
// the file holds them, in UTF-8 (the code-page letter of that byte).
TEST(SettingsFileRoundTrip, EveryByteValueIsReadAndWrittenBackExactly) {
    for (int b = 1; b < 256; ++b) {
        if (b == '\n')
            continue; // it ends the line
        SCOPED_TRACE(b);
        const std::string letter = b < 0x80 ? std::string(1, static_cast<char>(b))
                                            : CodePageToUtf8(std::string(1, static_cast<char>(b)));
        const std::string file = kGroupLine + "\nn" + letter + "m=sz:C:\\" + letter + "rger\n" +
                                 "p\\" + letter + "q=a" + letter + "z\\\n" + "t=end\\\n";
        CRegistryIni::Damage damage;
        const CRegistryIni read = CRegistryIni::Parse(file, &damage);
        if (damage.Any())
            continue; // a line the reader leaves out has no value to keep
        EXPECT_EQ(read.Serialize(), file);
        const ValueList values = ValuesOf(read);
        CRegistryIni rewritten;
        read.ForEach([&](const std::string& group) { rewritten.AddGroup(group); },
                     [&](const std::string& group, const std::string& name,
                         const std::string& value) { rewritten.Set(group, name, value); });
        const std::string written = rewritten.Serialize();
        EXPECT_EQ(ValuesOf(CRegistryIni::Parse(written)), values);
        EXPECT_EQ(CRegistryIni::Parse(written).Serialize(), written);
    }
}

// The store's own texts of every byte value come back as they were written,
// and a file of them is written back byte for byte by the next write.
TEST(SettingsFileRoundTrip, EveryByteOfAStoredTextComesBack) {
    test::TempHome home;
    CRegistryStore store(home.Registry());
    ASSERT_TRUE(store.CreateKey(kKey));
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        ASSERT_TRUE(
            store.WriteText(kKey, "v" + std::to_string(b), std::string("C:\\") + c + c + "\\"));
    }
    const std::string before = ReadBytes(home.Registry());
    CRegistryStore again(home.Registry());
    for (int b = 1; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const std::optional<std::string> value = again.ReadRaw(kKey, "v" + std::to_string(b));
        ASSERT_TRUE(value) << b;
        EXPECT_EQ(*value, std::string("C:\\") + c + c + "\\" + '\0') << b;
    }
    ASSERT_TRUE(again.WriteText(kKey, "last", "x"));
    const std::string after = ReadBytes(home.Registry());
    EXPECT_EQ(after.substr(0, before.size()), before);
    EXPECT_FALSE(fs::exists(home.Registry().string() + ".bad"));
}

// Installed defaults with a backslash before a letter outside ASCII, merged
// at every start: the first start adds the value, later ones find it there
// and leave the file as it is, with no copy of a damaged file.
TEST(SettingsFileRoundTrip, ADefaultWithABackslashBeforeALetterIsMergedOnce) {
    test::TempHome home;
    const fs::path defaults = home.Root() / "defaults.ini";
    WriteBytes(defaults, kGroupLine + "\nImportPfad\xC3\x84=sz:C:\\\xC3\x84rger\n");
    CRegistryStore first(home.Registry());
    ASSERT_TRUE(first.ImportMissing(defaults));
    const std::string once = ReadBytes(home.Registry());
    for (int start = 0; start < 3; ++start) {
        CRegistryStore next(home.Registry());
        ASSERT_TRUE(next.ImportMissing(defaults));
        const std::optional<std::string> value = next.ReadRaw(kKey, "ImportPfad\xC4");
        ASSERT_TRUE(value);
        EXPECT_EQ(*value, std::string("C:\\\xC4rger") + '\0');
    }
    EXPECT_EQ(ReadBytes(home.Registry()), once);
    for (const auto& entry : fs::directory_iterator(home.Registry().parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".bad"), std::string::npos) << entry.path();
}

// A write that would carry the file past what the store reads fails as on a
// full disk: the file stays as it was, and stays readable.
TEST(SettingsFileNearTheLimit, AWriteThatWouldPassTheLimitIsRefused) {
    test::TempHome home;
    const std::string before = DataFile("reg-near-limit.ini");
    ASSERT_LE(before.size(), CRegistryStore::kMaxFileSize);
    WriteBytes(home.Registry(), before);
    const std::string key = "Software\\A";
    ErrorTraces traces;
    {
        CRegistryStore store(home.Registry());
        const auto value = store.ReadRaw(key, "v");
        ASSERT_TRUE(value.has_value());
        EXPECT_FALSE(store.WriteText(key, "w", std::string(64, 'z')));
        EXPECT_FALSE(store.WriteText(key, "v", value->c_str() + std::string(64, 'y')));
        EXPECT_TRUE(traces.Any("cannot be written"));
        EXPECT_TRUE(ReadBytes(home.Registry()) == before);
        EXPECT_FALSE(store.ReadRaw(key, "w").has_value());
        // What still fits is written.
        EXPECT_TRUE(store.WriteText(key, "w", "1"));
    }
    CRegistryStore next(home.Registry());
    EXPECT_TRUE(next.ReadRaw(key, "v").has_value());
    EXPECT_EQ(*next.ReadRaw(key, "w"), "1"s + '\0');
    EXPECT_LE(fs::file_size(home.Registry()), CRegistryStore::kMaxFileSize);
}

// The installed defaults stand in for a settings file that cannot take
// them, for the rest of the run; the file is left as it is, and the caller
// learns which failure it was.
TEST(UnreadableSettingsFile, TheDefaultsServeTheRun) {
    test::TempHome home;
    const fs::path defaults = home.Root() / "defaults.ini";
    WriteBytes(defaults, kGroupLine + "\nConnection=dword:00000001\nWelcome=sz:yes\n");
    struct Case {
        const char* label;
        std::function<fs::path(const fs::path& root)> make; // the settings file
        const char* failure; // empty: not to be had here (root writes anywhere)
        bool noWrites = false;
    };
    const std::string big = kGroupLine + "\n" + std::string(22u << 20, ';') + "\n";
    const Case cases[] = {
        {"a folder",
         [](const fs::path& root) {
             fs::create_directories(root / "registry.ini" / "inside");
             return root / "registry.ini";
         },
         "could not be read (it is a folder)"},
        {"a FIFO",
         [](const fs::path& root) {
             fs::create_directories(root);
             EXPECT_EQ(::mkfifo((root / "registry.ini").c_str(), 0600), 0);
             return root / "registry.ini";
         },
         "could not be read (it is not a regular file)"},
        {"22 MB",
         [&big](const fs::path& root) {
             WriteBytes(root / "registry.ini", big);
             return root / "registry.ini";
         },
         "could not be read (it is larger than 1048576 bytes)"},
        {"a first start where nothing can be written",
         [](const fs::path& root) {
             fs::create_directories(root);
             return root / "registry.ini";
         },
         "could not be written (", true},
        {"a first start in a read-only folder",
         [](const fs::path& root) {
             fs::create_directories(root);
             fs::permissions(root, fs::perms::owner_read | fs::perms::owner_exec);
             return root / "registry.ini";
         },
         ::geteuid() == 0 ? "" : "could not be written (Permission denied)"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path root = home.Root() / ("case" + std::to_string(n++));
        const fs::path file = c.make(root);
        if (!*c.failure)
            continue;
        const auto status = fs::symlink_status(file);
        const auto size = fs::is_regular_file(status) ? fs::file_size(file) : 0;
        std::optional<FileSizeLimit> limit;
        if (c.noWrites)
            limit.emplace(0);
        CRegistryStore store(file);
        std::string failure;
        EXPECT_FALSE(store.ImportMissing(defaults, &failure));
        EXPECT_EQ(failure.rfind(c.failure, 0), 0u) << failure;
        EXPECT_TRUE(store.KeyExists(kKey));
        EXPECT_EQ(RawToDword(*store.ReadRaw(kKey, "Connection")), 1u);
        EXPECT_EQ(*store.ReadRaw(kKey, "Welcome"), "yes"s + '\0');
        EXPECT_FALSE(store.WriteDword(kKey, "Connection", 2));
        EXPECT_EQ(RawToDword(*store.ReadRaw(kKey, "Connection")), 1u);
        EXPECT_EQ(fs::symlink_status(file).type(), status.type());
        if (fs::is_regular_file(status)) {
            EXPECT_EQ(fs::file_size(file), size);
        }
    }
}
