// The application's one selection: what the user has selected in the page
// layout view or the configuration tree, the document it belongs to, and
// seven controllers that hold the selected model objects and, for layout
// selections, their drawn items. Whoever selects fills the controllers first
// and then sets the kind; every kind change is passed on to an open
// Properties sheet.
//
// Controllers hold plain references and own nothing. They never outlive
// what they name: a drawn item or page view that is deleted, and a document
// that goes, clear every controller reference into them. UI thread only.
#pragma once

#include "editor/documents/view_services.h"

class CDocBase;
class CFolderDevice;
class CFolder;
class CFolderHome;
class CFolderPage;
class CViewButton;
class CViewFrame;
class CViewPage;
class CViewPanel;
class CViewStatusField;
class CViewWidget;
class CWidgetButton;
class CWidgetFrame;
class CWidgetPanel;
class CWidgetStatusField;
class IModelOwner;

// The common part of the controllers: the document of the held model
// object, kept when it is set, so that a closing document is recognised
// without touching objects that may already be gone.
class CCtrlBase {
public:
    virtual ~CCtrlBase() = default;
    const IModelOwner* GetOwner() const { return m_owner; }

protected:
    const IModelOwner* m_owner = nullptr;
};

class CCtrlButton : public CCtrlBase {
public:
    ~CCtrlButton() override;
    void SetWidgetButton(CWidgetButton* button);
    CWidgetButton* GetWidgetButton() const { return m_widget; }
    void SetViewButton(CViewButton* view) { m_view = view; }
    CViewButton* GetViewButton() const { return m_view; }
    // Edits the label in the label dialog; true when a label was stored.
    bool Label();

private:
    CWidgetButton* m_widget = nullptr;
    CViewButton* m_view = nullptr;
};

class CCtrlPanel : public CCtrlBase {
public:
    ~CCtrlPanel() override;
    void SetWidgetPanel(CWidgetPanel* panel);
    CWidgetPanel* GetWidgetPanel() const { return m_widget; }
    void SetViewPanel(CViewPanel* view) { m_view = view; }
    CViewPanel* GetViewPanel() const { return m_view; }
    bool Label();

private:
    CWidgetPanel* m_widget = nullptr;
    CViewPanel* m_view = nullptr;
};

class CCtrlStatusField : public CCtrlBase {
public:
    ~CCtrlStatusField() override;
    void SetWidgetStatusField(CWidgetStatusField* field);
    CWidgetStatusField* GetWidgetStatusField() const { return m_widget; }
    void SetViewStatusField(CViewStatusField* view) { m_view = view; }
    CViewStatusField* GetViewStatusField() const { return m_view; }

private:
    CWidgetStatusField* m_widget = nullptr;
    CViewStatusField* m_view = nullptr;
};

class CCtrlFrame : public CCtrlBase {
public:
    ~CCtrlFrame() override;
    void SetWidgetFrame(CWidgetFrame* frame);
    CWidgetFrame* GetWidgetFrame() const { return m_widget; }
    void SetViewFrame(CViewFrame* view) { m_view = view; }
    CViewFrame* GetViewFrame() const { return m_view; }

private:
    CWidgetFrame* m_widget = nullptr;
    CViewFrame* m_view = nullptr;
};

class CCtrlPage : public CCtrlBase {
public:
    ~CCtrlPage() override;
    void SetFolderPage(CFolderPage* page);
    CFolderPage* GetFolderPage() const { return m_folder; }
    void SetViewPage(CViewPage* view) { m_view = view; }
    CViewPage* GetViewPage() const { return m_view; }

private:
    CFolderPage* m_folder = nullptr;
    CViewPage* m_view = nullptr;
};

class CCtrlDevice : public CCtrlBase {
public:
    ~CCtrlDevice() override;
    void SetFolderDevice(CFolderDevice* device);
    CFolderDevice* GetFolderDevice() const { return m_folder; }

private:
    CFolderDevice* m_folder = nullptr;
};

class CCtrlHome : public CCtrlBase {
public:
    ~CCtrlHome() override;
    // The configuration's root folder: a CFolderHome, or the system module
    // that stands at the root of a configuration imported from a ZEV file.
    void SetFolderHome(CFolder* home);
    CFolder* GetFolderHome() const { return m_folder; }

private:
    CFolder* m_folder = nullptr;
};

class CCeSelection : public ISelection {
public:
    CCeSelection() = default;
    ~CCeSelection() override = default;
    CCeSelection(const CCeSelection&) = delete; // the one selection of the application
    CCeSelection& operator=(const CCeSelection&) = delete;

    // --- ISelection ---
    int GetSelection() const override { return m_kind; }
    // Stores kind and document and sets the open Properties sheet up for the
    // kind. Kind 0 with no document also empties every controller.
    void SetSelection(int kind, CDocBase* document) override;
    CDocBase* GetDocument() const override { return m_document; }
    // Kind 0, no document, every controller empty; an open sheet shows its
    // no-properties page.
    void UnSelectAll() override;
    CWidgetButton* GetWidgetButton() const override { return m_button.GetWidgetButton(); }
    CWidgetPanel* GetWidgetPanel() const override { return m_panel.GetWidgetPanel(); }
    CWidgetStatusField* GetWidgetStatusField() const override {
        return m_statusField.GetWidgetStatusField();
    }
    CWidgetFrame* GetWidgetFrame() const override { return m_frame.GetWidgetFrame(); }
    CFolderPage* GetFolderPage() const override { return m_page.GetFolderPage(); }
    CFolderDevice* GetFolderDevice() const override { return m_device.GetFolderDevice(); }
    CFolder* GetFolderHome() const override { return m_home.GetFolderHome(); }
    bool HasViewPage() const override { return m_page.GetViewPage() != nullptr; }
    bool LabelButton() override { return m_button.Label(); }
    bool LabelPanel() override { return m_panel.Label(); }
    void ForgetFrame() override;

    // --- The controllers ---
    CCtrlPanel& GetCtrlPanel() { return m_panel; }
    CCtrlButton& GetCtrlButton() { return m_button; }
    CCtrlStatusField& GetCtrlStatusField() { return m_statusField; }
    CCtrlPage& GetCtrlPage() { return m_page; }
    const CCtrlPage& GetCtrlPage() const { return m_page; }
    CCtrlDevice& GetCtrlDevice() { return m_device; }
    CCtrlHome& GetCtrlHome() { return m_home; }
    CCtrlFrame& GetCtrlFrame() { return m_frame; }

    // --- Keeping the references alive ---
    // A drawn item is being deleted.
    void ForgetViewItem(const CViewWidget* item);
    // A page view is being deleted (its items go with it).
    void OnPageViewClosing(const CViewPage* view);
    // A document is going: every controller holding one of its objects is
    // emptied, and the selection itself when it is the selection's document.
    void OnDocumentDestroyed(const CDocBase* document) override;
    // A page view rebuilt its drawn items: the controllers of the model
    // objects it shows take the new drawn items.
    void ReattachViews(CViewPage& view);

private:
    void ClearControllers();
    void TellSheet();

    int m_kind = SEL_NONE;
    CDocBase* m_document = nullptr;
    CCtrlPanel m_panel;
    CCtrlButton m_button;
    CCtrlStatusField m_statusField;
    CCtrlPage m_page;
    CCtrlDevice m_device;
    CCtrlHome m_home;
    CCtrlFrame m_frame;
};
