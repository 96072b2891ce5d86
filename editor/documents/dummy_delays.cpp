// The two steps that make a configuration ready to be written: the watch
// device's buttons and the delays of the keys without actions. What they add
// is recorded like any edit, so that Undo past a save takes it back with the
// rest and never leaves a delay beside an action that Undo put back.
#include "editor/documents/commit.h"
#include "editor/documents/doc_riv4100.h"
#include "editor/model/action.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/model_codes.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"

namespace {

std::unique_ptr<CAction> DummyDelay() {
    auto delay = std::make_unique<CActionDelay>();
    delay->SetActionType(ACTION_DELAY);
    delay->SetDelay(0.1f);
    return delay;
}

} // namespace

void CDocRIV4100::AddDummyDelayAction() {
    IZAV_TRACE_FN("CDocRIV4100::AddDummyDelayAction");
    CHistoryGroup group(*this);
    AddDummyDelays();
}

void CDocRIV4100::AddDummyDelays() {
    // An entry per button keeps its empty list; one entry keeps the home
    // device's keys as they were.
    CCommit commit(*this);
    for (int f = 0; f < GetNrOfFolders(); ++f) {
        CFolder* top = GetFolder(f);
        if (!top)
            continue;
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            if (!page)
                continue;
            for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w));
                if (!button || button->GetWidgetType() != WIDGET_BUTTON ||
                    button->GetNrOfActions() != 0)
                    continue;
                CUndoRedoElement& entry = commit.Modify(UNDO_BUTTON_ACTIONS);
                entry.SetWidgetButton(button);
                entry.SetFolderPage(page);
                entry.SetFunctionID(button->GetFunctionID());
                entry.SetGID(button->GetGID());
                button->AddAction(DummyDelay());
            }
        }
    }
    // Only the home device's keys, and only when the document has one there.
    auto* home = dynamic_cast<CFolderDevice*>(GetFolder(1));
    if (home && home->GetFolderType() == FOLDER_HOME_DEVICE) {
        bool bare = false;
        for (int k = 0; k < home->GetNrOfHardkeys(); ++k)
            if (CHardkey* key = home->GetHardkey(k); key && key->GetNrOfActions() == 0)
                bare = true;
        if (bare) {
            CUndoRedoElement& entry = commit.Modify(UNDO_DEVICE_ACTIONS);
            entry.SetFolderDevice(home);
            entry.SetDeviceActions(*home);
            for (int k = 0; k < home->GetNrOfHardkeys(); ++k)
                if (CHardkey* key = home->GetHardkey(k); key && key->GetNrOfActions() == 0)
                    key->AddAction(DummyDelay());
        }
    }
    // Every write adds them, so a configuration with them writes the file
    // that the one without them writes: it counts as saved when that did.
    if (commit.HasEntries())
        commit.KeepSavedPoint().Push();
}

void CDocRIV4100::PrepareForWrite() {
    IZAV_TRACE_FN("CDocRIV4100::PrepareForWrite");
    // What the write needs is one edit: one Undo takes it all back.
    CHistoryGroup group(*this);
    CheckWatchDeviceButtons();
    AddDummyDelays();
}
