#include "editor/documents/doc_riv4100.h"
#include "editor/model/action.h"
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
                if (button && button->GetWidgetType() == WIDGET_BUTTON &&
                    button->GetNrOfActions() == 0)
                    button->AddAction(DummyDelay());
            }
        }
    }
    // Only the home device's keys, and only when the document has one there.
    if (CFolder* home = GetFolder(1); home && home->GetFolderType() == FOLDER_HOME_DEVICE)
        for (int k = 0; k < home->GetNrOfHardkeys(); ++k)
            if (CHardkey* key = home->GetHardkey(k); key && key->GetNrOfActions() == 0)
                key->AddAction(DummyDelay());
}
