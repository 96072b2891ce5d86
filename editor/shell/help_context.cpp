/*
 * Turns a plain F1 press into a call that shows the help topic of the window it came from. An
 * application-wide event filter sees the key before the windows handle it, lets other events pass,
 * and asks for a topic by walking from that window up through its parents. At each step a topic
 * set on the window beats one looked up by class, which beats one looked up by window name. The
 * lookup tables are fixed data, and the filter works from its construction until its destruction.
 */
#include "editor/shell/help_context.h"

#include <wx/bookctrl.h>
#include <wx/event.h>
#include <wx/toplevel.h>

#include "editor/dialogs/dlg_add_beep.h"
#include "editor/dialogs/dlg_create_jump.h"
#include "editor/dialogs/dlg_grid_border.h"
#include "editor/dialogs/dlg_import_button.h"
#include "editor/dialogs/dlg_import_gallery.h"
#include "editor/dialogs/dlg_label.h"
#include "editor/gallery/ui/gallery_sheet.h"
#include "editor/properties/action_pages.h"
#include "editor/properties/bitmap_pages.h"
#include "editor/properties/device_pages.h"
#include "editor/properties/dlg_add_ircode.h"
#include "editor/properties/prop_pages.h"
#include "editor/properties/prop_sheet.h"
#include "editor/properties/system_pages.h"
#include "editor/shell/dlg_mmc.h"
#include "editor/shell/dlg_progress.h"
#include "editor/shell/dlg_welcome.h"
#include "editor/shell/main_frame.h"

namespace izav {
namespace {

template <class T> bool Is(const wxWindow* window) {
    return dynamic_cast<const T*>(window) != nullptr;
}

// The windows the editor shows, by kind; the first match wins, so a kind
// stands before the kinds it derives from.
struct WindowTopic {
    bool (*is)(const wxWindow*);
    HelpTopicId id;
};
// The test also accepts derived classes, so an entry placed below one of its base classes would
// never be reached.
const WindowTopic kWindowTopics[] = {
    {Is<CPropPgeRIV4100Hardkeys>, HID_HARD_BUTTONS},
    {Is<CPropPgeActionList>, HID_PROP_ACTIONS},
    {Is<CPropPgeLabel>, HID_PROP_LABEL},
    {Is<CPropPgeBitmap>, HID_PROP_APPEARANCE},
    {Is<CPropPgeColor>, HID_PROP_COLORS},
    {Is<CPropPgeDimension>, HID_PROP_DIMENSIONS},
    {Is<CPropPgeZOR120General>, HID_PROP_GENERAL},
    {Is<CPropPgeZOR120Settings>, HID_PROP_SETTINGS},
    {Is<CPropPgeSystemPage>, HID_PROP_SETTINGS},
    {Is<CPropPgeDeviceSettings>, HID_DEVICES},
    {Is<CPropPgeHUBBO>, HID_RF},
    {Is<CPropShtProperties>, HID_PROPERTIES},
    {Is<CDlgAddIRCodeRIV4100>, HID_IR_CODES},
    {Is<CDlgEditIRCode>, HID_TYPED_CODES},
    {Is<CDlgAddBeep>, HID_BEEPS_DELAYS},
    {Is<CDlgAddDelay>, HID_BEEPS_DELAYS},
    {Is<CDlgCreateJump>, HID_JUMPS_LINKS},
    {Is<CDlgCreateLink>, HID_JUMPS_LINKS},
    {Is<dialogs::CDlgGridBorderSettings>, HID_ARRANGING},
    {Is<dialogs::CDlgLabel>, HID_PROP_LABEL},
    {Is<dialogs::CDlgImportButton>, HID_GALLERY},
    {Is<dialogs::CDlgImportGallery>, HID_GALLERY},
    {Is<CPropShtGallery>, HID_GALLERY},
    {Is<CDlgMmcBase>, HID_MEMORY_CARDS},
    {Is<CDlgRIV4100Welcome>, HID_FILES},
    {Is<CDlgProgress>, HID_REMOTE},
};

// The device link's windows are known by name only.
struct NamedTopic {
    const char* name;
    HelpTopicId id;
};
const NamedTopic kNamedTopics[] = {
    {"LookingForVevaruds", HID_REMOTE_NOT_FOUND},
    {"Hubbo", HID_RF},
};

// The watch-device check box and its explanation, which send the user to
// "The Watch Device".
constexpr int kWatchDeviceControls[] = {1048, 1039};

HelpTopicId OwnTopic(const wxWindow* window) {
    if (const HelpTopicId id = GetHelpTopic(window); id != HID_NONE)
        return id;
    for (const WindowTopic& t : kWindowTopics)
        if (t.is(window))
            return t.id;
    for (const NamedTopic& t : kNamedTopics)
        if (window->GetName() == t.name)
            return t.id;
    return HID_NONE;
}

} // namespace

HelpTopicId HelpTopicAt(const wxWindow* focus) {
    for (const wxWindow* w = focus; w; w = w->GetParent()) {
        // These ids count only directly inside the device page, since other windows may use the
        // same numbers. The test must come before the walk climbs to the page itself, which would
        // answer HID_DEVICES.
        if (const wxWindow* parent = w->GetParent(); parent && Is<CPropPgeDeviceSettings>(parent)) {
            for (const int id : kWatchDeviceControls)
                if (w->GetId() == id)
                    return HID_WATCH_DEVICE;
        }
        // With the focus on the tabs the walk starts above the pages and would miss them, so the
        // book asks its current page first. If that page has no topic, the book's own kind is
        // tried next.
        if (auto* book = dynamic_cast<const wxBookCtrlBase*>(w)) {
            if (const wxWindow* page = book->GetCurrentPage())
                if (const HelpTopicId id = OwnTopic(page); id != HID_NONE)
                    return id;
        }
        if (const HelpTopicId id = OwnTopic(w); id != HID_NONE)
            return id;
        // A dialog's parent can be another window of the program; without this stop a dialog with
        // no topic would take its owner's.
        if (w->IsTopLevel())
            break;
    }
    return HID_NONE;
}

CHelpKeyFilter::CHelpKeyFilter(Show show) : m_show(std::move(show)) {
    // The toolkit keeps a plain pointer to the filter, so the destructor must take it out again.
    wxEvtHandler::AddFilter(this);
}

CHelpKeyFilter::~CHelpKeyFilter() {
    wxEvtHandler::RemoveFilter(this);
}

int CHelpKeyFilter::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_CHAR_HOOK)
        return Event_Skip;
    const auto& key = static_cast<const wxKeyEvent&>(event);
    if (key.GetKeyCode() != WXK_F1 || key.GetModifiers() != wxMOD_NONE)
        return Event_Skip;
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!window)
        window = wxWindow::FindFocus();
    if (!window || Is<CMainFrame>(wxGetTopLevelParent(window)))
        return Event_Skip; // the main window's F1 is its Help command
    const HelpTopicId id = HelpTopicAt(window);
    if (id == HID_NONE)
        return Event_Skip;
    // Here the id is a real topic and the window is not null. Event_Processed keeps the key from
    // going on to the window's own handlers.
    m_show(id, window);
    return Event_Processed;
}

} // namespace izav
