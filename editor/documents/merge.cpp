// The merge of another configuration file into an open network document:
// the file is read into a temporary document, whose devices (its home
// device becoming an ordinary device) are then moved over with their pages,
// items, hard keys and actions; every bitmap they show is shared with the
// open document's store.
#include <string>

#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/download_files.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/files/factory.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

namespace {

constexpr int kNetworkConfiguration = 4;
constexpr int kNewestMajorVersion = 3;
constexpr int kButtonStates = 4;
constexpr char kMergeTitle[] = "Merge File with Active Configuration";

void ShowError(const izav::CMessageText& text) {
    izav::Notifier().MessageBox(text, izav::MsgButtons::OK, izav::MsgIcon::Error);
}

// The text with its first two "%d" replaced by the numbers.
std::string FormatVersion(std::string text, int major, int minor) {
    for (int number : {major, minor})
        if (const size_t at = text.find("%d"); at != std::string::npos)
            text.replace(at, 2, std::to_string(number));
    return text;
}

// The index in `target` of the same image as `from`'s bitmap `index`, one
// more reference counted there; -1 for -1 or an empty slot.
int ShareBitmap(CDocRIV4100& target, const CDocRIV4100& from, int index) {
    if (index < 0)
        return -1;
    const CCeBitmap* bitmap = from.GetBitmap(index);
    return bitmap ? target.SetBitmap(bitmap) : -1;
}

// Points the item's bitmap indexes from `from`'s store at `target`'s; the
// item's real size stays as it is.
void ShareItemBitmaps(CWidget& item, CDocRIV4100& target, const CDocRIV4100& from) {
    const CDimension size = item.GetDimension(false);
    if (auto* button = dynamic_cast<CWidgetButton*>(&item)) {
        for (int state = 0; state < kButtonStates; ++state)
            button->SetBitmap(state, ShareBitmap(target, from, button->GetBitmap(state)), size);
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(&item)) {
        panel->SetBitmap(ShareBitmap(target, from, panel->GetPanelBitmap()), size);
    } else if (auto* field = dynamic_cast<CWidgetStatusField*>(&item)) {
        for (int state = 0; state < CWidgetStatusField::kNrOfStates; ++state)
            field->SetBitmap(state, ShareBitmap(target, from, field->GetBitmap(state)), size);
    }
}

// Everything below the folder answers to `document`: pages, items with their
// actions, frames, hard keys and device actions.
void GiveToDocument(CFolder& folder, CDocRIV4100& document) {
    folder.SetDocumentDeep(&document);
    for (int p = 0; p < folder.GetNrOfFolders(); ++p)
        if (auto* page = dynamic_cast<CFolderPage*>(folder.GetFolder(p)))
            for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
                if (CWidgetFrame* frame = page->GetWidgetFrame(i))
                    frame->SetDocument(&document);
}

// The zoomed geometry of the folder, its pages, their items and frames,
// derived again with the zoom of the document they now belong to.
void ZoomAsDocument(CFolder& folder) {
    folder.SetDimension(folder.GetDimension(false), false);
    for (int p = 0; p < folder.GetNrOfFolders(); ++p)
        if (auto* page = dynamic_cast<CFolderPage*>(folder.GetFolder(p))) {
            page->SetDimension(page->GetDimension(false), false);
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (CWidget* item = page->GetWidget(w))
                    item->RecalculateZoomedCoord();
            for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
                if (CWidgetFrame* frame = page->GetWidgetFrame(i))
                    frame->RecalculateFrameCoord();
        }
}

} // namespace

void CDocRIV4100::OnFileMerge() {
    IZAV_TRACE_FN("CDocRIV4100::OnFileMerge");
    IApplication* app = izav::App();
    IFileDialogs* dialogs = app ? app->GetFileDialogs() : nullptr;
    if (!dialogs)
        return;
    const std::optional<std::string> chosen =
        dialogs->AskOpenFileName(kMergeTitle, izav::settings::ReadFileOpenPath(), app->GetFilter());
    if (!chosen)
        return;
    // What the user chose is the file as it is now.
    const std::optional<izav::FileIdentity> identity = izav::ReadFileIdentity(*chosen);
    izav::settings::WriteFileOpenPath(*chosen);
    MergeFile(*chosen, identity);
}

bool CDocRIV4100::MergeFile(const std::filesystem::path& file) {
    return MergeFile(file, izav::ReadFileIdentity(file));
}

bool CDocRIV4100::MergeFile(const std::filesystem::path& file,
                            const std::optional<izav::FileIdentity>& chosen) {
    IZAV_TRACE_FN("CDocRIV4100::MergeFile");
    std::optional<izav::FileIdentity> expected = chosen;
    for (;;) {
        // Checked and read as chosen, or the file changed on the way (before
        // the read, or during it): what was read may be another file, or
        // parts of two, and its faults would be blamed on the file chosen.
        if (izav::ReadFileIdentity(file) == expected) {
            std::unique_ptr<CDocRIV4100> other = ReadMergeSource(file);
            if (!other)
                return false;
            if (izav::ReadFileIdentity(file) == expected) {
                // What stays in the other document (its bitmaps, anything
                // that was not a device) goes with it.
                MergeDevicesFrom(*other);
                return true;
            }
        }
        const auto question = izav::CMessageText::Composed(izav::MessageWith(
            izav::IDS_MERGE_SOURCE_CHANGED, izav::PathInModelText(file.string())));
        if (izav::Notifier().MessageBox(question, izav::MsgButtons::YesNo,
                                        izav::MsgIcon::Warning) != izav::MsgAnswer::Yes)
            return false;
        expected = izav::ReadFileIdentity(file);
    }
}

std::unique_ptr<CDocRIV4100> CDocRIV4100::ReadMergeSource(const std::filesystem::path& file) {
    // Reading needs no write permission: the file's permissions are never
    // changed, so a read-only file stays read-only whatever happens.
    CFactory factory;
    if (factory.GetDocumentType(file) != kNetworkConfiguration) {
        ShowError(izav::IDS_MERGE_WRONG_TYPE);
        return nullptr;
    }
    try {
        const int major = factory.GetDocumentVersionMajor(file);
        if (major > kNewestMajorVersion) {
            ShowError(izav::CMessageText::Composed(
                FormatVersion(izav::LoadString(izav::IDS_MERGE_NEWER_FORMAT), major,
                              factory.GetDocumentVersionMinor(file))));
            return nullptr;
        }
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: CDocRIV4100::MergeFile: ") + e.what());
        ShowError(izav::IDS_MERGE_WRONG_TYPE);
        return nullptr;
    }

    auto other = std::make_unique<CDocRIV4100>();
    // A name the temporary document cannot hold (a path longer than a
    // document's file name) is a file that cannot be loaded.
    if (!other->SetFileName(file.string())) {
        ShowError(izav::IDS_LOAD_FAILED);
        return nullptr;
    }
    if (!izav::ReadConfigurationFile(*other))
        return nullptr;
    return other;
}

void CDocRIV4100::MergeDevicesFrom(CDocRIV4100& source) {
    IZAV_TRACE_FN("CDocRIV4100::MergeDevicesFrom");
    // The other file's root (its system and template pages) stays behind;
    // aliases that named its pages forget them as it goes.
    if (const CFolder* root = source.GetFolder(0); root && root->GetFolderType() == FOLDER_ROOT)
        source.RemoveFolder(0);

    // Only devices move, appended in their order: no empty slot in between.
    for (int i = 0; i < source.GetNrOfFolders(); ++i) {
        auto* device = dynamic_cast<CFolderDevice*>(source.GetFolder(i));
        if (!device || (device->GetFolderType() != FOLDER_DEVICE &&
                        device->GetFolderType() != FOLDER_HOME_DEVICE))
            continue;
        std::unique_ptr<CFolder> moved = source.SetFolderToNULL(i);
        if (device->GetFolderType() == FOLDER_HOME_DEVICE) {
            device->SetFolderType(FOLDER_DEVICE);
            for (int p = 0; p < device->GetNrOfFolders(); ++p)
                if (CFolder* page = device->GetFolder(p))
                    page->SetFolderType(FOLDER_PAGE);
        }
        // The open document keeps its own watch device.
        device->SetWatchDevice(false);
        for (int p = 0; p < device->GetNrOfFolders(); ++p)
            if (auto* page = dynamic_cast<CFolderPage*>(device->GetFolder(p)))
                for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                    if (CWidget* item = page->GetWidget(w))
                        ShareItemBitmaps(*item, *this, source);
        GiveToDocument(*device, *this);
        ZoomAsDocument(*device);
        AddFolder(std::move(moved), true);
    }
    if (m_treeView)
        m_treeView->PopulateTree();
    SetModified(true);
}
