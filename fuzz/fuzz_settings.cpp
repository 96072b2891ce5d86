// The settings file: its text parsed, written and parsed again; the store on
// that file read, written and read back by a second store; and the file
// merged as the defaults into an empty store.
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_folder.h"
#include "platform/registry.h"
#include "platform/registry_ini.h"

namespace fs = std::filesystem;
using izav::fuzz::Fail;

namespace {

constexpr const char* kKey = "Software\\Direruv Electronics\\DuvorudIzav\\1, 0, 0, 0\\Settings";

// Checks the parser and the writer against each other without a file. The value set holds a
// carriage return, a line feed, a backslash and a quote, so it reads back only if Serialize and
// Parse agree on how these are written, whatever the input left in ini.
void ParseAndWrite(std::string_view text) {
    izav::CRegistryIni::Damage damage;
    izav::CRegistryIni ini = izav::CRegistryIni::Parse(text, &damage);
    const auto onValue = [](const std::string&, const std::string&, const std::string&) {};
    ini.ForEach([](const std::string&) {}, onValue);
    ini.Set("Software/Direruv Electronics/DuvorudIzav", "Fuzz", "a\r\nb\\\"c");
    izav::CRegistryIni again = izav::CRegistryIni::Parse(ini.Serialize());
    const std::string* value = again.Find("Software/Direruv Electronics/DuvorudIzav", "Fuzz");
    if (!value || *value != "a\r\nb\\\"c")
        Fail("a value set does not read back from the written text");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ParseAndWrite({reinterpret_cast<const char*>(data), size});

    const fs::path& root = izav::fuzz::PrivateFolder();
    const fs::path file = root / "settings" / "registry.ini";
    std::error_code ec;
    // Clears what the previous input left, fresh.ini included, so that no input depends on an
    // earlier one.
    fs::remove_all(file.parent_path(), ec);
    fs::create_directories(file.parent_path());
    izav::fuzz::WriteBytes(file, data, size);
    {
        izav::CRegistryStore store(file);
        // The results of these reads are dropped, since arbitrary input may hold anything under
        // these keys.
        store.KeyExists(kKey);
        store.ReadRaw(kKey, "Language");
        store.ReadRaw("Software\\Direruv Electronics", "");
        const bool written = store.WriteText(kKey, "FuzzText", "x\ty", true);
        store.WriteDword(kKey, "FuzzNumber", 42, true);
        // A refused write is no failure; the read back is checked only after WriteText reports
        // success.
        if (written) {
            izav::CRegistryStore reread(file);
            // The raw value includes the terminating null: x, tab, y and the null make 4 bytes.
            const auto raw = reread.ReadRaw(kKey, "FuzzText");
            if (!raw || *raw != std::string("x\ty", 4))
                Fail("a text written does not read back");
        }
    }
    {
        // Nothing has created this file since the folder was emptied, so the import starts without
        // existing values.
        const fs::path fresh = root / "settings" / "fresh.ini";
        izav::CRegistryStore store(fresh);
        store.ImportMissing(file);
        store.ReadRaw(kKey, "Language");
    }
    return 0;
}
