/*
 * Turns a document's model into text, so that two states can be compared as strings, and checks
 * its link counts against its aliases. ModelSnapshot and DeepModelDump both walk the folders in
 * index order and then write the bitmap store. The snapshot names alias targets by folder names,
 * while the deep dump uses tree positions from a map built before its walk. CheckLinkInvariant
 * first counts alias targets over the whole document and then compares the counts object by
 * object. All three call getters on the document and change nothing through setters.
 */
#include "support/documents/history_checks.h"

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/hardkey.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"

namespace izav::test {

namespace {

// Searches the document for the target by address and never reads through it. Widget 2 on page
// "Main" of folder "TV" gives "TV/Main/#2", and the folder's first hardkey gives "TV/key0". Null
// gives "-", and an address not found gives "(outside)". Folders that share a name give the same
// text; TreePaths tells those apart.
std::string NameOf(const void* target, CDocBase& doc) {
    if (!target)
        return "-";
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        if (!top)
            continue;
        // The target often comes from a derived pointer, such as a CFolderDevice, while top is a
        // CFolder. The comparison relies on both having the same address for one object.
        if (top == target)
            return top->GetFolderName();
        for (int k = 0; k < top->GetNrOfHardkeys(); ++k)
            if (top->GetHardkey(k) == target)
                return top->GetFolderName() + "/key" + std::to_string(k);
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            // The cast gives null for an empty slot and for a folder that is not a page, so both
            // are passed over, yet p still counts them.
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            if (!page)
                continue;
            if (page == target)
                return top->GetFolderName() + "/" + page->GetFolderName();
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (page->GetWidget(w) == target)
                    return top->GetFolderName() + "/" + page->GetFolderName() + "/#" +
                           std::to_string(w);
        }
    }
    return "(outside)";
}

// Writes one bracket per action, in order. An alias lists its device, page, button and hardkey, so
// a jump to page "Main" of "TV" with no button or key ends in "TV TV/Main - -". Actions that are
// neither alias nor beep show their type alone.
std::string Actions(CActionSet& set, CDocBase& doc) {
    std::ostringstream out;
    for (int i = 0; i < set.GetNrOfActions(); ++i) {
        CAction* action = set.GetAction(i);
        // A null action still gets a bracket, so a lost action and an empty slot give different
        // texts.
        if (!action) {
            out << "[null]";
            continue;
        }
        out << "[" << action->GetActionType();
        if (CActionAlias* alias = AsAlias(action))
            out << " alias " << alias->GetAliasType() << " "
                << NameOf(alias->GetFolderDevice(), doc) << " "
                << NameOf(alias->GetFolderPage(), doc) << " "
                << NameOf(alias->GetWidgetButton(), doc) << " " << NameOf(alias->GetHardkey(), doc)
                << (alias->GetDocument() ? "" : " nodoc");
        else if (CActionBeep* beep = AsBeep(action))
            out << " beep " << beep->GetDuration() << " " << beep->GetFrequency();
        out << "]";
    }
    return out.str();
}

// Describes a bitmap by content, because its index may differ between two equal states. A hash of
// 1234567 and a size of 40x20 give "34567:40x20". A negative index means no bitmap and gives
// "none"; an index without a bitmap behind it gives "MISSING".
std::string BitmapOf(CDocBase& doc, int index) {
    if (index < 0)
        return "none";
    const CCeBitmap* bitmap = doc.GetBitmap(index);
    if (!bitmap)
        return "MISSING";
    const BitmapDimension d = bitmap->GetDimension();
    return std::to_string(bitmap->GetContentHash() % 100000) + ":" + std::to_string(d.GetWidth()) +
           "x" + std::to_string(d.GetHeight());
}

// The bitmap store by content with its reference counts, in content order
// (the indexes are the store's business).
void BitmapStore(std::ostringstream& out, CDocBase& doc) {
    std::vector<std::string> store;
    // Empty slots are skipped, so gaps in the store do not show; the same content held in two
    // slots gives two lines.
    for (int i = 0; i < doc.GetNrOfBitmaps(); ++i)
        if (const CCeBitmap* bitmap = doc.GetBitmap(i))
            store.push_back(BitmapOf(doc, i) + " refs " + std::to_string(bitmap->GetRef()));
    // Sorts the finished lines as text, so "100:8x8" comes before "99:8x8". The order carries no
    // meaning beyond being the same for equal contents.
    std::sort(store.begin(), store.end());
    for (const auto& line : store)
        out << "bitmap " << line << "\n";
}

// Writes the part common to all items, then a tail for a button, a panel or a status field; other
// kinds end after the common part. WRONGDOC and WRONGSTORE appear only when the item points to
// another document or bitmap store than doc's own.
void Widget(std::ostringstream& out, CWidget& w, CDocBase& doc) {
    const CDimension d = w.GetDimension(false);
    const CDimension z = w.GetDimension(true);
    const CPoint p = w.GetPosition(false);
    out << "    item type " << w.GetWidgetType() << " at " << p.x << "," << p.y << " size "
        << d.GetWidth() << "x" << d.GetHeight() << " zoomed " << z.GetWidth() << "x"
        << z.GetHeight() << " font " << w.GetFontSize() << " transp " << w.GetTransparency() << "/"
        << w.GetTransparentColorIndex() << " group " << w.IsGrouped() << " links " << w.IsLinked()
        << (w.GetDocument() == &doc ? "" : " WRONGDOC")
        << (w.GetBitmapStore() == doc.GetBitmapSet() ? "" : " WRONGSTORE");
    if (auto* b = dynamic_cast<CWidgetButton*>(&w)) {
        out << " button '" << b->GetLabel() << "' fid " << b->GetFunctionID().GetFunctionId()
            << " gid " << b->GetGID();
        // For each of the four button states this writes the bitmap, the text colour and the
        // colour, with the bitmap given by content.
        for (int s = 0; s < 4; ++s)
            out << " s" << s << "(" << BitmapOf(doc, b->GetBitmap(s)) << " " << b->GetColorText(s)
                << " " << b->GetColor(s) << ")";
        out << " " << Actions(b->GetActionSet(), doc);
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(&w)) {
        out << " panel '" << panel->GetLabel() << "' " << BitmapOf(doc, panel->GetPanelBitmap())
            << " " << panel->GetColorText() << " " << panel->GetColor();
    } else if (auto* field = dynamic_cast<CWidgetStatusField*>(&w)) {
        out << " status " << field->GetStatusFieldType();
        for (int s = 0; s < CWidgetStatusField::kNrOfStates; ++s)
            out << " " << BitmapOf(doc, field->GetBitmap(s));
    }
    out << "\n";
}

} // namespace

// The rule checked: IsLinked of a folder, page, button or hardkey equals the number of aliases
// that name it. The result is empty when this holds, otherwise it has one line per problem.
// Counting must finish before comparing, since an alias may point to a folder before or after its
// own.
std::vector<std::string> CheckLinkInvariant(CDocBase& doc) {
    // Keyed by object address. A device is entered as a CFolderDevice pointer and looked up as a
    // CFolder pointer, so both must give the same address.
    std::map<const void*, int> expected;
    std::vector<std::string> problems;
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        if (!top)
            continue;
        ForEachActionSet(*top, [&](CActionSet& set) {
            for (int i = 0; i < set.GetNrOfActions(); ++i) {
                CActionAlias* alias = AsAlias(set.GetAction(i));
                if (!alias)
                    continue;
                // An alias tied to another document, or to none, is reported and left out of the
                // count, so its targets must not hold a link for it.
                if (alias->GetDocument() != &doc) {
                    problems.push_back("alias without the document in " + top->GetFolderName());
                    continue;
                }
                CFolderDevice* d = alias->GetFolderDevice();
                CFolderPage* p = alias->GetFolderPage();
                switch (alias->GetAliasType()) {
                // Counts only when both device and page are resolved. Two jumps to page "Main" of
                // "TV" and one button alias on that page make 3 for "TV", 3 for "Main" and 1 for
                // the button.
                case ALIAS_JUMP:
                    if (d && p)
                        ++expected[d], ++expected[p];
                    break;
                // A button alias holds three links: the device, the page and the button. If one of
                // them is null it counts for none.
                case ALIAS_BUTTON:
                    if (d && p && alias->GetWidgetButton())
                        ++expected[d], ++expected[p], ++expected[alias->GetWidgetButton()];
                    break;
                // A hardkey alias links the device and the key; no page takes part.
                case ALIAS_HARDKEY:
                    if (d && alias->GetHardkey())
                        ++expected[d], ++expected[alias->GetHardkey()];
                    break;
                default:
                    break;
                }
            }
        });
    }
    // A target without a map entry must have count 0, so a link left behind after its alias went
    // away is reported too. A page linked twice but named once reads "TV/Main: count 2, aliases
    // 1".
    auto check = [&](const void* target, int count, const std::string& what) {
        const auto it = expected.find(target);
        const int want = it == expected.end() ? 0 : it->second;
        if (count != want)
            problems.push_back(what + ": count " + std::to_string(count) + ", aliases " +
                               std::to_string(want));
    };
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        if (!top)
            continue;
        check(top, top->IsLinked(), NameOf(top, doc));
        for (int k = 0; k < top->GetNrOfHardkeys(); ++k)
            if (CHardkey* key = top->GetHardkey(k))
                check(key, key->IsLinked(), NameOf(key, doc));
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            if (!page)
                continue;
            check(page, page->IsLinked(), NameOf(page, doc));
            // Of the widgets only buttons are compared, since the first pass enters no other kind
            // of widget as an alias target.
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w)))
                    check(button, button->IsLinked(), NameOf(button, doc));
        }
    }
    return problems;
}

// Gives a readable text of the model, with alias targets by name. Link counts, bitmap reference
// counts and zoomed sizes are included, so a step that restores the contents but not these still
// gives a different text. Groups show just as a number of frames per page.
std::string ModelSnapshot(CDocBase& doc) {
    std::ostringstream out;
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        // Writes a line for an empty slot, so that folders that moved by one slot do not look
        // unchanged.
        if (!top) {
            out << "null slot\n";
            continue;
        }
        out << "top '" << top->GetFolderName() << "' type " << top->GetFolderType() << " links "
            << top->IsLinked() << " keys " << top->GetNrOfHardkeys();
        // These fields exist on devices alone; another kind of top folder ends its line after the
        // number of keys.
        if (auto* d = dynamic_cast<CFolderDevice*>(top)) {
            const CExtendedData data = d->GetExtendedData();
            out << " hidden " << d->IsHidden() << " template " << d->GetDeviceTemplate()
                << " watch " << d->GetWatchDevice() << " rf " << data.GetChannelId().GetChannelID()
                << "/" << data.GetExtenderId().GetExtenderID() << " ids "
                << data.GetDeviceId().GetDeviceId() << "/" << data.GetBrandId().GetBrandId() << "/"
                << data.GetCodeSetId().GetCodeSetId() << " signal " << data.GetSignalType()
                << " host '" << data.GetHostName() << "' fid " << d->GetFunctionID().GetFunctionId()
                << " gid " << d->GetGID() << " " << Actions(d->GetActionSet(), doc);
        }
        out << "\n";
        for (int k = 0; k < top->GetNrOfHardkeys(); ++k)
            if (CHardkey* key = top->GetHardkey(k))
                out << "  key " << k << " links " << key->IsLinked() << " fid "
                    << key->GetFunctionID().GetFunctionId() << " gid " << key->GetGID() << " "
                    << Actions(key->GetActionSet(), doc) << "\n";
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
            auto* page = dynamic_cast<CFolderPage*>(top->GetFolder(p));
            // An empty slot and a folder that is not a page both come out of the cast as null and
            // share this line.
            if (!page) {
                out << "  folder\n";
                continue;
            }
            out << "  page '" << page->GetFolderName() << "' hidden " << page->IsHidden()
                << " links " << page->IsLinked() << " frames " << page->GetNrOfWidgetFrames()
                << (page->GetDocument() == &doc ? "" : " WRONGDOC") << "\n";
            for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                if (CWidget* widget = page->GetWidget(w))
                    Widget(out, *widget, doc);
                else
                    out << "    null slot\n";
            }
        }
    }
    BitmapStore(out, doc);
    // The system properties belong to this document class; for other documents the text ends with
    // the bitmap store.
    if (auto* network = dynamic_cast<CDocRIV4100*>(&doc)) {
        const auto& props = network->GetSystemProperties();
        out << "version '" << props.GetZODSegHeader().GetVersionString() << "' lcd "
            << props.GetZODSettings().GetLCDTimeOut() << " backlight "
            << props.GetZODSettings().GetBackLightTimeOut() << " protected "
            << network->IsProtected() << "\n";
    }
    return out.str();
}

} // namespace izav::test

namespace izav::test {

namespace {

// The position of every object of the tree, as "t1/p0/w3", "t1/k2".
class TreePaths {
public:
    // Walks the tree once and stores each address with its path. The map does not follow later
    // changes, so it must be built anew after the tree has changed. Empty top slots are skipped
    // but keep their number.
    explicit TreePaths(CDocBase& doc) {
        for (int t = 0; t < doc.GetNrOfFolders(); ++t)
            if (CFolder* top = doc.GetFolder(t))
                Walk(*top, "t" + std::to_string(t));
    }
    // Null gives "-", and an object that was not in the tree at construction gives "(outside)".
    // The object is used as an address and not read.
    std::string Of(const void* object) const {
        if (!object)
            return "-";
        const auto it = m_paths.find(object);
        return it == m_paths.end() ? "(outside)" : it->second;
    }

private:
    // Adds one step to the parent's path per level: the second widget on the first folder of the
    // third top folder is "t2/f0/w1". Names play no part, so two pages both called "Main" still
    // get different paths.
    void Walk(CFolder& folder, const std::string& path) {
        m_paths[&folder] = path;
        for (int k = 0; k < folder.GetNrOfHardkeys(); ++k)
            if (CHardkey* key = folder.GetHardkey(k))
                m_paths[key] = path + "/k" + std::to_string(k);
        if (auto* page = dynamic_cast<CFolderPage*>(&folder))
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (CWidget* widget = page->GetWidget(w))
                    m_paths[widget] = path + "/w" + std::to_string(w);
        for (int f = 0; f < folder.GetNrOfFolders(); ++f)
            if (CFolder* sub = folder.GetFolder(f))
                Walk(*sub, path + "/f" + std::to_string(f));
    }
    std::map<const void*, std::string> m_paths;
};

// Writes device, brand and code set, then signal, host, and channel and extender. One helper
// serves devices and IR code actions, so their ids read alike in the dump.
std::string Ids(const CExtendedData& d) {
    return std::to_string(d.GetDeviceId().GetDeviceId()) + "/" +
           std::to_string(d.GetBrandId().GetBrandId()) + "/" +
           std::to_string(d.GetCodeSetId().GetCodeSetId()) + " signal " +
           std::to_string(d.GetSignalType()) + " host '" + d.GetHostName() + "' rf " +
           std::to_string(d.GetChannelId().GetChannelID()) + "/" +
           std::to_string(d.GetExtenderId().GetExtenderID());
}

// Covers more than Actions: delays, IR codes with their bytes, and the beep's volume. "nodoc"
// marks any action whose document is not doc, not only an alias without one. Each action starts
// with a space, so an empty set adds nothing to the caller's line.
void DeepActions(std::ostringstream& out, const CActionSet& set, const TreePaths& paths,
                 CDocBase& doc) {
    for (int i = 0; i < set.GetNrOfActions(); ++i) {
        CAction* action = set.GetAction(i);
        if (!action) {
            out << " [null]";
            continue;
        }
        out << " [" << action->GetActionType() << (action->GetDocument() == &doc ? "" : " nodoc");
        if (CActionAlias* alias = AsAlias(action)) {
            out << " alias " << alias->GetAliasType() << " " << paths.Of(alias->GetFolderDevice())
                << " " << paths.Of(alias->GetFolderPage()) << " "
                << paths.Of(alias->GetWidgetButton()) << " " << paths.Of(alias->GetHardkey());
        } else if (CActionBeep* beep = AsBeep(action)) {
            out << " beep " << beep->GetFrequency() << " " << beep->GetDuration() << " "
                << beep->GetVolume();
        } else if (auto* delay = dynamic_cast<CActionDelay*>(action)) {
            out << " delay " << delay->GetDelay();
        } else if (auto* code = dynamic_cast<CActionIRCode*>(action)) {
            out << " ir " << code->GetIRCodeType() << " " << code->GetDurationType() << " "
                << code->GetDuration() << " '" << code->GetIRCodeName() << "' fid "
                << code->GetFunctionID().GetFunctionId() << " " << Ids(code->GetExtendedData())
                << " bytes";
            // Held in a local so that the object whose Bytes() are read lives through the loop; a
            // temporary in the loop header could be gone before the first step.
            const CCode bytes = code->GetCode();
            // The cast to int makes the stream print a number; a plain uint8_t is commonly printed
            // as a character, so 65 would come out as "A".
            for (std::uint8_t b : bytes.Bytes())
                out << " " << int(b);
        }
        out << "]";
    }
}

// Unlike Widget, this adds the tab stop, the GID and the button or panel type, gives alias targets
// by path, and leaves out the zoomed size.
void DeepWidget(std::ostringstream& out, CWidget& w, const TreePaths& paths, CDocBase& doc) {
    const CDimension d = w.GetDimension(false);
    const CPoint p = w.GetPosition(false);
    // The multiple-selection mark is the selection's, not the configuration's.
    const int grouped = w.IsGrouped() == GROUP_MULTI_SELECTION ? 0 : w.IsGrouped();
    out << "      item " << w.GetWidgetType() << " at " << p.x << "," << p.y << " size "
        << d.GetWidth() << "x" << d.GetHeight() << " font " << w.GetFontSize() << " transp "
        << w.GetTransparency() << "/" << w.GetTransparentColorIndex() << " tab " << w.GetTabStop()
        << " gid " << w.GetGID() << " group " << grouped << " links " << w.IsLinked()
        << (w.GetDocument() == &doc ? "" : " WRONGDOC")
        << (w.GetBitmapStore() == doc.GetBitmapSet() ? "" : " WRONGSTORE");
    if (auto* b = dynamic_cast<CWidgetButton*>(&w)) {
        out << " button " << b->GetButtonType() << " '" << b->GetLabel() << "' fid "
            << b->GetFunctionID().GetFunctionId();
        for (int s = 0; s < 4; ++s)
            out << " s" << s << "(" << BitmapOf(doc, b->GetBitmap(s)) << " " << b->GetColorText(s)
                << " " << b->GetColor(s) << ")";
        DeepActions(out, b->GetActionSet(), paths, doc);
    } else if (auto* panel = dynamic_cast<CWidgetPanel*>(&w)) {
        out << " panel " << panel->GetPanelType() << " '" << panel->GetLabel() << "' "
            << BitmapOf(doc, panel->GetPanelBitmap()) << " " << panel->GetColorText() << " "
            << panel->GetColor();
    } else if (auto* field = dynamic_cast<CWidgetStatusField*>(&w)) {
        out << " status " << field->GetStatusFieldType() << " '" << field->GetLabel() << "'";
        for (int s = 0; s < CWidgetStatusField::kNrOfStates; ++s)
            out << " " << BitmapOf(doc, field->GetBitmap(s));
    }
    out << "\n";
}

// Writes the folder's own line, then its hardkeys, then a page's items and frames, and last its
// sub-folders through recursion, two spaces deeper. The paths must come from the same state of the
// document, or targets show as "(outside)".
void DeepFolder(std::ostringstream& out, CFolder& folder, const std::string& indent,
                const TreePaths& paths, CDocBase& doc) {
    const CDimension d = folder.GetDimension(false);
    const CPoint p = folder.GetPosition();
    out << indent << "folder " << folder.GetFolderType() << " '" << folder.GetFolderName()
        << "' at " << p.x << "," << p.y << " size " << d.GetWidth() << "x" << d.GetHeight()
        << " links " << folder.IsLinked() << " ids " << folder.GetNextID() << "/"
        << folder.GetFirstPageID() << (folder.GetDocument() == &doc ? "" : " WRONGDOC");
    if (auto* device = dynamic_cast<CFolderDevice*>(&folder)) {
        out << " hidden " << device->IsHidden() << " template " << device->GetDeviceTemplate()
            << " watch " << device->GetWatchDevice() << " " << Ids(device->GetExtendedData())
            << " fid " << device->GetFunctionID().GetFunctionId() << " gid " << device->GetGID();
        // The actions continue the folder's line, so the line break has to wait until after them.
        DeepActions(out, device->GetActionSet(), paths, doc);
    }
    if (auto* page = dynamic_cast<CFolderPage*>(&folder))
        out << " hidden " << page->IsHidden() << " items " << page->GetNrOfWidgets();
    out << "\n";
    for (int k = 0; k < folder.GetNrOfHardkeys(); ++k) {
        CHardkey* key = folder.GetHardkey(k);
        // Names an empty key slot in the text, where ModelSnapshot passes over it.
        if (!key) {
            out << indent << "  key null\n";
            continue;
        }
        out << indent << "  key " << k << " links " << key->IsLinked() << " fid "
            << key->GetFunctionID().GetFunctionId() << " gid " << key->GetGID();
        DeepActions(out, key->GetActionSet(), paths, doc);
        out << "\n";
    }
    // Casts a second time because the items and frames must follow the hardkey lines, while the
    // page's own fields belong on the line above them.
    if (auto* page = dynamic_cast<CFolderPage*>(&folder)) {
        for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
            if (CWidget* widget = page->GetWidget(w))
                DeepWidget(out, *widget, paths, doc);
            else
                out << indent << "  null item\n";
        }
        // The groups in the page's order (the file keeps it), each with its
        // members in their order; its rectangle is the union of the members'
        // zoomed ones and says nothing more.
        for (int f = 0; f < page->GetNrOfWidgetFrames(); ++f) {
            CWidgetFrame* frame = page->GetWidgetFrame(f);
            if (!frame) {
                out << indent << "  null frame\n";
                continue;
            }
            out << indent << "  frame " << f << " members";
            // Members appear by path, such as "t1/f0/w3", so a frame that holds an item no longer
            // on the page shows "(outside)" for it.
            for (int m = 0; m < frame->GetNrOfMembers(); ++m)
                out << " " << paths.Of(frame->GetMember(m));
            out << "\n";
        }
    }
    for (int f = 0; f < folder.GetNrOfFolders(); ++f) {
        if (CFolder* sub = folder.GetFolder(f))
            DeepFolder(out, *sub, indent + "  ", paths, doc);
        else
            out << indent << "  null folder\n";
    }
}

} // namespace

// The fullest text of a document: the tree, bitmaps, colours, fonts, GIDs and, for a CDocRIV4100,
// the system properties. Two dumps are equal when all that is written here agrees, by position and
// not by address.
std::string DeepModelDump(CDocBase& doc) {
    std::ostringstream out;
    // Built before the walk, because an alias in the first folder may point to an object in a
    // later one.
    const TreePaths paths(doc);
    out << "zoom " << doc.GetZoomFactor() << " folders " << doc.GetNrOfFolders() << "\n";
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        if (CFolder* top = doc.GetFolder(t))
            DeepFolder(out, *top, "", paths, doc);
        else
            out << "null top folder\n";
    }
    BitmapStore(out, doc);
    out << "colors";
    // Colours, fonts and GIDs are written in index order, unlike the sorted bitmaps, so a change
    // of order alone makes the dumps differ.
    for (int i = 0; i < doc.GetNrOfColors(); ++i)
        out << " " << doc.GetColor(i);
    out << "\nfonts";
    for (int i = 0; i < doc.GetNrOfFonts(); ++i)
        out << " " << doc.GetFontSize(i);
    out << "\ngids";
    for (int i = 0; i < doc.GetNrOfGIDs(); ++i)
        out << " " << doc.GetGID(i).GetGID() << "'" << doc.GetGID(i).GetName() << "'";
    out << "\n";
    if (auto* network = dynamic_cast<CDocRIV4100*>(&doc)) {
        const auto& props = network->GetSystemProperties();
        const ZODSegHeader header = props.GetZODSegHeader();
        out << "segment '" << header.GetVersionString() << "' threshold "
            << header.GetThresholdIndex() << " optimisation " << header.GetOptimisationType()
            << " tools " << header.GetToolsRadioStatus() << "\nsettings";
        // A named local, so that what GetBeep refers to below stays valid for as long as it is
        // read.
        const ZODSettings settings = props.GetZODSettings();
        // Written through int, so each flag prints as a number even if its type is a character
        // type.
        for (int i = 0; i < 5; ++i)
            out << " f" << int(settings.GetFlag(i));
        for (int i = 0; i < 6; ++i)
            out << " v" << settings.GetValue(i);
        for (int i = 0; i < 3; ++i) {
            const CActionBeep& beep = settings.GetBeep(i);
            out << " beep " << beep.GetFrequency() << "/" << beep.GetDuration() << "/"
                << beep.GetVolume();
        }
        out << "\nprotected " << network->IsProtected() << " page width " << network->GetPageWidth()
            << "\n";
    }
    return out.str();
}

} // namespace izav::test
