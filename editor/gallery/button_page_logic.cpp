/*
 * Turns gallery database rows into model buttons and model buttons back into rows. Reading goes
 * from rows to faces, where picture ids become file paths, and from a face to a full button with
 * its pictures loaded and its actions read. Storing runs the other way inside one transaction, and
 * picture files written on the way are removed again if it fails. States 0 to 3 have the same
 * meaning throughout: active released, active pressed, inactive released, inactive pressed. The
 * connection pointer is shared by the methods and may be null, in which case database work is
 * skipped.
 */
#include "editor/gallery/button_page_logic.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <system_error>
#include <unordered_map>

#include "editor/gallery/factory_gallery.h"
#include "editor/gallery/gallery_database.h"
#include "editor/gallery/odbc_connection.h"
#include "editor/model/action.h"
#include "editor/model/bitmap_set.h"
#include "editor/model/model_codes.h"
#include "editor/model/model_owner.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace fs = std::filesystem;

namespace izav::gallery {

namespace {

// The format must hold exactly one conversion for a double. Text beyond 63 characters is cut off,
// since snprintf never writes past the buffer.
std::string Format(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

// A stored picture name is a plain file name of the bitmap folder.
bool PlainName(const std::string& name) {
    // Names are joined to the bitmap folder with the path operator /, which drops the folder when
    // the right side is absolute. An empty name would yield the folder itself, so it is refused as
    // well.
    return !name.empty() && CFactoryGallery::ImportBaseName(name) == name;
}

} // namespace

// Sets the look only; Button adds the pictures and actions afterwards.
void ApplyButtonRow(const CRecSetGalButtons& row, CWidgetButton& button) {
    button.SetWidgetType(0);
    button.SetButtonType(BUTTON_TYPE_ORDINARY);
    button.SetDimension(row.BUT_WIDTH, row.BUT_HEIGHT, false);
    button.SetFontSize(row.BUT_FONTSIZE);
    button.SetGID(row.BUT_GID);
    button.SetFunctionID(CFunctionID(row.BUT_FUNCTION_ID));
    button.SetLabel(row.BUT_LABEL);
    // The array position is the state number, so the order here must match the one DragButton uses
    // when it writes the colours back.
    const int back[4] = {row.BUT_CLR_ACT_BACK_RELEASED, row.BUT_CLR_ACT_BACK_PRESSED,
                         row.BUT_CLR_IACT_BACK_RELEASED, row.BUT_CLR_IACT_BACK_PRESSED};
    const int text[4] = {row.BUT_CLR_ACT_TEXT_RELEASED, row.BUT_CLR_ACT_TEXT_PRESSED,
                         row.BUT_CLR_IACT_TEXT_RELEASED, row.BUT_CLR_IACT_TEXT_PRESSED};
    for (int state = 0; state < 4; ++state) {
        button.SetColor(state, static_cast<COLORREF>(back[state]));
        button.SetColorText(state, static_cast<COLORREF>(text[state]));
    }
}

// The action type decides which columns are read. The caller owns the result and has to expect
// null, which Button skips.
std::unique_ptr<CAction> ReadGalleryAction(COdbcConnection* c, const CRecSetGalActions& a) {
    switch (a.ACT_TYPE) {
    case ACTION_BEEP: {
        auto beep = std::make_unique<CActionBeep>();
        beep->SetActionType(ACTION_BEEP);
        // The column holds a double but the beep takes whole units, so the fraction is dropped:
        // 2.9 becomes 2. A delay keeps its fraction.
        beep->SetDuration(static_cast<int>(std::trunc(a.ACT_DURATION)));
        beep->SetFrequency(a.ACT_FREQUENCY);
        beep->SetVolume(static_cast<float>(a.ACT_VOLUME));
        return beep;
    }
    case ACTION_DELAY: {
        auto delay = std::make_unique<CActionDelay>();
        delay->SetActionType(ACTION_DELAY);
        delay->SetDelay(static_cast<float>(a.ACT_DURATION));
        return delay;
    }
    case ACTION_IRCODE: {
        auto ir = std::make_unique<CActionIRCode>();
        ir->SetActionType(ACTION_IRCODE);
        ir->SetDuraration(static_cast<int>(std::trunc(a.ACT_DURATION)));
        ir->SetDurationType(a.ACT_DURATION_TYPE);
        ir->SetIRCodeType(a.ACT_IRCODE_TYPE);
        // The bytes of every code type come back, not only a learned code's.
        CCode code;
        // Each code row holds one byte of the code, and the bytes are appended in the order the
        // query returns them. The cast keeps the low eight bits.
        for (const CRecSetGalJoinCodesActCod& b : ReadActionCodes(c, a.ACT_ID, true))
            code.AddCodeElement(static_cast<std::uint8_t>(b.code.COD_CODE));
        ir->SetCode(code);
        return ir;
    }
    default:
        return nullptr;
    }
}

// Each line carries the action's index in the button, not its position in the list, because some
// actions get no line. With an alias at 0 and a beep at 1, the only line has index 1.
std::vector<ActionListItem> ActionListItems(const CWidgetButton& button) {
    std::vector<ActionListItem> out;
    for (int i = 0; i < button.GetNrOfActions(); ++i) {
        const CAction* action = button.GetAction(i);
        if (!action)
            continue;
        switch (action->GetActionType()) {
        case ACTION_BEEP:
            // The duration is counted in tenths of a second here: 15 gives "Beep: 1.5 sec". The
            // delay below is already in seconds and is not scaled.
            out.push_back({Format("Beep: %2.1f sec",
                                  static_cast<const CActionBeep*>(action)->GetDuration() * 0.1),
                           0, i});
            break;
        case ACTION_DELAY:
            out.push_back(
                {Format("Delay %1.1f sec", static_cast<const CActionDelay*>(action)->GetDelay()), 1,
                 i});
            break;
        case ACTION_IRCODE: {
            const int type = static_cast<const CActionIRCode*>(action)->GetIRCodeType();
            if (type == IRCODE_NORMAL || type == IRCODE_SPECIFIC)
                out.push_back({"IR Code", 2, i});
            else if (type == IRCODE_LEARNED)
                out.push_back({"Learned IR Code", 2, i});
            break;
        }
        default:
            break;
        }
    }
    return out;
}

std::optional<PreviewLayout> LayoutPreview(int areaX, int areaY, int areaWidth, int areaHeight,
                                           int width, int height, int fontSize) {
    // Both area sizes are divisors below, so zero must be turned away first.
    if (areaWidth <= 0 || areaHeight <= 0 || width <= 0 || height <= 0)
        return std::nullopt;
    PreviewLayout out;
    // The larger of the two ratios wins so that both sides fit, and the 1.0 keeps a small button
    // from growing. A 200 by 50 button in a 100 by 50 area at (10, 20) gets scale 2, size 100 by
    // 25 and position (10, 32); font size 12 becomes 60 tenths.
    out.scale = std::max(
        {1.0, static_cast<double>(width) / areaWidth, static_cast<double>(height) / areaHeight});
    out.width = static_cast<int>(width / out.scale);
    out.height = static_cast<int>(height / out.scale);
    out.x = areaX + (areaWidth - out.width) / 2;
    out.y = areaY + (areaHeight - out.height) / 2;
    out.fontTenths = static_cast<int>(fontSize * 10 / out.scale);
    return out;
}

// The folder is copied into m_folder before the parameter is moved into m_categories. Members are
// initialised in the order the class declares them, so m_folder has to stay declared ahead of
// m_categories.
CButtonPageLogic::CButtonPageLogic(COdbcConnection* connection, fs::path bitmapFolder)
    : m_c(connection), m_folder(bitmapFolder),
      m_categories(connection, std::move(bitmapFolder), kButtonGroup) {}

// Builds every face into a whole button, which loads its pictures and queries its actions one
// button at a time. Faces or Entries cost far less when only a list is needed.
std::vector<GalleryButton> CButtonPageLogic::Buttons(std::optional<int> category,
                                                     CBitmapSet& pictures) const {
    std::vector<GalleryButton> out;
    for (const GalleryButtonFace& face : Faces(category))
        out.push_back({face.id, Button(face, pictures)});
    return out;
}

namespace {

// The faces of `rows`, their pictures' files from `bitmaps`.
template <class Rows>
std::vector<GalleryButtonFace> MakeFaces(const Rows& rows,
                                         const std::vector<CRecSetGalBitmaps>& bitmaps,
                                         const fs::path& folder, auto rowOf) {
    // Maps a picture id to its full path, so that each state below is a look-up and not another
    // query. If an id occurs twice, the first row is kept.
    std::unordered_map<int, std::string> files;
    for (const CRecSetGalBitmaps& bitmap : bitmaps)
        if (PlainName(bitmap.BMP_FILENAME))
            files.emplace(bitmap.BMP_ID, (folder / bitmap.BMP_FILENAME).string());
    std::vector<GalleryButtonFace> out;
    out.reserve(rows.size());
    for (const auto& r : rows) {
        GalleryButtonFace face;
        // Callers pass either joined rows or plain button rows; rowOf picks the button part out of
        // each.
        face.row = rowOf(r);
        face.id = face.row.BUT_ID;
        for (int state = 0; state < 4; ++state) {
            const int id = face.row.GetBitmapId(state);
            // A negative id means the state has no picture. An id without a usable file name is
            // treated the same way, and the path stays empty.
            if (const auto file = id < 0 ? files.end() : files.find(id); file != files.end())
                face.pictures[static_cast<std::size_t>(state)] = file->second;
        }
        out.push_back(std::move(face));
    }
    return out;
}

} // namespace

std::vector<GalleryButtonFace> CButtonPageLogic::Faces(std::optional<int> category) const {
    if (!m_c)
        return {};
    // The pictures' files first, all in one query.
    const std::vector<CRecSetGalBitmaps> bitmaps = ReadButtonBitmaps(m_c, category);
    return MakeFaces(ReadButtons(m_c, category), bitmaps, m_folder,
                     [](const CRecSetGalJoinButtonsCatBut& joined) { return joined.button; });
}

// Reads ids only; the null face marks an entry whose row is still to be fetched, for which FacesOf
// can be used.
std::vector<GalleryButtonEntry> CButtonPageLogic::Entries(std::optional<int> category) const {
    std::vector<GalleryButtonEntry> out;
    if (!m_c)
        return out;
    for (const int id : ReadButtonIds(m_c, category))
        out.push_back({id, nullptr});
    return out;
}

std::vector<GalleryButtonFace> CButtonPageLogic::FacesOf(const std::vector<int>& ids) const {
    if (!m_c || ids.empty())
        return {};
    const std::vector<CRecSetGalBitmaps> bitmaps = ReadButtonBitmapsOf(m_c, ids);
    return MakeFaces(ReadButtonsOf(m_c, ids), bitmaps, m_folder,
                     [](const CRecSetGalButtons& row) { return row; });
}

// Works from a face that has already been read, so only the actions need the database. Without a
// connection the button still gets its look and pictures.
std::unique_ptr<CWidgetButton> CButtonPageLogic::Button(const GalleryButtonFace& face,
                                                        CBitmapSet& pictures) const {
    auto button = std::make_unique<CWidgetButton>();
    ApplyButtonRow(face.row, *button);
    // The button keeps a pointer to the store, and its picture indexes mean nothing without it.
    // The store must therefore outlive the button.
    button->SetBitmapStore(&pictures);
    for (int state = 0; state < 4; ++state) {
        const std::string& file = face.pictures[static_cast<std::size_t>(state)];
        if (file.empty())
            continue;
        // A negative index means the file could not be added; the state is then left without a
        // picture and the rest of the button is still built.
        const int index = pictures.AddBitmap(fs::path(file));
        if (index < 0)
            continue;
        const BitmapDimension size = pictures.GetDimension(index);
        // CDimension is given the height first, whereas SetDimension in ApplyButtonRow is given
        // the width first.
        button->SetBitmap(state, index, CDimension(size.GetHeight(), size.GetWidth()));
    }
    if (m_c)
        for (const CRecSetGalJoinButActActions& a : ReadButtonActions(m_c, face.id, true))
            if (auto action = ReadGalleryAction(m_c, a.action))
                button->AddAction(std::move(action));
    return button;
}

bool CButtonPageLogic::DeleteCategory(int category) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::DeleteCategory");
    // The question comes before the connection check, so the user is asked even when there is no
    // connection.
    if (Notifier().MessageBox(IDS_DELETE_CATEGORY, MsgButtons::YesNo, MsgIcon::Question) !=
            MsgAnswer::Yes ||
        !m_c)
        return false;
    // The buttons first: the category's links name them.
    const auto buttons = ReadButtons(m_c, category);
    if (!DeleteCategoryRow(m_c, category))
        return false;
    for (const auto& joined : buttons)
        DeleteButton(joined.button.BUT_ID);
    return true;
}

// Answers whether the button's row was found, provided the transaction succeeded. Its actions and
// links are removed even when the row is already gone.
bool CButtonPageLogic::DeleteButton(int button) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::DeleteButton");
    if (!m_c)
        return false;
    // The row is the only place that names the button's pictures, so it is read before anything is
    // deleted.
    const auto row = ReadButton(m_c, button);
    if (row) {
        for (int state = 0; state < 4; ++state)
            if (row->GetBitmapId(state) != -1)
                m_categories.DeleteBitmap(row->GetBitmapId(state));
    }
    if (!m_c->Begin())
        return false;
    // A missing row does not count as a failure, so the clean-up below still runs.
    bool ok = !row || DeleteButtonRow(m_c, button);
    for (const auto& a : ReadButtonActions(m_c, button, false)) {
        // Codes go before the ACT_COD links, because those links tell which codes belong to the
        // action. Once a step fails, the remaining ones are skipped and everything since Begin is
        // rolled back.
        ok = ok && DeleteCodesOfAction(m_c, a.action.ACT_ID) &&
             DeleteActCodOfAction(m_c, a.action.ACT_ID) && DeleteAction(m_c, a.action.ACT_ID);
    }
    // The button's links to its actions go last, since the actions in the loop above are looked up
    // by button.
    ok = ok && DeleteButActOfButton(m_c, button) && m_c->Commit();
    if (!ok) {
        m_c->Rollback();
        return false;
    }
    return row.has_value();
}

// Copies one state's picture into the gallery folder and adds its BITMAPS row, answering the new
// id. Nothing is answered when the state has no picture or a step fails.
std::optional<int> CButtonPageLogic::StorePicture(const CWidgetButton& button, int state,
                                                  const CBitmapSet* pictures,
                                                  std::vector<fs::path>& written) {
    const int index = button.GetBitmap(state);
    if (index < 0)
        return std::nullopt;
    // The index belongs to one particular store: the button's own if it has one, else its
    // document's, else the one the caller passed.
    const CBitmapSet* store = button.GetBitmapStore();
    if (!store && button.GetDocument())
        store = button.GetDocument()->GetBitmapSet();
    if (!store)
        store = pictures;
    CCeBitmap* bitmap = store ? store->GetBitmap(index) : nullptr;
    if (!bitmap)
        return std::nullopt;
    const int id = GetNewBitmapId(m_c);
    if (id < 0)
        return std::nullopt;
    std::string extension = bitmap->GetExtension();
    if (extension.empty())
        extension = "bmp"; // a picture of no known kind is written as a BMP file
    char name[40];
    // The unique id makes the file name unique too: id 12 with extension "png" gives "bmp12.png".
    std::snprintf(name, sizeof(name), "bmp%d.%s", id, extension.c_str());
    const fs::path file = m_folder / name;
    if (!bitmap->SaveBitmapToFile(file)) {
        IZAV_TRACE(TRACE_FUNCTION, "Gallery picture " + file.string() + " could not be saved");
        return std::nullopt;
    }
    // Noted before the row is inserted, so that DragButton can remove the file on a rollback even
    // if the insert fails.
    written.push_back(file);
    if (!InsertBitmap(m_c, {id, name}))
        return std::nullopt;
    return id;
}

bool CButtonPageLogic::DragButton(int category, const CWidgetButton* button,
                                  const CBitmapSet* pictures, int galleryId) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::DragButton");
    if (!m_c)
        return false;
    // Re-filing keeps the button's id and changes no picture or action. All links are read because
    // the button may be in any category.
    if (galleryId != -1) {
        const auto links = ReadButtons(m_c, std::nullopt);
        const bool linked = std::any_of(links.begin(), links.end(), [&](const auto& l) {
            return l.catBut.CBU_BUT_ID == galleryId;
        });
        return linked && MoveButton(m_c, galleryId, category);
    }
    if (!button || !m_c->Begin())
        return false;
    std::vector<fs::path> written;
    bool ok = true;
    const int id = GetNewButtonId(m_c);
    const int link = GetNewCatButId(m_c);
    // Negative ids signal that no new id could be had, and nothing is inserted then.
    ok = id >= 0 && link >= 0;
    if (ok) {
        CRecSetGalCatBut catBut;
        catBut.CBU_ID = link;
        catBut.CBU_BUT_ID = id;
        catBut.CBU_CAT_ID = category;
        catBut.CBU_ORDERNR = 0;
        ok = InsertCatBut(m_c, catBut);
    }
    CRecSetGalButtons row;
    if (ok) {
        row.BUT_ID = id;
        row.BUT_LABEL = button->GetLabel();
        row.BUT_FONTSIZE = button->GetFontSize();
        // A picture that cannot be stored becomes -1, meaning none, and does not stop the button
        // from being stored.
        row.SetBitmapId(0, StorePicture(*button, 0, pictures, written).value_or(-1));
        row.SetBitmapId(1, StorePicture(*button, 1, pictures, written).value_or(-1));
        row.BUT_CLR_ACT_BACK_RELEASED = static_cast<int>(button->GetColor(0));
        row.BUT_CLR_ACT_BACK_PRESSED = static_cast<int>(button->GetColor(1));
        row.BUT_CLR_IACT_BACK_RELEASED = static_cast<int>(button->GetColor(2));
        row.BUT_CLR_IACT_BACK_PRESSED = static_cast<int>(button->GetColor(3));
        row.BUT_CLR_ACT_TEXT_RELEASED = static_cast<int>(button->GetColorText(0));
        row.BUT_CLR_ACT_TEXT_PRESSED = static_cast<int>(button->GetColorText(1));
        row.BUT_CLR_IACT_TEXT_RELEASED = static_cast<int>(button->GetColorText(2));
        row.BUT_CLR_IACT_TEXT_PRESSED = static_cast<int>(button->GetColorText(3));
        const CDimension size = button->GetDimension(false);
        row.BUT_HEIGHT = size.GetHeight();
        row.BUT_WIDTH = size.GetWidth();
        row.BUT_GID = button->GetGID();
        row.BUT_FUNCTION_ID = button->GetFunctionID().GetFunctionId();
        ok = InsertButton(m_c, row);
    }
    // The first action id is fetched once and counted up in the loop. A button without actions
    // needs no id, and the 0 lets it pass the next check.
    int actionId = ok && button->GetNrOfActions() > 0 ? GetNewActionId(m_c) : 0;
    ok = ok && actionId >= 0;
    int order = 0;
    for (int i = 0; ok && i < button->GetNrOfActions(); ++i) {
        const CAction* action = button->GetAction(i);
        const int type = action ? action->GetActionType() : -1;
        if (type != ACTION_IRCODE && type != ACTION_BEEP && type != ACTION_DELAY)
            continue; // aliases do not travel into the gallery
        CRecSetGalActions a;
        a.ACT_ID = actionId;
        a.ACT_ORDERNR = order;
        a.ACT_TYPE = type;
        // Columns that do not apply to the action's type keep -1; the branches below fill in the
        // others.
        a.ACT_DURATION = -1.0;
        a.ACT_DURATION_TYPE = -1;
        a.ACT_FREQUENCY = -1;
        a.ACT_IRCODE_TYPE = -1;
        a.ACT_VOLUME = -1.0;
        if (type == ACTION_BEEP) {
            const auto* beep = static_cast<const CActionBeep*>(action);
            a.ACT_DURATION = beep->GetDuration();
            a.ACT_FREQUENCY = beep->GetFrequency();
            a.ACT_VOLUME = beep->GetVolume();
        } else if (type == ACTION_DELAY) {
            a.ACT_DURATION = static_cast<const CActionDelay*>(action)->GetDelay();
        } else {
            const auto* ir = static_cast<const CActionIRCode*>(action);
            a.ACT_DURATION = ir->GetDuration();
            a.ACT_DURATION_TYPE = ir->GetDurationType();
            // IRCODE_OTHER is stored as a normal code, so after being read back the action gets an
            // "IR Code" line in ActionListItems.
            a.ACT_IRCODE_TYPE =
                ir->GetIRCodeType() == IRCODE_OTHER ? IRCODE_NORMAL : ir->GetIRCodeType();
            const CCode code = ir->GetCode();
            if (code.GetNrOfCodeElements() > 0) {
                int aco = GetNewActCodId(m_c);
                int cod = GetNewCodeId(m_c);
                ok = aco >= 0 && cod >= 0;
                // Each byte becomes a code row and a link row holding its position. Three bytes
                // starting at link id 10 and code id 50 give the pairs 10/50, 11/51 and 12/52 at
                // positions 0, 1 and 2. The ids are only counted up here, so the ones following
                // the first must be free.
                for (int pos = 0; ok && pos < code.GetNrOfCodeElements(); ++pos, ++aco, ++cod) {
                    CRecSetGalCodes byte;
                    byte.COD_ID = cod;
                    byte.COD_CODE = code.GetCodeElement(pos);
                    CRecSetGalActCod position;
                    position.ACO_ID = aco;
                    position.ACO_ACT_ID = actionId;
                    position.ACO_COD_ID = cod;
                    position.ACO_ORDERNR = pos;
                    ok = InsertCode(m_c, byte) && InsertActCod(m_c, position);
                }
            }
        }
        // Fetched anew for each action, after the previous link was inserted, unlike the action
        // id.
        const int butAct = ok ? GetNewButActID(m_c) : -1;
        CRecSetGalButAct link2;
        link2.BUT_ACT_ID = butAct;
        link2.BA_BUT_ID = id;
        link2.BA_ACT_ID = actionId;
        ok = ok && butAct >= 0 && InsertAction(m_c, a) && InsertButAct(m_c, link2);
        // Both advance only for stored actions, so skipped aliases leave no gaps in the order
        // numbers.
        ++actionId;
        ++order;
    }
    // Commit is tried only if every step succeeded. A rollback undoes rows but not files, so the
    // written pictures are removed by hand; the error_code form keeps a failed removal from
    // throwing.
    if (!ok || !m_c->Commit()) {
        m_c->Rollback();
        for (const fs::path& file : written) {
            std::error_code ec;
            fs::remove(file, ec);
        }
        IZAV_TRACE(TRACE_FUNCTION, "CPropPgeGalButton::DragButton -> the button was not stored");
    }
    // Reached by a stored copy and a failed one alike, so callers cannot tell them apart by the
    // result; the trace tells of a failure.
    return false;
}

// Rebuilds the gallery's buttons to find the wanted one, then stores it through DragButton, where
// -1 selects copying over moving. True means the button was found, whatever DragButton answered.
bool CButtonPageLogic::CopyGalleryButton(int category, int galleryId) {
    if (!m_c)
        return false;
    // Declared ahead of the buttons because they point to this store, from which StorePicture
    // takes the pixels.
    CBitmapSet pictures;
    for (const GalleryButton& b : Buttons(std::nullopt, pictures))
        if (b.id == galleryId) {
            DragButton(category, b.button.get(), &pictures, -1);
            return true;
        }
    return false;
}

bool CButtonPageLogic::SetAsDefault(int button) {
    IZAV_TRACE(TRACE_COMMAND, "CPropPgeGalButton::OnSetAsDefault");
    return m_c && SetDefaultButton(m_c, button);
}

// Shows the default button in its active released state only, hence the single picture and colour
// pair. Nothing is returned when no default button is found.
std::optional<DefaultPreview> CButtonPageLogic::ReadDefaultPreview() const {
    if (!m_c)
        return std::nullopt;
    const auto found = ReadDefaultButton(m_c);
    if (!found)
        return std::nullopt;
    const CRecSetGalButtons& b = found->button;
    DefaultPreview out;
    out.label = b.BUT_LABEL;
    out.width = b.BUT_WIDTH;
    out.height = b.BUT_HEIGHT;
    out.fontSize = b.BUT_FONTSIZE;
    out.textColour = b.BUT_CLR_ACT_TEXT_RELEASED;
    out.backColour = b.BUT_CLR_ACT_BACK_RELEASED;
    // The picture stays empty for a negative id, a missing bitmap row or a name that is not plain;
    // the rest of the preview is still returned.
    if (b.BUT_BMP_ACT_RELEASED >= 0)
        if (const auto bitmap = ReadBitmap(m_c, b.BUT_BMP_ACT_RELEASED);
            bitmap && PlainName(bitmap->BMP_FILENAME))
            out.picture = m_folder / bitmap->BMP_FILENAME;
    return out;
}

} // namespace izav::gallery
