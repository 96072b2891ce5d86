// The shared part of the end-to-end tests: the configuration a user
// builds in a new network document (two devices, PNG, BMP and JPEG bitmaps,
// Windows-1252 labels, jumps, button and hard-key aliases, a beep, a delay,
// an RC5 and a learned IR code typed as hex words), and the steps to save it
// and open a file into a new document.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/files/compression.h"
#include "editor/model/model.h"
#include "platform/message_ids.h"
#include "support/documents/doc_fixture.h"
#include "support/documents/history_checks.h"
#include "support/files/tree_compare.h"
#include "support/files/writer_document.h"
#include "support/files/zip_fixture.h"
#include "support/image_fixtures.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "translator/ircode/ircode_api.h"

namespace izav::test::e2e {

namespace fs = std::filesystem;

// An RC5 code (system 5, command 35) and a learned timing code, as the
// IR-code dialog takes them.
inline constexpr const char* kRC5Text = "5000 0000 0000 0001 0005 0023";
inline constexpr const char* kLearnedText =
    "0000 0064 0001 0003 0050 0028 0014 0014 0014 003c 0014 0a00";

// Labels in the model's Windows-1252: e acute, euro sign, curly quotes and
// the characters XML escapes.
inline const std::string kPlayLabel = "Caf\xE9 \x80"
                                      "5 \x93quoted\x94";
inline const std::string kGoLabel = "<Go> & \x84"
                                    "back\x93";
// The configuration's comment, kept as text in the document.
inline const std::string kComment = "S\xE9jour \x80 <1> & \x93x\x94";

struct KpsFreed {
    void operator()(void* p) const { KPS_FreeMemory(p); }
};

// The SIF of an IRDCB given as hex word text, through the word-block export.
inline CCode CodeFromWords(const std::string& text) {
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
inline CCode CodeFromText(const std::string& text) {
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
inline std::string TextOfCode(const CCode& code) {
    const std::vector<std::uint8_t>& bytes = code.Bytes();
    std::unique_ptr<char, KpsFreed> text(
        KPS_SIF2IR(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    return text ? std::string(text.get()) : std::string("SIF2IR failed");
}

inline std::unique_ptr<CActionIRCode> TypedCode(const CCode& code) {
    auto ir = MakeIRCode(IRCODE_LEARNED, 1, 20);
    ir->SetCode(code);
    return ir;
}

inline CWidgetButton* AddLabelledButton(CFolderPage& page, const std::string& label, int x, int y) {
    CWidgetButton* button = izav::test::AddButton(page, x, y);
    button->SetLabel(label);
    button->SetFontSize(12);
    button->SetColor(BUTTON_ACTIVE_RELEASED, 0x00332211);
    button->SetColorText(BUTTON_ACTIVE_PRESSED, 0x00010203);
    return button;
}

// The button a user finds at a place of the tree; null when it is not there.
inline CWidgetButton* ButtonAt(const CDocBase& doc, int folder, int page, int item) {
    const CFolder* top = doc.GetFolder(folder);
    const auto* p = top ? dynamic_cast<const CFolderPage*>(top->GetFolder(page)) : nullptr;
    return p ? dynamic_cast<CWidgetButton*>(p->GetWidget(item)) : nullptr;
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

} // namespace izav::test::e2e
