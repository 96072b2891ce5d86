// The question before a gallery export file is imported: merge it with the
// gallery or replace the gallery.
#pragma once

#include <wx/dialog.h>

namespace izav::dialogs {

class CDlgImportGallery : public wxDialog {
public:
    enum Answer { kCancel = 2, kReplace = 6, kMerge = 7 };
    explicit CDlgImportGallery(wxWindow* parent = nullptr);
    // kMerge, kReplace or kCancel (also for closing the window).
    int DoModal();
};

} // namespace izav::dialogs
