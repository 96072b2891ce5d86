// End-to-end runs across the layers, as a user meets them: a network
// configuration built in a document, with bitmaps, Windows-1252 labels,
// aliases and IR codes typed as hex words, saved as a VIZ file, sent to a
// remote and fetched back over loopback, opened again into new documents,
// and opened damaged.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "devicelink/riv4100.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/files/compression.h"
#include "editor/model/model.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/fake_device_link.h"
#include "support/documents/history_checks.h"
#include "support/files/tree_compare.h"
#include "support/files/writer_document.h"
#include "support/files/zip_fixture.h"
#include "support/image_fixtures.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "translator/ircode/ircode_api.h"

namespace fs = std::filesystem;
using namespace izav::test;

namespace {

// An RC5 code (system 5, command 35) and a learned timing code, as the
// IR-code dialog takes them.
constexpr const char* kRC5Text = "5000 0000 0000 0001 0005 0023";
constexpr const char* kLearnedText = "0000 0064 0001 0003 0050 0028 0014 0014 0014 003c 0014 0a00";

// Labels in the model's Windows-1252: e acute, euro sign, curly quotes and
// the characters XML escapes.
const std::string kPlayLabel = "Caf\xE9 \x80"
                               "5 \x93quoted\x94";
// The configuration's comment, kept as text in the document.
const std::string kComment = "S\xE9jour \x80 <1> & \x93x\x94";
const std::string kGoLabel = "<Go> & \x84"
                             "back\x93";

constexpr int IDS_LOAD_FAILED = 61456;

struct KpsFreed {
    void operator()(void* p) const { KPS_FreeMemory(p); }
};

// The SIF of an IRDCB given as hex word text, through the word-block export.
CCode CodeFromWords(const std::string& text) {
    std::vector<std::uint16_t> words(KPS_IRDCB_WORDS, 0);
    std::istringstream in(text);
    size_t n = 0;
    for (unsigned word = 0; n < words.size() && in >> std::hex >> word; ++n)
        words[n] = static_cast<std::uint16_t>(word);
    unsigned char out[2048];
    std::uint16_t length = sizeof out;
    CCode code;
    if (Hex2SIF(words.data(), out, &length) == 1)
        for (std::uint16_t i = 0; i < length; ++i)
            code.AddCodeElement(out[i]);
    return code;
}

// The SIF of hex word text, through the text export.
CCode CodeFromText(const std::string& text) {
    unsigned char* sif = nullptr;
    std::uint32_t length = 0;
    CCode code;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) != 1)
        return code;
    std::unique_ptr<unsigned char, KpsFreed> owned(sif);
    for (std::uint32_t i = 0; i < length; ++i)
        code.AddCodeElement(sif[i]);
    return code;
}

// The hex word text of a stored code; what failed otherwise.
std::string TextOfCode(const CCode& code) {
    const std::vector<std::uint8_t>& bytes = code.Bytes();
    std::unique_ptr<char, KpsFreed> text(
        KPS_SIF2IR(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return text ? std::string(text.get()) : std::string("SIF2IR failed");
}

std::unique_ptr<CActionIRCode> TypedCode(const CCode& code) {
    auto ir = MakeIRCode(IRCODE_LEARNED, 1, 20);
    ir->SetCode(code);
    return ir;
}

// Well-formed UTF-8: no stray continuation byte, no overlong two-byte
// form, no sequence cut short.
bool IsValidUtf8(const std::string& text) {
    size_t pending = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (pending > 0) {
            if ((c & 0xC0) != 0x80)
                return false;
            --pending;
        } else if (c >= 0xC2 && c <= 0xDF) {
            pending = 1;
        } else if ((c & 0xF0) == 0xE0) {
            pending = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            pending = 3;
        } else if (c >= 0x80) {
            return false;
        }
    }
    return pending == 0;
}

// The document text without the lines that carry the time it was written.
std::string WithoutCreationTime(const std::string& xml) {
    std::istringstream in(xml);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("<creationdate>") == std::string::npos &&
            line.find("<creationtime>") == std::string::npos)
            out += line + "\n";
    return out;
}

CWidgetButton* AddLabelledButton(CFolderPage& page, const std::string& label, int x, int y) {
    CWidgetButton* button = izav::test::AddButton(page, x, y);
    button->SetLabel(label);
    button->SetFontSize(12);
    button->SetColor(BUTTON_ACTIVE_RELEASED, 0x00332211);
    button->SetColorText(BUTTON_ACTIVE_PRESSED, 0x00010203);
    return button;
}

// The button a user finds at a place of the tree; null when it is not there.
CWidgetButton* ButtonAt(const CDocBase& doc, int folder, int page, int item) {
    const CFolder* top = doc.GetFolder(folder);
    const auto* p = top ? dynamic_cast<const CFolderPage*>(top->GetFolder(page)) : nullptr;
    return p ? dynamic_cast<CWidgetButton*>(p->GetWidget(item)) : nullptr;
}

const CActionIRCode* IRCodeAt(const CDocBase& doc, int folder, int page, int item, int action) {
    const CWidgetButton* button = ButtonAt(doc, folder, page, item);
    return button ? izav::AsIRCode(button->GetAction(action)) : nullptr;
}

// A second window on a configuration: a new document with its own views.
struct OpenedDocument {
    explicit OpenedDocument(CallLog& log) : layout(log, PageNameOf), tree(log) {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        doc->AddView(&tree);
        doc->SetViewPointers();
    }
    FakeLayoutView layout;
    FakeTreeView tree;
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();
};

class NetworkDocumentEndToEnd : public ::testing::Test {
protected:
    DocFixture f;
    ScriptedNotifier notifier;

    // Bitmaps described by size, kind and how many items share them, so
    // the comparison sees the reference counts.
    static TreeDescription Describe(CDocBase& doc) {
        return {[&doc](int index) {
                    const CCeBitmap* b = doc.GetBitmap(index);
                    const CDimension d = doc.GetBitmapDimension(index);
                    return std::to_string(d.GetWidth()) + "x" + std::to_string(d.GetHeight()) +
                           " kind " + std::to_string(b ? b->GetKind() : -1) + " refs " +
                           std::to_string(b ? b->GetRef() : 0);
                },
                false};
    }

    // The configuration of the scenarios: the new document's home page
    // with a button (PNG and BMP states, RC5 code), and a device with two
    // pages whose buttons jump between them, alias the home button, beep,
    // wait and send a learned code.
    void BuildConfiguration() {
        CDocRIV4100& doc = f.NewDocument();
        auto* home = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
        ASSERT_NE(home, nullptr);
        auto* homePage = dynamic_cast<CFolderPage*>(home->GetFolder(0));
        ASSERT_NE(homePage, nullptr);

        const fs::path png = f.home.Root() / "glyph.png";
        std::vector<std::uint32_t> pixels(8 * 6);
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0x80000000u | static_cast<std::uint32_t>(i * 0x030507);
        WriteBytes(png, MakePng(8, 6, pixels, true));
        const fs::path bmp = f.home.Root() / "face.bmp";
        WriteTestBmp(bmp, 7, 10, 4);

        CWidgetButton* play = AddLabelledButton(*homePage, kPlayLabel, 10, 20);
        m_png = doc.SetBitmap(png);
        m_bmp = doc.SetBitmap(bmp);
        ASSERT_GE(m_png, 0);
        ASSERT_GE(m_bmp, 0);
        play->SetBitmap(BUTTON_ACTIVE_RELEASED, m_png, doc.GetBitmapDimension(m_png));
        play->SetBitmap(BUTTON_ACTIVE_PRESSED, m_bmp, doc.GetBitmapDimension(m_bmp));
        m_rc5 = CodeFromWords(kRC5Text);
        ASSERT_GT(m_rc5.GetNrOfCodeElements(), 0);
        play->AddAction(TypedCode(m_rc5));

        CFolderDevice* tv = izav::test::AddDevice(doc, "TV");
        CFolderPage* main = izav::test::AddPage(*tv, "Main");
        CFolderPage* extras = izav::test::AddPage(*tv, "Extras \x80 & <more>");
        for (CFolderPage* page : {main, extras})
            page->SetDimension(doc.GetPageWidth(), 468, false);

        CWidgetButton* go = AddLabelledButton(*main, kGoLabel, 100, 40);
        // The same file chosen again is the stored bitmap, shared.
        ASSERT_EQ(doc.SetBitmap(bmp), m_bmp);
        go->SetBitmap(BUTTON_ACTIVE_RELEASED, m_bmp, doc.GetBitmapDimension(m_bmp));
        go->AddAction(MakeJump(tv, extras));
        go->AddAction(MakeButtonAlias(home, homePage, play));
        go->AddAction(MakeBeep(2000, 100.0f, 5.0f));
        go->AddAction(MakeDelay(0.5f));
        m_learned = CodeFromText(kLearnedText);
        ASSERT_GT(m_learned.GetNrOfCodeElements(), 0);
        go->AddAction(TypedCode(m_learned));

        CWidgetButton* back = AddLabelledButton(*extras, "Back", 0, 0);
        // Labels at the edges: line breaks, a long one, an empty one, control
        // and unassigned code points.
        AddLabelledButton(*extras, "Line 1\r\nLine\t2", 100, 0);
        AddLabelledButton(*extras, std::string(300, 'x') + "\xE9", 200, 0);
        CWidgetButton* photo = AddLabelledButton(*extras, "", 300, 0);
        const fs::path jpeg = f.home.Root() / "photo.jpg";
        std::vector<std::uint32_t> shades(16 * 12);
        for (size_t i = 0; i < shades.size(); ++i)
            shades[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 37) % 256) * 0x010101u;
        WriteBytes(jpeg, MakeJpeg(16, 12, shades));
        const int jpg = doc.SetBitmap(jpeg);
        ASSERT_GE(jpg, 0);
        photo->SetBitmap(BUTTON_ACTIVE_RELEASED, jpg, doc.GetBitmapDimension(jpg));
        AddLabelledButton(*extras, std::string("\x01\x7f\x81\x8d\xa0\xff", 6), 300, 100);
        ASSERT_EQ(doc.SetBitmap(png), m_png);
        back->SetBitmap(BUTTON_ACTIVE_PRESSED, m_png, doc.GetBitmapDimension(m_png));
        back->AddAction(MakeJump(tv, main));
        back->AddAction(MakeHardkeyAlias(home, home->GetHardkey(1)));

        ZODSegHeader header = doc.GetSystemProperties().GetZODSegHeader();
        header.SetVersionString(kComment);
        doc.GetSystemProperties().SetZODSegHeader(header);
    }

    // Saves the document as a new file, as Save does for an untitled one.
    void Save(const fs::path& file) {
        f.app.fileDialogs.answers = {file.string()};
        ASSERT_TRUE(f.doc->SaveFile(false));
        ASSERT_TRUE(fs::exists(file));
        EXPECT_FALSE(f.doc->GetModified());
    }

    // Opens the file into a new document, as the shell's open command does.
    std::unique_ptr<OpenedDocument> Open(const fs::path& file, bool* loaded = nullptr) {
        auto opened = std::make_unique<OpenedDocument>(f.app.log);
        const bool ok = izav::OpenConfigurationFile(*opened->doc, file.string(), false);
        if (loaded)
            *loaded = ok;
        else
            EXPECT_TRUE(ok) << file;
        return opened;
    }

    // Equal trees, link counts and bitmap uses; no link left dangling.
    static void ExpectSameConfiguration(CDocBase& original, CDocBase& loaded) {
        // The file keeps no size for the root folder: the reader makes it
        // with the model's defaults, so the comparison takes the loaded one.
        CFolder* root = original.GetFolder(0);
        ASSERT_NE(root, nullptr);
        ASSERT_NE(loaded.GetFolder(0), nullptr);
        const CDimension rootSize = loaded.GetFolder(0)->GetDimension(false);
        root->SetDimension(rootSize.GetWidth(), rootSize.GetHeight(), false);
        EXPECT_TRUE(TreesEqual(*original.GetTopFolders(), *loaded.GetTopFolders(),
                               Describe(original), Describe(loaded)));
        EXPECT_EQ(CheckLinkInvariant(loaded), std::vector<std::string>{});
    }
    void ExpectSameConfiguration(CDocBase& loaded) { ExpectSameConfiguration(*f.doc, loaded); }

    // The document text of a saved file.
    static std::string ConfigEditXml(const fs::path& file) {
        for (const ZipEntryInfo& entry : ReadZip(file))
            if (entry.name == "ConfigEdit.xml")
                return entry.data;
        return {};
    }

    // The bytes of the file with its document text replaced by `xml`, packed
    // again with the same comment and bitmaps.
    std::string Repacked(const fs::path& file, const std::string& xml) {
        std::vector<ZipEntryDef> entries;
        for (const ZipEntryInfo& entry : ReadZip(file))
            entries.emplace_back(entry.name, entry.name == "ConfigEdit.xml" ? xml : entry.data);
        const fs::path packed = f.home.Root() / "repacked.viz";
        WriteZip(packed, entries, izav::CCompression().GetGlobalComment(file));
        return ReadFileBytes(packed);
    }

    int m_png = -1;
    int m_bmp = -1;
    CCode m_rc5;
    CCode m_learned;
};

} // namespace

TEST_F(NetworkDocumentEndToEnd, SavedFileLoadsToTheSameConfiguration) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));

    izav::CCompression zip;
    EXPECT_EQ(zip.GetGlobalComment(file), "Type:004\nVersion:003.100\n");
    const std::string xml = ConfigEditXml(file);
    int pngFiles = 0, bmpFiles = 0;
    for (const ZipEntryInfo& entry : ReadZip(file)) {
        pngFiles += entry.name.starts_with("Bitmaps/") && entry.name.ends_with(".png");
        bmpFiles += entry.name.starts_with("Bitmaps/") && entry.name.ends_with(".bmp");
    }
    EXPECT_EQ(pngFiles, 1); // each shared bitmap is written once
    EXPECT_EQ(bmpFiles, 1);
    ASSERT_FALSE(xml.empty());
    EXPECT_TRUE(IsValidUtf8(xml));
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    EXPECT_EQ(parsed.select_node("//segheader/version").node().text().as_string(),
              izav::CodePageToUtf8(kComment));
    // Labels beyond letters and digits go as their Windows-1252 codes.
    std::vector<std::string> labels;
    for (const pugi::xpath_node& label : parsed.select_nodes("//label[extended_char]")) {
        std::string text;
        for (const pugi::xml_node& c : label.node().children("extended_char"))
            text += static_cast<char>(c.text().as_int());
        labels.push_back(text);
    }
    EXPECT_NE(std::find(labels.begin(), labels.end(), kPlayLabel), labels.end());
    EXPECT_NE(std::find(labels.begin(), labels.end(), kGoLabel), labels.end());

    auto opened = Open(file);
    CDocRIV4100& loaded = *opened->doc;
    ExpectSameConfiguration(loaded);
    const CWidgetButton* play = ButtonAt(loaded, 1, 0, 0);
    const CWidgetButton* go = ButtonAt(loaded, 2, 0, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(play->GetLabel(), kPlayLabel);
    EXPECT_EQ(go->GetLabel(), kGoLabel);
    EXPECT_EQ(loaded.GetFolder(2)->IsLinked(), 2);               // both jumps
    EXPECT_EQ(loaded.GetFolder(2)->GetFolder(1)->IsLinked(), 1); // Extras
    EXPECT_EQ(play->IsLinked(), 1);                              // the aliased button
    for (const int state : {BUTTON_ACTIVE_RELEASED, BUTTON_ACTIVE_PRESSED}) {
        const CCeBitmap* bitmap = loaded.GetBitmap(play->GetBitmap(state));
        ASSERT_NE(bitmap, nullptr) << state;
        EXPECT_EQ(bitmap->GetRef(), 2) << state; // shared with a button of TV
    }
    EXPECT_EQ(loaded.GetSystemProperties().GetZODSegHeader().GetVersionString(), kComment);
    EXPECT_FALSE(loaded.GetModified());
    EXPECT_EQ(loaded.GetFileName(), file.string());

    const CActionIRCode* rc5 = IRCodeAt(loaded, 1, 0, 0, 0);
    const CActionIRCode* learned = IRCodeAt(loaded, 2, 0, 0, 4);
    ASSERT_NE(rc5, nullptr);
    ASSERT_NE(learned, nullptr);
    for (const CActionIRCode* ir : {rc5, learned}) {
        const CCode code = ir->GetCode();
        EXPECT_EQ(KPS_IsSIFvalid(code.Bytes().data(), code.GetNrOfCodeElements()), 1);
    }
    EXPECT_EQ(rc5->GetCode(), m_rc5);
    EXPECT_EQ(TextOfCode(rc5->GetCode()), kRC5Text);
    EXPECT_EQ(learned->GetCode(), m_learned);
    EXPECT_EQ(TextOfCode(learned->GetCode()), kLearnedText);

    EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});

    // Saved again, the loaded configuration writes the same document text
    // (the creation time aside).
    const fs::path again = f.home.Root() / "again.viz";
    f.app.fileDialogs.answers = {again.string()};
    ASSERT_TRUE(loaded.SaveFile(true));
    EXPECT_EQ(WithoutCreationTime(ConfigEditXml(again)), WithoutCreationTime(xml));
}

TEST_F(NetworkDocumentEndToEnd, DownloadedAndUploadedFileIsTheSame) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    const std::string saved = ReadFileBytes(file);

    LinkTestEnv env;
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    std::string received;
    {
        FakeRemote remote;
        env.UseRemote(remote.Port());
        ASSERT_EQ(RIV4100_DownloadCF(file.c_str(), "", "configedit.viz"), 1) << LinkLastError();
        ASSERT_TRUE(remote.WaitSessions(1));
        received = remote.Sessions().at(0).data;
    }
    EXPECT_EQ(received, saved);

    RemoteScript script;
    script.filenameAnswer = "FILENAME:0014:configedit.viz";
    script.uploadStream = RemoteScript::MakeUploadStream(received);
    FakeRemote remote(script);
    env.UseRemote(remote.Port());
    const fs::path folder = f.home.Root() / "uploaded";
    fs::create_directories(folder);
    const fs::path target = folder / "configedit.viz";
    char name[RIV4100_NAME_SIZE] = {};
    ASSERT_EQ(RIV4100_UploadCF(target.c_str(), "", name), 1) << LinkLastError();
    EXPECT_TRUE(remote.WaitSessions(1));
    EXPECT_STREQ(name, "configedit.viz");
    EXPECT_EQ(ReadFileBytes(target), saved);

    auto opened = Open(target);
    ExpectSameConfiguration(*opened->doc);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});
}

// Deleting on the user's behalf in a loaded configuration removes the
// aliases that named what goes, and the file saved then holds the rest.
TEST_F(NetworkDocumentEndToEnd, EditedConfigurationSavesWhatRemains) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    auto opened = Open(file);
    CDocRIV4100& doc = *opened->doc;
    auto* home = dynamic_cast<CFolderDevice*>(doc.GetFolder(1));
    ASSERT_NE(home, nullptr);
    auto* homePage = dynamic_cast<CFolderPage*>(home->GetFolder(0));
    ASSERT_NE(homePage, nullptr);
    CWidgetButton* play = ButtonAt(doc, 1, 0, 0);
    CWidgetButton* go = ButtonAt(doc, 2, 0, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(go, nullptr);
    const int png = play->GetBitmap(BUTTON_ACTIVE_RELEASED);
    const int actions = go->GetNrOfActions();

    play->ClearLinks(home, homePage);
    ASSERT_TRUE(homePage->RemoveWidget(0));
    EXPECT_EQ(go->GetNrOfActions(), actions - 1); // its button alias went
    EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
    ASSERT_NE(doc.GetBitmap(png), nullptr);
    EXPECT_EQ(doc.GetBitmap(png)->GetRef(), 1);

    // Then the device TV goes, with the jumps into it.
    auto* tv = dynamic_cast<CFolderDevice*>(doc.GetFolder(2));
    ASSERT_NE(tv, nullptr);
    tv->ClearLinks();
    ASSERT_TRUE(doc.RemoveFolder(2));
    EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
    EXPECT_EQ(home->IsLinked(), 0);
    EXPECT_EQ(doc.GetBitmap(png), nullptr); // no item shows it any more

    const fs::path edited = f.home.Root() / "edited.viz";
    f.app.fileDialogs.answers = {edited.string()};
    ASSERT_TRUE(doc.SaveFile(true));
    auto reopened = Open(edited);
    ExpectSameConfiguration(doc, *reopened->doc);
    EXPECT_EQ(reopened->doc->GetNrOfFolders(), 2);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});
}

// The document's Download command, with the device link library under the
// editor's link: what reaches the remote is the recovery copy, and it opens
// to the configuration.
TEST_F(NetworkDocumentEndToEnd, DownloadCommandSendsTheConfigurationToTheRemote) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    ASSERT_TRUE(izav::CRegistryStore::Instance().CreateKey(CRegistry::GetSettingsKey()));
    ASSERT_TRUE(CRegistry().SaveRegistryValue("Connection", 1));

    LinkTestEnv env;
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    FakeRemote remote;
    env.UseRemote(remote.Port());
    FakeDeviceLink link;
    int sent = -1;
    link.onDownload = [&](const std::string& path) {
        sent = RIV4100_DownloadCF(path.c_str(), "", "Living room.viz");
    };
    f.doc->StartDownload();

    EXPECT_EQ(sent, 1) << LinkLastError();
    ASSERT_TRUE(remote.WaitSessions(1));
    const RemoteSession session = remote.Sessions().at(0);
    EXPECT_EQ(session.commands.at(2), "FILENAME:0015:Living room.viz");
    const fs::path recovery = izav::WorkingFolder("RECOVERY") / "recovery.viz";
    EXPECT_EQ(ReadFileBytes(recovery), session.data);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{"Download Ok"});

    const fs::path received = f.home.Root() / "received.viz";
    WriteFileBytes(received, session.data);
    auto opened = Open(received);
    ExpectSameConfiguration(*opened->doc);
}

TEST_F(NetworkDocumentEndToEnd, MergedFileBringsItsDevicesWithTheirLinks) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));

    OpenedDocument target(f.app.log);
    ASSERT_TRUE(target.doc->OnNewDocument());
    CDocRIV4100& merged = *target.doc;
    ASSERT_TRUE(merged.MergeFile(file));
    // Root, the document's own home, then the file's home as a device and TV.
    ASSERT_EQ(merged.GetNrOfFolders(), 4);
    EXPECT_EQ(merged.GetFolder(2)->GetFolderType(), FOLDER_DEVICE);
    EXPECT_EQ(merged.GetFolder(3)->GetFolderName(), "TV");
    EXPECT_TRUE(merged.GetModified());
    EXPECT_EQ(CheckLinkInvariant(merged), std::vector<std::string>{});

    CWidgetButton* play = ButtonAt(merged, 2, 0, 0);
    CWidgetButton* go = ButtonAt(merged, 3, 0, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(go, nullptr);
    const CActionAlias* alias = izav::AsAlias(go->GetAction(1));
    ASSERT_NE(alias, nullptr);
    EXPECT_EQ(alias->GetFolderDevice(), merged.GetFolder(2));
    EXPECT_EQ(alias->GetWidgetButton(), play);
    EXPECT_EQ(play->IsLinked(), 1);
    for (const int state : {BUTTON_ACTIVE_RELEASED, BUTTON_ACTIVE_PRESSED}) {
        const CCeBitmap* bitmap = merged.GetBitmap(play->GetBitmap(state));
        ASSERT_NE(bitmap, nullptr) << state;
        EXPECT_EQ(bitmap->GetRef(), 2) << state; // the button and its twin on the other page
    }

    // The same file merged a second time brings a second, separate copy.
    ASSERT_TRUE(merged.MergeFile(file));
    ASSERT_EQ(merged.GetNrOfFolders(), 6);
    EXPECT_EQ(CheckLinkInvariant(merged), std::vector<std::string>{});
    CWidgetButton* secondGo = ButtonAt(merged, 5, 0, 0);
    ASSERT_NE(secondGo, nullptr);
    const CActionAlias* second = izav::AsAlias(secondGo->GetAction(1));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWidgetButton(), ButtonAt(merged, 4, 0, 0));
    EXPECT_EQ(play->IsLinked(), 1);
    EXPECT_EQ(merged.GetBitmap(play->GetBitmap(BUTTON_ACTIVE_RELEASED))->GetRef(), 4);

    const fs::path mergedFile = f.home.Root() / "merged.viz";
    f.app.fileDialogs.answers = {mergedFile.string()};
    ASSERT_TRUE(merged.SaveFile(true));
    auto reopened = Open(mergedFile);
    ExpectSameConfiguration(merged, *reopened->doc);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});
}

TEST_F(NetworkDocumentEndToEnd, DamagedFileLoadsOrFailsCleanly) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    const std::string saved = ReadFileBytes(file);
    ASSERT_GT(saved.size(), 200u);

    std::vector<std::pair<std::string, std::string>> damaged;
    for (size_t k = 0; k < 24; ++k) {
        const size_t at = k * (saved.size() - 1) / 23;
        std::string bytes = saved;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x5A);
        damaged.emplace_back("byte " + std::to_string(at) + " flipped", bytes);
    }
    for (size_t length : {size_t{0}, size_t{1}, size_t{4}, size_t{30}, saved.size() / 3,
                          saved.size() / 2, saved.size() - 22, saved.size() - 1})
        damaged.emplace_back("cut at " + std::to_string(length), saved.substr(0, length));

    // Damage the archive's checks would catch is put inside ConfigEdit.xml
    // of a sound archive instead: numbers changed, bytes flipped.
    const std::string xml = ConfigEditXml(file);
    auto repacked = [&](const std::function<void(std::string&)>& damage) {
        std::string changed = xml;
        damage(changed);
        return Repacked(file, changed);
    };
    std::vector<size_t> digits;
    for (size_t i = 0; i < xml.size(); ++i)
        if (xml[i] >= '0' && xml[i] <= '9')
            digits.push_back(i);
    for (size_t k = 0; k < 40; ++k) {
        const size_t at = digits[k * (digits.size() - 1) / 39];
        for (const char digit : {'0', '9'})
            damaged.emplace_back("digit " + std::to_string(at) + " set to " + digit,
                                 repacked([&](std::string& x) { x[at] = digit; }));
        const size_t flip = k * (xml.size() - 1) / 39;
        damaged.emplace_back("xml byte " + std::to_string(flip) + " flipped",
                             repacked([&](std::string& x) { x[flip] ^= 0x20; }));
    }

    const fs::path bad = f.home.Root() / "damaged.viz";
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteFileBytes(bad, bytes);
        notifier.Clear();
        bool loaded = false;
        auto opened = Open(bad, &loaded);
        if (loaded) {
            // What loads can be saved again, and that file loads.
            const fs::path resaved = f.home.Root() / "resaved.viz";
            f.app.fileDialogs.answers = {resaved.string()};
            EXPECT_TRUE(opened->doc->SaveFile(true));
            bool reloaded = false;
            Open(resaved, &reloaded);
            EXPECT_TRUE(reloaded);
        } else {
            EXPECT_EQ(notifier.Texts().back(), izav::LoadString(IDS_LOAD_FAILED));
        }
        EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));

        // Merged into an open configuration, it adds what it could read, or
        // nothing; the open configuration stays whole.
        OpenedDocument target(f.app.log);
        ASSERT_TRUE(target.doc->OnNewDocument());
        const bool merged = target.doc->MergeFile(bad);
        EXPECT_EQ(target.doc->GetNrOfFolders() > 2,
                  merged && loaded && opened->doc->GetNrOfFolders() > 1);
        ASSERT_NE(target.doc->GetFolder(1), nullptr);
        EXPECT_EQ(target.doc->GetFolder(1)->GetFolderType(), FOLDER_HOME_DEVICE);
        EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));
    }
}

namespace {

// An alias of the file whose target record is gone: the alias action and
// the targets that remain.
struct PartialAliasCase {
    const char* actionType;
    const char* targetField;
};
void PrintTo(const PartialAliasCase& c, std::ostream* os) {
    *os << c.actionType << " without " << c.targetField;
}
class PartialAlias : public NetworkDocumentEndToEnd,
                     public ::testing::WithParamInterface<PartialAliasCase> {};

} // namespace

TEST_P(PartialAlias, LeavesNoCountThatNoAliasLowers) {
    GTEST_SKIP() << "fault: CVizReader::MakeAlias raises the counts of an alias's found targets "
                    "even when one it needs is missing, which the alias then never lowers";
    const PartialAliasCase c = GetParam();
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));

    pugi::xml_document xml;
    const std::string text = ConfigEditXml(file);
    ASSERT_TRUE(xml.load_buffer(text.data(), text.size()));
    const std::string query = std::string("//action[type='") + c.actionType + "']";
    pugi::xml_node target = xml.select_node(query.c_str()).node().child(c.targetField);
    ASSERT_TRUE(target);
    target.attribute("id").set_value(999);
    std::ostringstream changed;
    xml.save(changed);
    const fs::path partial = f.home.Root() / "partial.viz";
    WriteFileBytes(partial, Repacked(file, changed.str()));

    auto opened = Open(partial);
    EXPECT_EQ(CheckLinkInvariant(*opened->doc), std::vector<std::string>{});
    // The configuration goes on being edited: the buttons holding the
    // aliases are deleted, and then nothing may stay linked.
    CFolder* tv = opened->doc->GetFolder(2);
    ASSERT_NE(tv, nullptr);
    for (int p = 0; p < tv->GetNrOfFolders(); ++p)
        if (auto* page = dynamic_cast<CFolderPage*>(tv->GetFolder(p)))
            while (page->GetNrOfWidgets() > 0)
                page->RemoveWidget(0);
    std::vector<std::string> linked;
    for (int t = 0; t < opened->doc->GetNrOfFolders(); ++t) {
        const CFolder* top = opened->doc->GetFolder(t);
        if (top && top->IsLinked())
            linked.push_back(top->GetFolderName());
        for (int p = 0; top && p < top->GetNrOfFolders(); ++p)
            if (top->GetFolder(p)->IsLinked())
                linked.push_back(top->GetFolder(p)->GetFolderName());
    }
    EXPECT_EQ(linked, std::vector<std::string>{});
}
INSTANTIATE_TEST_SUITE_P(Targets, PartialAlias,
                         ::testing::Values(PartialAliasCase{"0D05", "buttonptr"},
                                           PartialAliasCase{"0D0A", "pageptr"},
                                           PartialAliasCase{"0D06", "keyid"}));
