/*
 * Turns the gallery's default button row into a new CWidgetButton bound to a document.
 * GetDefaultButton sees to an open gallery connection and hands it to BuildDefaultButton, which
 * reads the row, applies its fields and then adds pictures and, if asked, actions. Pictures are
 * registered with the document and the button keeps the index it gives back. A picture or action
 * that cannot be had is left out; a missing default button gives null.
 */
#include "editor/gallery/default_button.h"

#include <cmath>

#include "editor/documents/doc_base.h"
#include "editor/documents/shell_services.h"
#include "editor/gallery/button_page_logic.h"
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
        // On -1 the document has no picture to offer; this state goes without one and the next is
        // still tried.
        if (index != -1)
            button.SetBitmap(state, index, document->GetBitmapDimension(index));
    }
}

void AddActions(COdbcConnection* c, CDocBase* document, int buttonId, CWidgetButton& button) {
    for (const CRecSetGalJoinButActActions& row : gal::ReadButtonActions(c, buttonId, true)) {
        // Jumps (aliases) do not travel with a gallery button.
        if (std::unique_ptr<CAction> action = gal::ReadGalleryAction(c, row.action)) {
            // The document is set before the move, because action is null once the button owns it.
            action->SetDocument(document);
            button.AddAction(std::move(action));
        }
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
    gal::ApplyButtonRow(row, *button);
    button->SetDocument(document);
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
    // Noted before opening, so that a connection somebody else had open is not closed here.
    const bool opened = app->GetDatabaseGallery() == nullptr;
    if (opened && !app->OpenDatabaseGallery(GalleryConnectText()))
        return nullptr;
    // Closes on each way out from here on. The returned button is built before this destructor
    // runs, so the connection stays open for all of BuildDefaultButton's reads.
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
