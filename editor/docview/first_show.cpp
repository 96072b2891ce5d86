#include "editor/docview/first_show.h"

#include <wx/bookctrl.h>
#include <wx/toplevel.h>

namespace izav {

namespace {

#ifdef __WXGTK__
// The toolkit's flag of the held-back first show. A member of the toolkit's
// own class, reached through a class of ours that may name it.
struct CHeldBackShow : wxTopLevelWindow {
    static constexpr bool wxTopLevelWindowGTK::*kFlag = &CHeldBackShow::m_deferShow;
};
#endif

// A notebook's pages get their size from the toolkit only when it first lays
// the notebook out; until then they are a placeholder 20 x 20, and a list or
// a tree on them narrower than its own scroll bars. Each page gets the room
// the notebook has for it now, and lays itself out in it.
void SizeBookPages(wxWindow& window) {
    if (auto* book = dynamic_cast<wxBookCtrlBase*>(&window)) {
        const wxSize probe(100, 100);
        const wxSize tabs = book->CalcSizeFromPage(probe) - probe;
        const wxSize room = book->GetSize() - tabs;
        if (room.x > 0 && room.y > 0)
            for (size_t i = 0; i < book->GetPageCount(); ++i)
                if (wxWindow* page = book->GetPage(i)) {
                    page->SetSize(room);
                    page->Layout();
                }
    }
    for (wxWindow* child : window.GetChildren())
        SizeBookPages(*child);
}

} // namespace

void ShowAtOwnSizeFirst(wxTopLevelWindow& window) {
    if (window.IsShown())
        return;
#ifdef __WXGTK__
    window.*CHeldBackShow::kFlag = false;
#endif
    window.Layout();
    SizeBookPages(window);
}

} // namespace izav
