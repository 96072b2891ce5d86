// End-to-end runs across the layers, as a user meets them: a network
// configuration built in a document is saved as a VIZ file, opened again
// into a new document, edited, merged into another one, and sent to a remote
// and fetched back over loopback through the device link library.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "devicelink/riv4100.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/registry.h"
#include "support/devicelink/fake_remote.h"
#include "support/devicelink/link_files.h"
#include "support/devicelink/link_test_env.h"
#include "support/documents/fake_device_link.h"
#include "support/integration/network_configuration.h"

using namespace izav::test;
using namespace izav::test::e2e;

namespace {

// Well-formed UTF-8: no stray continuation byte, no overlong two-byte
// form, no sequence cut short.
bool IsValidUtf8(const std::string& text) {
    // Continuation bytes still owed by the sequence being read. A lead byte sets the number and
    // the bytes after it count it down: for E2 82 AC it goes 2, 1, 0.
    size_t pending = 0;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (pending > 0) {
            // Inside a sequence a byte must have the form 10xxxxxx, so C3 followed by a plain
            // letter fails here.
            if ((c & 0xC0) != 0x80)
                return false;
            --pending;
        } else if (c >= 0xC2 && c <= 0xDF) {
            // The range starts at C2 because C0 and C1 could only spell values below 80 in two
            // bytes. They fall through to the last branch and are refused.
            pending = 1;
        } else if ((c & 0xF0) == 0xE0) {
            pending = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            // F4 is the highest lead byte that Unicode needs, as the code points end at 10FFFF.
            pending = 3;
        } else if (c >= 0x80) {
            // What lands here cannot start a character: a continuation byte from 80 to BF, C0, C1,
            // or F5 and above.
            return false;
        }
    }
    // A text that ends inside a sequence still owes bytes and fails; an empty text passes.
    return pending == 0;
}

// The document text without the lines that carry the time it was written.
std::string WithoutCreationTime(const std::string& xml) {
    // Whole lines are dropped, so the two elements must stand on lines of their own, or their
    // neighbours would go unchecked as well. A final line without a line break gains one, the same
    // on both sides of a comparison.
    std::istringstream in(xml);
    std::string out;
    for (std::string line; std::getline(in, line);)
        if (line.find("<creationdate>") == std::string::npos &&
            line.find("<creationtime>") == std::string::npos)
            out += line + "\n";
    return out;
}

// Gives null when there is no button at that place, so a caller asserts the result before using
// it.
const CActionIRCode* IRCodeAt(const CDocBase& doc, int folder, int page, int item, int action) {
    const CWidgetButton* button = ButtonAt(doc, folder, page, item);
    return button ? izav::AsIRCode(button->GetAction(action)) : nullptr;
}

} // namespace

// Looks at the file from outside first (archive comment, entries, XML), then at the document
// loaded from it, and last at what that document writes when saved again. A fault in the writer
// thus shows up even where the reader would make up for it.
TEST_F(NetworkDocumentEndToEnd, SavedFileLoadsToTheSameConfiguration) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));

    izav::CCompression zip;
    EXPECT_EQ(zip.GetGlobalComment(file), "Type:004\nVersion:003.100\n");
    const std::string xml = ConfigEditXml(file);
    int pngFiles = 0, bmpFiles = 0;
    for (const ZipEntryInfo& entry : ReadZip(file)) {
        // Adds 1 when both conditions hold and 0 otherwise. The backslash is part of the entry
        // name inside the archive.
        pngFiles += entry.name.starts_with("Bitmaps\\") && entry.name.ends_with(".png");
        bmpFiles += entry.name.starts_with("Bitmaps\\") && entry.name.ends_with(".bmp");
    }
    EXPECT_EQ(pngFiles, 1); // each shared bitmap is written once
    EXPECT_EQ(bmpFiles, 1);
    ASSERT_FALSE(xml.empty());
    // The raw bytes are checked apart from the parse below, so that a wrong encoding is reported
    // as such.
    EXPECT_TRUE(IsValidUtf8(xml));
    pugi::xml_document parsed;
    const pugi::xml_parse_result result =
        parsed.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    EXPECT_TRUE(result) << result.description() << " at " << result.offset;
    // The document holds its comment in the code page while the XML is UTF-8, so the expected text
    // is converted before comparing.
    EXPECT_EQ(parsed.select_node("//segheader/version").node().text().as_string(),
              izav::CodePageToUtf8(kComment));
    // Labels beyond letters and digits go as their Windows-1252 codes.
    std::vector<std::string> labels;
    // One extended_char child holds one character as a number. Narrowing it to char gives back the
    // code-page byte, 233 becoming E9, and the joined bytes can be compared with the labels as the
    // document holds them.
    for (const pugi::xpath_node& label : parsed.select_nodes("//label[extended_char]")) {
        std::string text;
        for (const pugi::xml_node& c : label.node().children("extended_char"))
            text += static_cast<char>(c.text().as_int());
        labels.push_back(text);
    }
    // Other labels may use the same form, so the two are searched for and not expected at a fixed
    // position.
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
    // IsLinked gives a count of the aliases that point at an item, not just yes or no, so an alias
    // counted twice or missed during loading shows here.
    EXPECT_EQ(loaded.GetFolder(2)->IsLinked(), 2);               // both jumps
    EXPECT_EQ(loaded.GetFolder(2)->GetFolder(1)->IsLinked(), 1); // Extras
    EXPECT_EQ(play->IsLinked(), 1);                              // the aliased button
    for (const int state : {BUTTON_ACTIVE_RELEASED, BUTTON_ACTIVE_PRESSED}) {
        const CCeBitmap* bitmap = loaded.GetBitmap(play->GetBitmap(state));
        ASSERT_NE(bitmap, nullptr) << state;
        EXPECT_EQ(bitmap->GetRef(), 2) << state; // shared with a button of TV
    }
    EXPECT_EQ(loaded.GetSystemProperties().GetZODSegHeader().GetVersionString(), kComment);
    // Loading must not mark the document as changed, unlike a merge, which does.
    EXPECT_FALSE(loaded.GetModified());
    EXPECT_EQ(loaded.GetFileName(), file.string());

    // The arguments are folder, page, item and action, counted from 0: the first action of the
    // home button and the fifth action of the first TV button.
    const CActionIRCode* rc5 = IRCodeAt(loaded, 1, 0, 0, 0);
    const CActionIRCode* learned = IRCodeAt(loaded, 2, 0, 0, 4);
    ASSERT_NE(rc5, nullptr);
    ASSERT_NE(learned, nullptr);
    for (const CActionIRCode* ir : {rc5, learned}) {
        const CCode code = ir->GetCode();
        // The code must pass the library's own check as well as equal the one the configuration
        // was built with, which the comparisons below establish.
        EXPECT_EQ(KPS_IsSIFvalid(code.Bytes().data(), code.GetNrOfCodeElements()), 1);
    }
    EXPECT_EQ(rc5->GetCode(), m_rc5);
    EXPECT_EQ(TextOfCode(rc5->GetCode()), kRC5Text);
    EXPECT_EQ(learned->GetCode(), m_learned);
    EXPECT_EQ(TextOfCode(learned->GetCode()), kLearnedText);

    // Loading works in the DATA folder and has to leave it empty.
    EXPECT_TRUE(fs::is_empty(izav::WorkingFolder("DATA")));
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});

    // Saved again, the loaded configuration writes the same document text
    // (the creation time aside).
    const fs::path again = f.home.Root() / "again.viz";
    // SaveFile(true) takes its path from the queued dialog answer, so the answer must be set
    // before the call.
    f.app.fileDialogs.answers = {again.string()};
    ASSERT_TRUE(loaded.SaveFile(true));
    // Comparing the text can reveal a difference that the comparison of the two documents does not
    // look at.
    EXPECT_EQ(WithoutCreationTime(ConfigEditXml(again)), WithoutCreationTime(xml));
}

TEST_F(NetworkDocumentEndToEnd, DownloadedAndUploadedFileIsTheSame) {
    ASSERT_NO_FATAL_FAILURE(BuildConfiguration());
    const fs::path file = f.home.Root() / "Living room.viz";
    ASSERT_NO_FATAL_FAILURE(Save(file));
    // These bytes are the yardstick for both directions: what the remote receives and what comes
    // back from it.
    const std::string saved = ReadFileBytes(file);

    LinkTestEnv env;
    RIV4100_SetVIZSupport(3, 1, 0, 0, 3, 1);
    std::string received;
    {
        // The first remote lives in this block only and is gone before the second one starts; the
        // received bytes are kept outside it.
        FakeRemote remote;
        env.UseRemote(remote.Port());
        ASSERT_EQ(RIV4100_DownloadCF(file.c_str(), "", "configedit.viz"), 1) << LinkLastError();
        // The session is awaited before it is read, since at(0) would throw if none were recorded
        // yet.
        ASSERT_TRUE(remote.WaitSessions(1));
        received = remote.Sessions().at(0).data;
    }
    EXPECT_EQ(received, saved);

    RemoteScript script;
    // 0014 is the length of the name: ten letters and the four characters of the extension.
    script.filenameAnswer = "FILENAME:0014:configedit.viz";
    // The stream is made from what the remote received, not from the file, so the last comparison
    // covers the whole way there and back.
    script.uploadStream = RemoteScript::MakeUploadStream(received);
    FakeRemote remote(script);
    // The second remote has its own port, so the link has to be pointed at it anew.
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
    // Both numbers are noted before anything is removed, to be compared with afterwards.
    const int png = play->GetBitmap(BUTTON_ACTIVE_RELEASED);
    const int actions = go->GetNrOfActions();

    // The links are cleared while the button still stands on its page, and only then is it
    // removed. The alias in the TV button goes with them, which is why its action count drops by
    // one.
    play->ClearLinks(home, homePage);
    ASSERT_TRUE(homePage->RemoveWidget(0));
    EXPECT_EQ(go->GetNrOfActions(), actions - 1); // its button alias went
    EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
    ASSERT_NE(doc.GetBitmap(png), nullptr);
    // The count was 2 while two buttons shared the bitmap; the one left on TV keeps it alive.
    EXPECT_EQ(doc.GetBitmap(png)->GetRef(), 1);

    // Then the device TV goes, with the jumps into it.
    auto* tv = dynamic_cast<CFolderDevice*>(doc.GetFolder(2));
    ASSERT_NE(tv, nullptr);
    // The same order as for the button: first the links into the device, then the device itself.
    tv->ClearLinks();
    ASSERT_TRUE(doc.RemoveFolder(2));
    EXPECT_EQ(CheckLinkInvariant(doc), std::vector<std::string>{});
    // The aliases that pointed into the home device were held by TV and must have given up their
    // count when it went.
    EXPECT_EQ(home->IsLinked(), 0);
    EXPECT_EQ(doc.GetBitmap(png), nullptr); // no item shows it any more

    const fs::path edited = f.home.Root() / "edited.viz";
    f.app.fileDialogs.answers = {edited.string()};
    ASSERT_TRUE(doc.SaveFile(true));
    auto reopened = Open(edited);
    ExpectSameConfiguration(doc, *reopened->doc);
    // The root and the home device remain.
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
    // Starts at a value other than 1, so the check below also fails if the command never reaches
    // the link.
    int sent = -1;
    // Must be set before StartDownload. The fake link hands the path it is given to the real
    // library, so the true protocol runs beneath the editor's command.
    link.onDownload = [&](const std::string& path) {
        sent = RIV4100_DownloadCF(path.c_str(), "", "Living room.viz");
    };
    f.doc->StartDownload();

    EXPECT_EQ(sent, 1) << LinkLastError();
    ASSERT_TRUE(remote.WaitSessions(1));
    const RemoteSession session = remote.Sessions().at(0);
    // 0015 counts the bytes of the name, the space included.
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
    // A new document already has two folders, the root and a home device; the merge adds the
    // file's two devices behind them.
    ASSERT_TRUE(target.doc->OnNewDocument());
    CDocRIV4100& merged = *target.doc;
    ASSERT_TRUE(merged.MergeFile(file));
    // Root, the document's own home, then the file's home as a device and TV.
    ASSERT_EQ(merged.GetNrOfFolders(), 4);
    // The file's home arrives as an ordinary device, so the document keeps a single home.
    EXPECT_EQ(merged.GetFolder(2)->GetFolderType(), FOLDER_DEVICE);
    EXPECT_EQ(merged.GetFolder(3)->GetFolderName(), "TV");
    EXPECT_TRUE(merged.GetModified());
    EXPECT_EQ(CheckLinkInvariant(merged), std::vector<std::string>{});

    // Folder numbers move up by one against the file: its folder 1 is now 2, and its folder 2 is
    // now 3.
    CWidgetButton* play = ButtonAt(merged, 2, 0, 0);
    CWidgetButton* go = ButtonAt(merged, 3, 0, 0);
    ASSERT_NE(play, nullptr);
    ASSERT_NE(go, nullptr);
    const CActionAlias* alias = izav::AsAlias(go->GetAction(1));
    ASSERT_NE(alias, nullptr);
    // The alias must name the merged copy in folder 2 and not the document's own home in folder 1.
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
    // Four folders and two more: the second copy stands at 4 and 5.
    ASSERT_EQ(merged.GetNrOfFolders(), 6);
    EXPECT_EQ(CheckLinkInvariant(merged), std::vector<std::string>{});
    CWidgetButton* secondGo = ButtonAt(merged, 5, 0, 0);
    ASSERT_NE(secondGo, nullptr);
    const CActionAlias* second = izav::AsAlias(secondGo->GetAction(1));
    ASSERT_NE(second, nullptr);
    // The second copy's alias leads to its own button in folder 4, so the count on the first
    // copy's button stays at 1.
    EXPECT_EQ(second->GetWidgetButton(), ButtonAt(merged, 4, 0, 0));
    EXPECT_EQ(play->IsLinked(), 1);
    // The devices are copied but the bitmap is shared: two buttons in each of two copies make four
    // references.
    EXPECT_EQ(merged.GetBitmap(play->GetBitmap(BUTTON_ACTIVE_RELEASED))->GetRef(), 4);

    const fs::path mergedFile = f.home.Root() / "merged.viz";
    f.app.fileDialogs.answers = {mergedFile.string()};
    ASSERT_TRUE(merged.SaveFile(true));
    auto reopened = Open(mergedFile);
    ExpectSameConfiguration(merged, *reopened->doc);
    EXPECT_EQ(notifier.Texts(), std::vector<std::string>{});
}
