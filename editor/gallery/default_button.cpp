#include "editor/gallery/default_button.h"

#include <cmath>

#include "editor/documents/doc_base.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/connect_texts.h"
#include "editor/gallery/factory_gallery.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/action.h"
#include "editor/model/model_codes.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"

namespace izav {

namespace gal = izav::gallery;

namespace {

void AddPictures(COdbcConnection* c, CDocBase* document, const std::filesystem::path& appFolder,
                 const CRecSetGalButtons& row, CWidgetButton& button) {
    for (int state = 0; state < 4; ++state) {
        const int id = row.GetBitmapId(state);
        if (id == -1)
            continue;
        const std::optional<CRecSetGalBitmaps> bitmap = gal::ReadBitmap(c, id);
        if (!bitmap)
            continue;
        // The database names a file of Gallery/Bitmaps, nothing else.
        if (CFactoryGallery::ImportBaseName(bitmap->BMP_FILENAME) != bitmap->BMP_FILENAME) {
            IZAV_TRACE(TRACE_FUNCTION, "Gallery picture name " + bitmap->BMP_FILENAME +
                                           " is not a plain file name; skipped");
            continue;
        }
        const int index =
            document->SetBitmap(appFolder / "Gallery" / "Bitmaps" / bitmap->BMP_FILENAME);
        if (index != -1)
            button.SetBitmap(state, index, document->GetBitmapDimension(index));
    }
}

void AddActions(COdbcConnection* c, CDocBase* document, int buttonId, CWidgetButton& button) {
    for (const CRecSetGalJoinButActActions& row : gal::ReadButtonActions(c, buttonId, true)) {
        const CRecSetGalActions& a = row.action;
        std::unique_ptr<CAction> action;
        switch (a.ACT_TYPE) {
        case ACTION_IRCODE: {
            auto ir = std::make_unique<CActionIRCode>();
            ir->SetActionType(ACTION_IRCODE);
            ir->SetIRCodeType(a.ACT_IRCODE_TYPE);
            ir->SetDuraration(static_cast<int>(std::trunc(a.ACT_DURATION)));
            ir->SetDurationType(a.ACT_DURATION_TYPE);
            ir->SetDocument(document);
            if (a.ACT_IRCODE_TYPE == IRCODE_LEARNED) {
                CCode code; // only this action's own bytes
                for (const CRecSetGalJoinCodesActCod& b : gal::ReadActionCodes(c, a.ACT_ID, true))
                    code.AddCodeElement(static_cast<std::uint8_t>(b.code.COD_CODE));
                ir->SetCode(code);
            }
            action = std::move(ir);
            break;
        }
        case ACTION_BEEP: {
            auto beep = std::make_unique<CActionBeep>();
            beep->SetActionType(ACTION_BEEP);
            beep->SetDuration(static_cast<int>(std::trunc(a.ACT_DURATION)));
            beep->SetFrequency(a.ACT_FREQUENCY);
            beep->SetVolume(static_cast<float>(a.ACT_VOLUME));
            beep->SetDocument(document);
            action = std::move(beep);
            break;
        }
        case ACTION_DELAY: {
            auto delay = std::make_unique<CActionDelay>();
            delay->SetActionType(ACTION_DELAY);
            delay->SetDelay(static_cast<float>(a.ACT_DURATION));
            delay->SetDocument(document);
            action = std::move(delay);
            break;
        }
        default: // jumps (aliases) do not travel with a gallery button
            continue;
        }
        button.AddAction(std::move(action));
    }
}

} // namespace

std::unique_ptr<CWidgetButton> BuildDefaultButton(COdbcConnection* c, CDocBase* document,
                                                  const std::filesystem::path& appFolder,
                                                  bool includeActions) {
    if (!c || !document)
        return nullptr;
    const std::optional<CRecSetGalJoinDefaultButton> found = gal::ReadDefaultButton(c);
    if (!found)
        return nullptr;
    const CRecSetGalButtons& row = found->button;
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(0);
    button->SetButtonType(BUTTON_TYPE_ORDINARY);
    button->SetDocument(document);
    const int back[4] = {row.BUT_CLR_ACT_BACK_RELEASED, row.BUT_CLR_ACT_BACK_PRESSED,
                         row.BUT_CLR_IACT_BACK_RELEASED, row.BUT_CLR_IACT_BACK_PRESSED};
    const int text[4] = {row.BUT_CLR_ACT_TEXT_RELEASED, row.BUT_CLR_ACT_TEXT_PRESSED,
                         row.BUT_CLR_IACT_TEXT_RELEASED, row.BUT_CLR_IACT_TEXT_PRESSED};
    for (int state = 0; state < 4; ++state) {
        button->SetColor(state, static_cast<COLORREF>(back[state]));
        button->SetColorText(state, static_cast<COLORREF>(text[state]));
    }
    button->SetDimension(row.BUT_WIDTH, row.BUT_HEIGHT, false);
    button->SetLabel(row.BUT_LABEL);
    button->SetFontSize(row.BUT_FONTSIZE);
    button->SetGID(row.BUT_GID);
    CFunctionID function;
    function.SetFunctionId(row.BUT_FUNCTION_ID);
    button->SetFunctionID(function);
    AddPictures(c, document, appFolder, row, *button);
    if (includeActions)
        AddActions(c, document, found->GEN_DEFAULT_BUTTON_ID, *button);
    return button;
}

std::unique_ptr<CWidgetButton> GetDefaultButton(IApplication* app, CDocBase* document,
                                                const std::filesystem::path& appFolder,
                                                bool includeActions) {
    if (!app || !document)
        return nullptr;
    const bool opened = app->GetDatabaseGallery() == nullptr;
    if (opened && !app->OpenDatabaseGallery(GalleryConnectText()))
        return nullptr;
    struct CloseAgain {
        IApplication* app;
        bool opened;
        ~CloseAgain() {
            if (opened)
                app->CloseDatabaseGallery();
        }
    } closeAgain{app, opened};
    return BuildDefaultButton(Odbc(app->GetDatabaseGallery()), document, appFolder, includeActions);
}

} // namespace izav
