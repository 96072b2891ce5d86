// The window of one open configuration: an MDI child of the main window
// split into the device/page tree on the left and the layout view on the
// right. While configuration windows exist the main toolbar carries the
// document toolbar (137); the last one to go puts toolbar 128 back. The
// frame asks the document whether it may close (once), records which kind
// of document was closed last, and toggles the main window's toolboxes.
// Commands that reach the frame, from a menu, a tool or a key, pass the
// layout view's gate first: a command its rules disable is not carried out.
#pragma once

#include <functional>

#include <wx/docmdi.h>
#include <wx/splitter.h>

#include "editor/views/layout/scroll_view_riv4100.h"

class CLayoutCanvas;
class CTreeViewRIV4100;
class CDocRIV4100;

inline constexpr int kToolbarNoDocument = 128;
inline constexpr int kToolbarDocument = 137;
inline constexpr int kObjectToolbox = 341;
inline constexpr int kLayoutToolbox = 342;
inline constexpr int kTreePaneWidth = 200;

class CFrameBase : public wxDocMDIChildFrame {
public:
    CFrameBase();
    ~CFrameBase() override;

    // Creates the window; false when it or one of its views cannot be made.
    bool Create(wxDocument* document, CScrollViewBase* view, wxMDIParentFrame* parent,
                const wxString& title);

    // The menu bar every configuration window shows while it is active
    // (menu 137, the shell's); none while no maker is set.
    using MenuBarMaker = std::function<wxMenuBar*()>;
    static void SetMenuBarMaker(MenuBarMaker maker);

    // Loads a toolbar resource into the main toolbar; the two messages when
    // the main window or the resource is missing. False when not loaded.
    bool LoadToolbar(int toolbarId);

    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    CTreeViewRIV4100* GetTreeView() const { return m_tree; }
    CLayoutCanvas* GetCanvas() const { return m_canvas; }
    CScrollViewBase* GetLayoutView() const { return m_layout; }
    CDocRIV4100* GetDocument() const;

    // The close request (close box, window menu, Close): see the source.
    void OnClose(wxCloseEvent& event);

    // The number of configuration windows now.
    static int GetNrOfFrames() { return s_frames; }

    // The splitter with the tree (at `treeWidth`) and the layout canvas;
    // false (and no splitter) when a view cannot be made.
    virtual bool OnCreateClient(int treeWidth);

protected:
    // The command gate, ahead of the view and the document.
    bool TryBefore(wxEvent& event) override;

    wxSplitterWindow* m_splitter = nullptr;
    CTreeViewRIV4100* m_tree = nullptr;
    CLayoutCanvas* m_canvas = nullptr;
    CScrollViewBase* m_layout = nullptr;
    bool m_sashPlaced = false;
    bool m_initialised = false;

private:
    void OnFirstSize(wxSizeEvent& event);
    static int s_frames;
};

class CFrameRIV4100 : public CFrameBase {
public:
    CFrameRIV4100();

    // The views' first filling, once the document holds its model.
    void InitialUpdate();

    void OnViewToolbox();
    void OnViewLayouttoolbox();

    bool OnCreateClient(int treeWidth) override;

    // Gaining the focus: the document toolbar.
    void OnSetFocus();

private:
    void OnToolboxCommand(wxCommandEvent& event);
    void OnUpdateToolbox(wxUpdateUIEvent& event);
    void ToggleToolbox(int toolboxId);
};

// The view class of the "Vevarud" document template: the layout view that
// makes its configuration window when wx creates it for a document.
class CVevarudView : public CScrollViewRIV4100 {
public:
    CVevarudView() = default;
    bool OnCreate(wxDocument* document, long flags) override;
    // The window that becomes active puts the document toolbar back.
    void OnActivateView(bool activate, wxView* activated, wxView* deactivated) override;

private:
    void ShowOwnSelection();
    wxDECLARE_DYNAMIC_CLASS(CVevarudView);
};
