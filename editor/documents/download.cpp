// The download of a network document to the remote, and the watch-device
// check that runs before every download, save and export.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

#include "editor/documents/commit.h"
#include "editor/documents/communicator.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/documents/download_files.h"
#include "editor/documents/job_runner.h"
#include "editor/documents/progress_jobs.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/page_geometry.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;

namespace {

// The watch buttons.
constexpr int kWatchButtonType = 21; // an ordinary button
constexpr int kWatchButtonSize = 40;
constexpr int kWatchPressedBitmap = 462;
constexpr int kWatchReleasedBitmap = 464;
constexpr COLORREF kWatchPressedColor = 0x000000;
constexpr COLORREF kWatchReleasedColor = 0xAAAAAA;
constexpr COLORREF kWatchTextColor = 0x941100;
constexpr int kWatchTransparentIndex = 15;
constexpr int kWatchTransparency = 2;

// The sizes are compared first because std::equal is given only the start of the second string and
// would otherwise read past its end. The casts keep a negative char away from toupper, which is
// undefined for such values.
bool EqualsNoCase(const std::string& a, const char* b) {
    const std::string_view other(b);
    return a.size() == other.size() &&
           std::equal(a.begin(), a.end(), other.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

// Empties one working folder under the application folder.
void CleanWorkingFolder(const char* name) {
    // An empty path means there is no folder to work on, and the cleaning is skipped without a
    // message.
    const fs::path folder = izav::WorkingFolder(name);
    if (!folder.empty())
        izav::CleanUpDir(folder);
}

// The recovery folder holds the one copy of the last download and nothing else.
void KeepOnlyRecoveryCopy() {
    // With the error code passed in, a folder that cannot be opened gives an end iterator, so the
    // loop has nothing to visit instead of throwing.
    const fs::path folder = izav::WorkingFolder("RECOVERY");
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.path().filename() != "recovery.viz") {
            // An entry that cannot be removed is left behind and the loop goes on to the next one.
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
}

} // namespace

// Does the part of a download that belongs to the calling thread: the status text, the preparation
// of the document and the start of the progress job. Without a main frame nothing is started at
// all.
void CDocRIV4100::OnDownload() {
    IZAV_TRACE_FN("CDocRIV4100::OnDownload");
    IMainFrame* frame = izav::MainFrame();
    if (!frame)
        return;
    frame->SetStatusText("Downloading...");
    // Here rather than on the job's worker, which must not record history:
    // the job's own delays then find nothing left to fill.
    PrepareForWrite();
    // The download reports its own failures; the dialog's answer tells nothing more.
    CJobRunner job;
    job.SetProgressType(PROG_DOWNLOAD);
    job.SetDocument(this);
    izav::RunProgressJob(job);
    if (IMainFrame* after = izav::MainFrame())
        after->SetStatusText(izav::UiText::FromCodePage(izav::LoadString(izav::IDS_READY)));
}

// Writes the document to the working file, keeps a recovery copy, translates the file and sends
// the result to the remote. The two early returns skip the cleaning at the end, so the cleaning at
// the start also removes what a failed run left behind.
void CDocRIV4100::StartDownload() {
    IZAV_TRACE_FN("CDocRIV4100::StartDownload");
    SetProgressText("Saving...");
    CleanWorkingFolder("DATA");
    CleanWorkingFolder("DATA_DOWNLOAD");
    // Comes before the write, so that whatever it adds to the document is in the file.
    AddDummyDelayAction();

    // An empty path means there is no place to write to. The error then names the folder, put
    // together from the application folder, because there is no file name to show.
    const fs::path file = CCommunicatorRIV4100::DownloadFile();
    if (file.empty()) {
        izav::ReportFileException(izav::MakeFileException(
            0, (izav::ApplicationFolder() / izav::WorkingFolderName("DATA_DOWNLOAD")).string()));
        return;
    }
    // The writer has reported the failure.
    if (!izav::WriteConfigurationFile(*this, file))
        return;

    SetProgressText("Translating...");
    // The previous copy goes only when the new one is complete.
    if (CreateRecoveryFile(file))
        KeepOnlyRecoveryCopy();
    // Runs after the recovery copy was taken, so a failure from here on leaves that copy in place.
    CFactoryRIV4100().TranslateToCF();

    SetProgressText("Looking for Vevarud's...");
    CCommunicatorRIV4100 communicator;
    communicator.SetDocument(this);
    communicator.SetName(izav::FileNamePart(GetFileName()));
    // Only success is announced here; a false result goes straight on to the cleaning.
    if (communicator.DownloadCF())
        izav::Notifier().MessageBox(izav::IDS_DOWNLOAD_OK, izav::MsgButtons::OK,
                                    izav::MsgIcon::Information, "Download");

    // Reached whether or not the transfer succeeded. The recovery folder is not touched, so its
    // copy outlasts the download.
    CleanWorkingFolder("DATA");
    CleanWorkingFolder("DATA_DOWNLOAD");
}

// Asks a newly made communicator on every call, so the value cannot depend on the document or name
// that StartDownload set on its own one.
int CDocRIV4100::GetProgressValue() {
    return CCommunicatorRIV4100().GetProgress();
}

// A flag of 1 means the label is still missing, 0 that a button carries it. The flags share their
// index with kWatchLabels.
void CDocRIV4100::ResetWatchDeviceLabels(std::array<int, kNrOfWatchLabels>& flags) {
    flags.fill(1);
}

// Clears the flag of the first table entry equal to the label, ignoring case: a match with entry 2
// sets flags[2] to 0. A label outside the table changes nothing, and a second button with the same
// label only writes the 0 again.
void CDocRIV4100::MarkWatchLabel(std::array<int, kNrOfWatchLabels>& flags,
                                 const std::string& label) {
    for (int l = 0; l < kNrOfWatchLabels; ++l)
        if (EqualsNoCase(label, kWatchLabels[static_cast<size_t>(l)])) {
            flags[static_cast<size_t>(l)] = 0;
            return;
        }
}

// Adds one page's findings to the member flags without resetting them, so results build up over
// the pages and the caller must reset first. A null page marks nothing, and widgets other than
// buttons are passed over.
void CDocRIV4100::MarkWatchDeviceLabels(const CFolderPage* page) {
    for (int i = 0; page && i < page->GetNrOfWidgets(); ++i)
        if (const auto* button = dynamic_cast<const CWidgetButton*>(page->GetWidget(i)))
            MarkWatchLabel(m_watchLabelsMissing, button->GetLabel());
}

// Takes the first device folder flagged as a watch device; later ones are not looked at. Null when
// there is none.
CFolderDevice* CDocRIV4100::FindWatchDevice() const {
    for (int f = 0; f < GetNrOfFolders(); ++f)
        if (auto* device = dynamic_cast<CFolderDevice*>(GetFolder(f));
            device && device->GetWatchDevice())
            return device;
    return nullptr;
}

// Answers the question without changing the document or the member flags, which is why it counts
// in a local array. No watch device means nothing is missing; a watch device without pages means
// buttons are missing, with no need to look further.
bool CDocRIV4100::WatchDeviceButtonsMissing() const {
    const CFolderDevice* watch = FindWatchDevice();
    if (!watch)
        return false;
    if (watch->GetNrOfFolders() == 0)
        return true;
    // The braces set the flags to 0, which would read as found, so the reset has to follow.
    std::array<int, kNrOfWatchLabels> missing{};
    ResetWatchDeviceLabels(missing);
    for (int p = 0; p < watch->GetNrOfFolders(); ++p) {
        const auto* page = dynamic_cast<const CFolderPage*>(watch->GetFolder(p));
        for (int i = 0; page && i < page->GetNrOfWidgets(); ++i)
            if (const auto* button = dynamic_cast<const CWidgetButton*>(page->GetWidget(i)))
                MarkWatchLabel(missing, button->GetLabel());
    }
    // The labels may be spread over several pages; one found on none of them is enough for true.
    return std::any_of(missing.begin(), missing.end(), [](int flag) { return flag != 0; });
}

// Makes sure the watch device has a page, collects the labels found on its pages, and puts a
// button for each missing label on the first page. When the page and all labels are there already,
// the commit stays empty and nothing is pushed.
void CDocRIV4100::CheckWatchDeviceButtons() {
    IZAV_TRACE_FN("CDocRIV4100::CheckWatchDeviceButtons");
    CFolderDevice* watch = FindWatchDevice();
    if (!watch)
        return;

    // One edit: a page added for the buttons takes them along in its entry
    // (its Undo removes the page with them); buttons added to a page the
    // device had are one added selection.
    CCommit commit(*this);
    // Stays null unless a page is really added; it later decides whether the buttons need an entry
    // of their own.
    CFolderPage* added = nullptr;
    if (watch->GetNrOfFolders() == 0) {
        const bool inHome = watch->GetFolderType() == FOLDER_HOME_DEVICE;
        auto page = std::make_unique<CFolderPage>();
        page->SetFolderName(inHome ? "Home Page" : "New Page");
        page->SetFolderType(inHome ? FOLDER_HOME_PAGE : FOLDER_PAGE);
        page->SetDocument(this);
        page->SetPosition(0, 0);
        page->SetDimension(GetPageWidth(), izav::geometry::kPageHeight, false);
        // Taken before the move empties the unique_ptr, and used only when AddFolder returned a
        // valid index.
        CFolderPage* raw = page.get();
        const int index = watch->AddFolder(std::move(page));
        if (index >= 0) {
            added = raw;
            CUndoRedoElement& entry = commit.Modify(UNDO_PAGE_ADD);
            entry.SetFolderDevice(watch);
            entry.SetFolderPage(raw);
            entry.SetFolderIndex(index);
            commit.Hint(CUpdateHint{HINT_PAGE_INSERTED, raw, nullptr});
        }
    }

    // The flags are a member and may still hold the result of an earlier check.
    ResetWatchDeviceLabels(m_watchLabelsMissing);
    auto anyMissing = [&] {
        return std::any_of(m_watchLabelsMissing.begin(), m_watchLabelsMissing.end(),
                           [](int flag) { return flag != 0; });
    };
    // Stops as soon as no label is missing.
    for (int p = 0; p < watch->GetNrOfFolders() && anyMissing(); ++p)
        if (auto* page = dynamic_cast<CFolderPage*>(watch->GetFolder(p)))
            MarkWatchDeviceLabels(page);

    // If this gives null, the message below is still shown but no button is inserted.
    auto* first = dynamic_cast<CFolderPage*>(watch->GetFolder(0));
    if (anyMissing()) {
        izav::Notifier().MessageBox(izav::IDS_WATCH_BUTTONS_MISSING);
        std::vector<CWidget*> buttons;
        for (int l = 0; l < kNrOfWatchLabels && first; ++l)
            if (m_watchLabelsMissing[static_cast<size_t>(l)] != 0)
                if (CWidgetButton* button =
                        InsertWatchDeviceButtons(first, kWatchLabels[static_cast<size_t>(l)]))
                    buttons.push_back(button);
        // With a newly added page a second entry would record the same buttons twice.
        if (!added && !buttons.empty()) {
            CUndoRedoElement& entry = commit.Modify(UNDO_SELECTION_ADD);
            entry.SetFolderPage(first);
            entry.SetSelection(buttons, {});
            commit.Hint(CUpdateHint{HINT_SELECTION_CHANGED, first, nullptr});
        }
    }
    if (commit.HasEntries())
        commit.Push();
}

// Builds one button, hands it to the page and returns a plain pointer that the page's widget now
// stands behind. It records no history; the caller does that for all buttons together.
CWidgetButton* CDocRIV4100::InsertWatchDeviceButtons(CFolderPage* page, const std::string& label) {
    IZAV_TRACE_FN("CDocRIV4100::InsertWatchDeviceButtons");
    if (!page)
        return nullptr;
    auto button = std::make_unique<CWidgetButton>();
    button->SetDocument(this);
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(kWatchButtonType);
    button->SetDimension(kWatchButtonSize, kWatchButtonSize, false);
    button->SetFontSize(static_cast<int>(izav::settings::ReadLabelFontSize()));
    button->SetLabel(label);
    button->SetTransparentColorIndex(kWatchTransparentIndex);
    button->SetTransparency(kWatchTransparency);

    // A bitmap that cannot be loaded is left out.
    if (const int pressed = SetBitmap(kWatchPressedBitmap); pressed >= 0)
        button->SetBitmap(BUTTON_ACTIVE_PRESSED, pressed, GetBitmapDimension(pressed));
    // The colours are set whether or not the bitmap was loaded, so the state has them in both
    // cases.
    button->SetColor(BUTTON_ACTIVE_PRESSED, kWatchPressedColor);
    button->SetColorText(BUTTON_ACTIVE_PRESSED, kWatchTextColor);
    if (const int released = SetBitmap(kWatchReleasedBitmap); released >= 0)
        button->SetBitmap(BUTTON_ACTIVE_RELEASED, released, GetBitmapDimension(released));
    button->SetColor(BUTTON_ACTIVE_RELEASED, kWatchReleasedColor);
    button->SetColorText(BUTTON_ACTIVE_RELEASED, kWatchTextColor);

    // The page's own geometry, whatever is open: the same place in every view.
    const CDimension real = button->GetDimension(false);
    // Buttons inserted earlier are already on the page, so each further one is placed with them
    // taken into account.
    const CPoint place = izav::geometry::FreePlaceOnPage(*page, real.GetWidth(), real.GetHeight());
    button->SetPosition(place.x, place.y, false);
    // Has to follow both the dimension and the position, which were set in unzoomed units.
    button->RecalculateZoomedCoord();
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    return raw;
}
