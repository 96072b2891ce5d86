/*
 * Moves a loaded tree from the adapter to the real document, giving each top folder a deep owner
 * change and then a recursive walk for its pages' widget frames.
 */
#include "editor/documents/doc_config_adapter.h"

#include "editor/model/folder_page.h"
#include "editor/model/widget_frame.h"

namespace {

// The frames of the pages below `folder` (SetDocumentDeep covers the rest).
void GiveFramesTo(CFolder* folder, IModelOwner* owner) {
    // A folder that is no page has no frames here, but its subfolders are still searched.
    if (auto* page = dynamic_cast<CFolderPage*>(folder))
        for (int i = 0; i < page->GetNrOfWidgetFrames(); ++i)
            if (CWidgetFrame* frame = page->GetWidgetFrame(i))
                frame->SetDocument(owner);
    for (int i = 0; i < folder->GetNrOfFolders(); ++i)
        if (CFolder* sub = folder->GetFolder(i))
            GiveFramesTo(sub, owner);
}

} // namespace

// Also runs when LoadArchitecture throws, so a partly read tree is handed over before LoadWith's
// handlers report.
CDocConfigAdapter::~CDocConfigAdapter() {
    CFolderSet* folders = m_document.GetTopFolders();
    for (int i = 0; i < folders->GetNrOfFolders(); ++i)
        if (CFolder* folder = folders->GetFolder(i)) {
            folder->SetDocumentDeep(&m_document);
            GiveFramesTo(folder, &m_document);
        }
}
