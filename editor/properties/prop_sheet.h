// The modeless Properties window: a notebook of property pages that follows
// the selection. Every page object is made once with the sheet; selecting
// only inserts and removes them. Each change a page makes is committed at
// once: one history entry, the model setter, and a code to the owner (the
// main frame), which marks the document modified and repaints its views.
#pragma once

#include <array>
#include <string>

#include <wx/dialog.h>
#include <wx/notebook.h>
#include <wx/panel.h>

#include "editor/documents/property_services.h"
#include "platform/notifier.h"

class CDocBase;
class CDocRIV4100;
class CFolderDevice;
class CFolder;
class CFolderHome;
class CFolderPage;
class CPropShtProperties;
class CWidgetButton;
class CWidgetPanel;
class IMainFrame;

// The page set the sheet shows (GetSelection).
enum PropertiesPageSet : int {
    SET_NOTHING = 0,
    SET_BUTTON = 2,
    SET_PANEL = 3,
    SET_PAGE = 5,
    SET_SYSTEM_PAGE = 6,
    SET_DEVICE = 9,
    SET_HOME_PAGE = 12,
    SET_OTHER_HOME_PAGE = 15,
    SET_HOME = 104,
    SET_HOME_DEVICE = 107,
};

// One page of the sheet. Its window lives as long as the sheet; it counts as
// shown only while inserted, and UpdatePage does nothing otherwise.
class CPropPage : public wxPanel {
public:
    CPropPage(CPropShtProperties& sheet, const wxString& title);
    const wxString& GetTitle() const { return m_title; }
    bool IsInserted() const { return m_inserted; }
    void SetInserted(bool inserted) { m_inserted = inserted; }
    // The notebook gives a page it shows the focus, and a focus in a window
    // that is not active activates it.
    void SetFocus() override;
    // Loads the controls from the sheet's selection (only while inserted).
    void UpdatePage() {
        if (m_inserted)
            Load();
    }

protected:
    virtual void Load() {}
    // The control a loaded page offers the keyboard, unless the user works
    // in another window.
    void FocusOnLoad(wxWindow* control);
    // The value typed into `field` was refused (the page shows the item's
    // value again): the page comes to the front and says why, then the sheet
    // and the field take the keyboard back, wherever the user had gone, so
    // that the value can be put right. A message box hands the keyboard to
    // the main window when it closes.
    void RefuseValue(wxWindow* field, const izav::CMessageText& warning);
    CPropShtProperties& m_sheet;

private:
    wxString m_title;
    bool m_inserted = false;
};

class CPropShtProperties : public wxDialog, public IPropertiesSheet {
public:
    enum Page : int {
        PAGE_BUTTON_BITMAP,
        PAGE_BUTTON_ACTIONS,
        PAGE_BUTTON_DIMENSION,
        PAGE_LABEL,
        PAGE_BUTTON_COLOR,
        PAGE_DEVICE_SETTINGS,
        PAGE_GENERAL,
        PAGE_HARDKEYS,
        PAGE_NO_PROPS,
        PAGE_PANEL_DIMENSION,
        PAGE_PANEL_BITMAP,
        PAGE_PANEL_COLOR,
        PAGE_HUBBO,
        PAGE_SETTINGS,
        PAGE_SYSTEM,
        kNrOfPages
    };

    // `owner` gets the codes (may be null: then the close box does nothing);
    // `parent` is the owner window.
    CPropShtProperties(wxWindow* parent, IMainFrame* owner, const wxString& caption = "Properties");
    ~CPropShtProperties() override;

    // --- IPropertiesSheet ---
    void SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) override;
    void SetSelection(CWidgetPanel* panel, CFolderPage* page, CDocBase* document) override;
    void SetSelection(CFolderPage* page, CDocBase* document) override;
    void SetSelection(CFolderDevice* device, CDocBase* document) override;
    void SetSelection(CFolder* root, CDocBase* document) override;
    void ClearSelection(bool keep) override;
    int GetSelection() const override { return m_set; }
    void SetActiveTab(int code) override;
    int GetActiveTab() const override;
    void FocusActivePage() override;
    using wxDialog::Refresh;
    // The refresh codes; 1 saves the position and closes the window.
    void Refresh(int code) override;
    IBitmapPage* GetPageButtonBitmap() override;
    IBitmapPage* GetPagePanelBitmap() override;

    // Fills the sheet from the application's selection by its kind.
    void FillFromSelection();
    // Builds the page set again from the selection (the advanced mode,
    // which decides some pages and controls, changed).
    void Reload();

    // --- What the pages use ---
    CDocBase* GetDocument() const { return m_document; }
    CDocRIV4100* GetNetworkDocument() const;
    CWidgetButton* GetButton() const { return m_button; }
    CWidgetPanel* GetPanel() const { return m_panel; }
    CFolderPage* GetPage() const { return m_page; }
    // Whether the selected item's page is open in the document's layout view
    // (the size and place rules are asked only then).
    bool IsPageOpen() const;
    CFolderDevice* GetDevice() const { return m_device; }
    CFolder* GetHome() const { return m_home; }
    // Sends a code to the owner (2 bitmap, 3 label, 4 position, 5 size, 6 colours).
    void Notify(int code);
    CPropPage* GetPage(Page which) const { return m_pages[which]; }
    void ActivatePage(CPropPage* page);
    wxNotebook* GetNotebook() const { return m_book; }
    // While the user works in another window, a page that the selection
    // brings up or fills takes no focus (it would activate the sheet);
    // FocusActivePage asks for it.
    bool KeepsFocusAway() { return !m_focusWanted && !IsActive(); }

    void SavePosition();
    void RestorePosition();

protected:
    // A move the program asks for is where the window stands (see m_place).
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    enum class ButtonLayout { None, Full, Template };
    void RemoveAllPages();
    void Insert(std::initializer_list<Page> pages);
    // The configuration's pages (general, settings, and the system page's
    // where the configuration has one and the advanced mode is on).
    void InsertSystemSet(int set);
    bool WantsSystemTab() const;
    void Caption(const char* text) { SetTitle(text); }
    void FocusShownPage();
    void OnClose(wxCloseEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // A key of the main window's menus: the menu item's command, as the main
    // window would send it, or for Alt and a menu's letter that menu opened;
    // false for a key that stays here.
    bool SendToMainMenus(const wxKeyEvent& event);
    void OnMove(wxMoveEvent& event);

    IMainFrame* m_owner;
    // Where the window stands for the user, which its next opening keeps.
    // Under a window manager the toolkit reports places from the moment the
    // window is shown, before the manager has framed and placed it: the bare
    // window at the screen's corner, or at its frame's place taken as its
    // inside's, so that a place read then lies off by the frame's borders.
    // The place the window was put at holds until the toolkit reports it
    // framed, there or moved from there (m_placed); from then on the
    // reports (the user's moves) are followed.
    wxPoint m_place;
    bool m_placed = false;
    wxNotebook* m_book = nullptr;
    std::array<CPropPage*, kNrOfPages> m_pages{};
    int m_set = SET_NOTHING;
    ButtonLayout m_buttonLayout = ButtonLayout::None;
    bool m_systemTab = false; // the system page's tab is in the set
    CDocBase* m_document = nullptr;
    CWidgetButton* m_button = nullptr;
    CWidgetPanel* m_panel = nullptr;
    CFolderPage* m_page = nullptr;
    CFolderDevice* m_device = nullptr;
    CFolder* m_home = nullptr;
    bool m_closing = false;
    bool m_focusWanted = false;
};
