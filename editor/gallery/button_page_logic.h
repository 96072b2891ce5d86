// What the gallery's button page does, without its windows: the buttons of
// one category or of all (" All") rebuilt as model buttons, buttons stored
// into the gallery (copied from a configuration or another category, or
// moved between categories), deletes, the default button and the texts of a
// button's action list. Every operation answers false (or nothing) without
// an open gallery connection.
#pragma once

#include <array>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "editor/gallery/bitmap_page_logic.h"
#include "editor/gallery/gallery_rows.h"

class CAction;
class CBitmapSet;
class CWidgetButton;
class COdbcConnection;

namespace izav::gallery {

// A gallery row's look on a model button: ordinary button, size, colours of
// the four states, label, font size, group and function (no pictures).
void ApplyButtonRow(const CRecSetGalButtons& row, CWidgetButton& button);
// The model action of an ACTIONS row (IR code with every type's bytes, beep
// or delay); null for a type that does not travel with a gallery button.
std::unique_ptr<CAction> ReadGalleryAction(COdbcConnection* c, const CRecSetGalActions& row);

// A gallery button rebuilt for the button list: its BUT_ID and the model
// button, whose picture indexes refer to the list's own bitmap store.
struct GalleryButton {
    int id = -1;
    std::unique_ptr<CWidgetButton> button;
};

// A gallery button as the button list draws it: its BUT_ID, its row (look,
// size, colours, label) and the file of each state's picture (empty for
// none), read without its actions or its pictures' pixels.
struct GalleryButtonFace {
    int id = -1;
    CRecSetGalButtons row;
    std::array<std::string, 4> pictures;
};

// A button of a category's list before it is shown: its BUT_ID, and its
// face once read. A list of thousands shows a few at a time: it reads the
// ids at once and the faces of the rows it draws (FacesOf), keeping them
// here, where every list showing the same rows finds them.
struct GalleryButtonEntry {
    int id = -1;
    mutable std::shared_ptr<const GalleryButtonFace> face; // null until read
};

// One line of the action list: its text, its image (0 beep, 1 delay, 2 IR
// code) and the action's index in the button.
struct ActionListItem {
    std::string text;
    int image = 0;
    int index = 0;
    friend bool operator==(const ActionListItem&, const ActionListItem&) = default;
};
// Aliases and IR codes of type 3 get no line.
std::vector<ActionListItem> ActionListItems(const CWidgetButton& button);

// The default button as the preview shows it (colours -1 until read).
struct DefaultPreview {
    std::string label;
    int width = -1;
    int height = -1;
    int fontSize = -1;
    int textColour = -1;
    int backColour = -1;
    std::filesystem::path picture; // empty without an active released picture
};

// Where the preview draws a button of `width` by `height` in an area: scaled
// down (never up) to fit, centred; the label's font in tenths of a point.
struct PreviewLayout {
    double scale = 1.0;
    int x = 0, y = 0, width = 0, height = 0;
    int fontTenths = 0;
};
// Empty (nothing to draw) for an area or button without size.
std::optional<PreviewLayout> LayoutPreview(int areaX, int areaY, int areaWidth, int areaHeight,
                                           int width, int height, int fontSize);

class CButtonPageLogic {
public:
    CButtonPageLogic(COdbcConnection* connection, std::filesystem::path bitmapFolder);

    std::vector<CategoryItem> Categories() const { return m_categories.Categories(); }
    CBitmapPageLogic::NewCategoryResult NewCategory(const std::string& name) {
        return m_categories.NewCategory(name);
    }
    bool RenameCategory(int category, const std::string& name) {
        return m_categories.RenameCategory(category, name);
    }

    // The buttons of a category, or of every category when `category` is
    // empty, in the database's order. Their pictures are loaded into
    // `pictures`; a picture that cannot be loaded leaves its state without.
    std::vector<GalleryButton> Buttons(std::optional<int> category, CBitmapSet& pictures) const;
    // The same buttons' faces alone, in the same order.
    std::vector<GalleryButtonFace> Faces(std::optional<int> category) const;
    // The same buttons' ids alone, in the same order, their faces unread.
    std::vector<GalleryButtonEntry> Entries(std::optional<int> category) const;
    // The faces of the buttons of `ids`, at most kButtonsAtOnce of them, in
    // two queries (rows, pictures); in no order, none for an id without a row.
    std::vector<GalleryButtonFace> FacesOf(const std::vector<int>& ids) const;
    // The whole model button of a face: look, pictures (loaded into
    // `pictures`) and actions.
    std::unique_ptr<CWidgetButton> Button(const GalleryButtonFace& face,
                                          CBitmapSet& pictures) const;

    // Asks "Are you sure to delete this category"; deletes it with its buttons.
    bool DeleteCategory(int category);
    // A button with its pictures, links, actions and codes; true when its
    // row could be looked up.
    bool DeleteButton(int button);

    // A button dropped on a category. `galleryId` -1: a copy of `button` is
    // stored (new ids for it, its two active pictures, its actions and their
    // bytes, all in one transaction); answers false. Else the gallery button
    // is re-filed into `category`; true when it had a link.
    // `pictures` is the store of the button's picture indexes when the
    // button names none of its own.
    bool DragButton(int category, const CWidgetButton* button, const CBitmapSet* pictures,
                    int galleryId);
    // A copy of a gallery button into another category (Ctrl held).
    bool CopyGalleryButton(int category, int galleryId);

    // Names the button as the gallery's default (GENERAL row 0, made with
    // version 1 when missing).
    bool SetAsDefault(int button);
    std::optional<DefaultPreview> ReadDefaultPreview() const;

private:
    std::optional<int> StorePicture(const CWidgetButton& button, int state,
                                    const CBitmapSet* pictures,
                                    std::vector<std::filesystem::path>& written);

    COdbcConnection* m_c;
    std::filesystem::path m_folder;
    CBitmapPageLogic m_categories;
};

} // namespace izav::gallery
