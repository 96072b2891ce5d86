// What the documents and the history use of the modeless Properties sheet:
// activating one of its pages and asking pages to load their controls again
// from the model. The GUI implements it on its sheet; tests with a recorder.
#pragma once

class CDocBase;
class CFolderDevice;
class CFolder;
class CFolderHome;
class CFolderPage;
class CWidgetButton;
class CWidgetPanel;

// Position codes of SetActiveTab.
enum PropertiesTab : int {
    TAB_LABEL = 0,
    TAB_BITMAP = 1, // the bitmap page of the selected button or panel
    TAB_BUTTON_ACTIONS = 2,
    TAB_HARDKEYS = 3,
    TAB_SYSTEM = 4, // the system page's page (advanced mode, a configuration with one)
    TAB_COLOR = 5,  // the colour page of the selected button or panel
    TAB_DEVICE_SETTINGS = 6,
    TAB_GENERAL = 7,
    TAB_BUTTON_DIMENSION = 8,
    TAB_RF = 9,
};

// Codes of the sheet's refresh message (TRX_WDM_ModelessProperties towards the sheet).
enum PropertiesRefreshCode : int {
    REFRESH_BITMAP_PAGES = 2,
    REFRESH_LABEL_PAGE = 3,
    REFRESH_POSITION = 4, // the selected item moved
    REFRESH_DIMENSION_PAGES = 5,
    REFRESH_COLOR_PAGES = 6,
    REFRESH_GENERAL_PAGE = 7,
    REFRESH_SETTINGS_PAGE = 8,
    REFRESH_DEVICE_SETTINGS_PAGE = 9,
    REFRESH_RF_PAGE = 10,
    REFRESH_BUTTON_ACTIONS_PAGE = 12,
    REFRESH_SYSTEM_PAGE = 14,
};

// The button or panel bitmap page (CPropPgeButtonBitmap / CPropPgePanelBitmap).
class IBitmapPage {
public:
    virtual ~IBitmapPage() = default;
    // Loads the transparency choice of the selected item into the page's controls.
    virtual void UpdateTransparency(int mode) = 0;
};

// The modeless Properties sheet (CPropShtProperties).
class IPropertiesSheet {
public:
    virtual ~IPropertiesSheet() = default;

    // Shows the pages of the selected thing, filled from it, with the
    // caption that names it. A null button or panel (or its page) clears the
    // sheet as ClearSelection(false) does; a null folder changes nothing.
    virtual void SetSelection(CWidgetButton* button, CFolderPage* page, CDocBase* document) = 0;
    virtual void SetSelection(CWidgetPanel* panel, CFolderPage* page, CDocBase* document) = 0;
    // By folder type: page, home page or system properties; other types
    // change nothing.
    virtual void SetSelection(CFolderPage* page, CDocBase* document) = 0;
    virtual void SetSelection(CFolderDevice* device, CDocBase* document) = 0;
    // The configuration's root folder (a CFolderHome, or an imported
    // configuration's system module at the root).
    virtual void SetSelection(CFolder* root, CDocBase* document) = 0;
    // Removes every page; with false the no-properties page follows.
    virtual void ClearSelection(bool leaveEmpty) = 0;
    // The page set shown (PropertiesPageSet: 0 nothing, 2 button, 3 panel, ...).
    virtual int GetSelection() const = 0;
    // A code the sheet cannot serve at the moment changes nothing.
    virtual void SetActiveTab(int positionCode) = 0;
    // The position code of the page shown, as SetActiveTab takes it; -1 for
    // a page no code names.
    virtual int GetActiveTab() const = 0;
    // The page shown becomes the active window and takes the keyboard focus.
    virtual void FocusActivePage() {}
    virtual void Refresh(int refreshCode) = 0;
    virtual IBitmapPage* GetPageButtonBitmap() = 0;
    virtual IBitmapPage* GetPagePanelBitmap() = 0;
};

// The owner of a wait job (the learn-IR dialog, CDlgLearnIRCode): the worker
// signals it instead of a progress dialog when it is done, from the worker
// thread; the owner then deletes the worker on its own thread.
class IWaitOwner {
public:
    virtual ~IWaitOwner() = default;
    virtual void SignalDone() = 0;
};
