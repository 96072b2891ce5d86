/*
 * Turns a folder tree into lines of text and compares two trees by those lines, so a mismatch is
 * reported as the first pair that differs. One Describer walks one tree from the top folders down
 * to the actions, and every step appends to the same list. Alias targets become places in the tree
 * and bitmap indexes become numbers in order of first sight, which lets trees built separately
 * print alike. GeometryOutOfBounds does its own walk and returns one line per finding, so an empty
 * result means that none was found.
 */
#include "support/files/tree_compare.h"

#include <map>
#include <sstream>

#include "editor/model/model.h"

namespace izav::test {
namespace {

// Serves for one run over one tree. It holds the folder set and the bitmap describer by reference,
// so both must outlive it.
class Describer {
public:
    Describer(const CFolderSet& folders, const TreeDescription& how)
        : m_folders(folders), m_bitmaps(how.bitmaps), m_panelTypes(how.panelTypes) {}

    // The lines are moved out and m_seen keeps its numbers, so a second description needs a new
    // Describer.
    std::vector<std::string> Run() {
        for (int i = 0; i < m_folders.GetNrOfFolders(); ++i)
            Folder(m_folders.GetFolder(i), i);
        return std::move(m_lines);
    }

private:
    // Indents by two spaces per depth, so depth 2 starts at column four. The fold streams the
    // parts with nothing between them, which is why callers put the spaces and field names into
    // their own strings.
    template <class... T> void Line(int depth, const T&... parts) {
        std::ostringstream s;
        s << std::string(static_cast<size_t>(depth) * 2, ' ');
        (s << ... << parts);
        m_lines.push_back(s.str());
    }

    static std::string Dim(const CDimension& d) {
        return std::to_string(d.GetWidth()) + "x" + std::to_string(d.GetHeight());
    }

    static std::string Ext(const CExtendedData& e) {
        return "ext(" + std::to_string(e.GetDeviceId().GetDeviceId()) + "," +
               std::to_string(e.GetBrandId().GetBrandId()) + "," +
               std::to_string(e.GetCodeSetId().GetCodeSetId()) + "," +
               std::to_string(e.GetChannelId().GetChannelID()) + "," +
               std::to_string(e.GetExtenderId().GetExtenderID()) + "," +
               std::to_string(e.GetSignalType()) + ",'" + e.GetHostName() + "')";
    }

    // Numbers bitmaps by first sight: indexes met as 7, 3, 7 print as bitmap#1, bitmap#2,
    // bitmap#1. Two trees therefore match when they share bitmaps in the same pattern, whatever
    // slots their stores used. A negative index takes no number, and the describer's text, when
    // there is one, follows in brackets.
    std::string Bitmap(int index) {
        if (index < 0)
            return "none";
        std::string own = m_bitmaps ? m_bitmaps(index) : std::string();
        // emplace leaves an existing entry alone, so a repeated index gets its earlier number
        // back.
        auto [it, added] = m_seen.emplace(index, static_cast<int>(m_seen.size()) + 1);
        return "bitmap#" + std::to_string(it->second) + (own.empty() ? "" : "[" + own + "]");
    }

    // A target as its place in the tree.
    std::string Where(const CFolder* folder) const {
        // Searches two levels, the top folders and their direct children, by pointer identity. The
        // first child of the second top folder gives folder1/page0; a folder found on neither
        // level is "outside".
        for (int i = 0; i < m_folders.GetNrOfFolders(); ++i) {
            const CFolder* top = m_folders.GetFolder(i);
            if (!top)
                continue;
            if (top == folder)
                return "folder" + std::to_string(i);
            for (int p = 0; p < top->GetNrOfFolders(); ++p) {
                if (top->GetFolder(p) == folder)
                    return "folder" + std::to_string(i) + "/page" + std::to_string(p);
            }
        }
        return folder ? "outside" : "none";
    }

    // Finds the page that holds the item and lets the folder overload name that page: the third
    // item on the first page of the first folder gives folder0/page0/item2.
    std::string Where(const CWidget* widget) const {
        if (!widget)
            return "none";
        for (int i = 0; i < m_folders.GetNrOfFolders(); ++i) {
            const CFolder* top = m_folders.GetFolder(i);
            for (int p = 0; top && p < top->GetNrOfFolders(); ++p) {
                const auto* page = dynamic_cast<const CFolderPage*>(top->GetFolder(p));
                const int w = page ? page->GetWidgetIndex(widget) : -1;
                if (w >= 0)
                    return Where(page) + "/item" + std::to_string(w);
            }
        }
        return "outside";
    }

    // Only the keys of top folders are searched, so a key held by a page counts as "outside".
    std::string Where(const CHardkey* key) const {
        if (!key)
            return "none";
        for (int i = 0; i < m_folders.GetNrOfFolders(); ++i) {
            const CFolder* top = m_folders.GetFolder(i);
            for (int k = 0; top && k < top->GetNrOfHardkeys(); ++k) {
                if (top->GetHardkey(k) == key)
                    return "folder" + std::to_string(i) + "/key" + std::to_string(k);
            }
        }
        return "outside";
    }

    // The type code picks the class to cast to, and the cast result is used directly, so the code
    // and the class of an action must agree.
    void Action(const CAction* a, int depth) {
        if (!a) {
            Line(depth, "action null");
            return;
        }
        switch (a->GetActionType()) {
        case ACTION_IRCODE: {
            const auto* ir = dynamic_cast<const CActionIRCode*>(a);
            std::string code;
            const CCode c = ir->GetCode();
            // Each element brings its own leading space, so elements 1 and 2 print as code=[ 1 2
            // ].
            for (int i = 0; i < c.GetNrOfCodeElements(); ++i)
                code += " " + std::to_string(c.GetCodeElement(i));
            Line(depth, "ir type=", ir->GetIRCodeType(), " dtype=", ir->GetDurationType(),
                 " duration=", ir->GetDuration(), " code=[", code,
                 " ] fn=", ir->GetFunctionID().GetFunctionId(), " ", Ext(ir->GetExtendedData()));
            break;
        }
        case ACTION_ALIAS: {
            const auto* al = dynamic_cast<const CActionAlias*>(a);
            // The casts to the base types name the overload of Where that is meant, folder or
            // widget.
            Line(depth, "alias type=", al->GetAliasType(),
                 " device=", Where(static_cast<const CFolder*>(al->GetFolderDevice())),
                 " page=", Where(static_cast<const CFolder*>(al->GetFolderPage())),
                 " button=", Where(static_cast<const CWidget*>(al->GetWidgetButton())),
                 " key=", Where(al->GetHardkey()));
            break;
        }
        case ACTION_BEEP: {
            const auto* b = dynamic_cast<const CActionBeep*>(a);
            Line(depth, "beep f=", b->GetFrequency(), " d=", b->GetDuration(),
                 " v=", b->GetVolume());
            break;
        }
        case ACTION_DELAY:
            Line(depth, "delay ", dynamic_cast<const CActionDelay*>(a)->GetDelay());
            break;
        default:
            // Only the type code is printed here, so two actions of the same unlisted type compare
            // equal whatever else they hold. A new action type needs its own case before its
            // fields are compared.
            Line(depth, "action type=", a->GetActionType());
        }
    }

    // The first line holds what all items have in common; the deeper lines depend on the class. A
    // null item still prints, so the list shows its place.
    void Widget(const CWidget* w, int index, int depth) {
        if (!w) {
            Line(depth, "item", index, " null");
            return;
        }
        const CPoint pos = w->GetPosition(false);
        Line(depth, "item", index, " type=", w->GetWidgetType(), " at ", pos.x, ",", pos.y,
             " size ", Dim(w->GetDimension(false)), " font=", w->GetFontSize(),
             " gid=", w->GetGID(), " links=", w->IsLinked());
        if (const auto* b = dynamic_cast<const CWidgetButton*>(w)) {
            Line(depth + 1, "button type=", b->GetButtonType(), " label='", b->GetLabel(),
                 "' fn=", b->GetFunctionID().GetFunctionId());
            // All four states are printed in order, and this order also decides which bitmap gets
            // the next number.
            for (int s = 0; s < 4; ++s) {
                Line(depth + 1, "state", s, " colour=", b->GetColor(s),
                     " text=", b->GetColorText(s), " ", Bitmap(b->GetBitmap(s)));
            }
            for (int i = 0; i < b->GetNrOfActions(); ++i)
                Action(b->GetAction(i), depth + 1);
        } else if (const auto* p = dynamic_cast<const CWidgetPanel*>(w)) {
            // To leave panel types out of a comparison, the option must be off on both sides: a
            // dash never equals a number.
            Line(depth + 1, "panel type=", m_panelTypes ? std::to_string(p->GetPanelType()) : "-",
                 " label='", p->GetLabel(), "' colour=", p->GetColor(), " text=", p->GetColorText(),
                 " ", Bitmap(p->GetPanelBitmap()));
        } else {
            Line(depth + 1, "other kind");
        }
    }

    // Prints the folder's own line, then device or root data, then keys, then pages with their
    // items. Changing this order changes every description, but both sides of a comparison change
    // with it.
    void Folder(const CFolder* f, int index) {
        if (!f) {
            Line(0, "folder", index, " null");
            return;
        }
        const CPoint pos = f->GetPosition();
        Line(0, "folder", index, " type=", f->GetFolderType(), " name='", f->GetFolderName(),
             "' at ", pos.x, ",", pos.y, " size ", Dim(f->GetDimension(false)),
             " links=", f->IsLinked());
        // A folder that is neither a device nor a home folder gets no line of this kind, and its
        // keys and pages still follow.
        if (const auto* d = dynamic_cast<const CFolderDevice*>(f)) {
            Line(1, "device hidden=", d->IsHidden(), " watch=", d->GetWatchDevice(),
                 " template=", d->IsDeviceTemplate(), " gid=", d->GetGID(),
                 " fn=", d->GetFunctionID().GetFunctionId(), " ", Ext(d->GetExtendedData()));
            for (int i = 0; i < d->GetNrOfActions(); ++i)
                Action(d->GetAction(i), 2);
        } else if (const auto* h = dynamic_cast<const CFolderHome*>(f)) {
            Line(1, "root ", Ext(h->GetExtendedData()));
        }
        // These are the keys of the top folder itself; keys of its pages are not described.
        for (int k = 0; k < f->GetNrOfHardkeys(); ++k) {
            const CHardkey* key = f->GetHardkey(k);
            if (!key) {
                Line(1, "key", k, " null");
                continue;
            }
            Line(1, "key", k, " id=", key->GetHardkeyID(), " type=", key->GetHardkeyType(),
                 " name='", key->GetHardkeyName(), "' label='", key->GetHardkeyLabel(),
                 "' gid=", key->GetGID(), " fn=", key->GetFunctionID().GetFunctionId(),
                 " prog=", key->IsProgrammable(), " links=", key->IsLinked());
            for (int i = 0; i < key->GetNrOfActions(); ++i)
                Action(key->GetAction(i), 2);
        }
        for (int p = 0; p < f->GetNrOfFolders(); ++p) {
            const auto* page = dynamic_cast<const CFolderPage*>(f->GetFolder(p));
            // A null child lands here as well, since the cast gives null for it too. The line
            // keeps its place in the numbering.
            if (!page) {
                Line(1, "page", p, " not a page");
                continue;
            }
            Line(1, "page", p, " type=", page->GetFolderType(), " name='", page->GetFolderName(),
                 "' size ", Dim(page->GetDimension(false)), " hidden=", page->IsHidden(),
                 " links=", page->IsLinked());
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                Widget(page->GetWidget(w), w, 2);
        }
    }

    const CFolderSet& m_folders;
    const BitmapDescriber& m_bitmaps;
    bool m_panelTypes;
    // From bitmap index to the number printed for it. Each Describer starts empty, so each tree
    // counts from 1.
    std::map<int, int> m_seen;
    std::vector<std::string> m_lines;
};

} // namespace

std::vector<std::string> DescribeTree(const CFolderSet& folders, const TreeDescription& how) {
    return Describer(folders, how).Run();
}

::testing::AssertionResult TreesEqual(const CFolderSet& expected, const CFolderSet& actual,
                                      const TreeDescription& expectedHow,
                                      const TreeDescription& actualHow) {
    const auto a = DescribeTree(expected, expectedHow);
    const auto b = DescribeTree(actual, actualHow);
    // Runs to the end of the longer list. With five lines against four, the fifth is paired with
    // "<end>", so a missing tail counts as a difference. The walk stops at the first mismatch,
    // because one extra line shifts all that follow.
    for (size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string& x = i < a.size() ? a[i] : std::string("<end>");
        const std::string& y = i < b.size() ? b[i] : std::string("<end>");
        if (x != y) {
            return ::testing::AssertionFailure() << "trees differ at line " << i + 1
                                                 << "\n  expected: " << x << "\n  actual:   " << y;
        }
    }
    return ::testing::AssertionSuccess();
}

// Folders and pages get the range test alone, frames the orientation test alone, and items both.
// Null folders and children that are not pages are passed over without a line, unlike in a
// description.
std::vector<std::string> GeometryOutOfBounds(const CFolderSet& folders) {
    std::vector<std::string> out;
    // Both limits belong to the range, and sizes are held to the same range as positions.
    const auto inBounds = [](int v) { return v >= -kMaxFileCoordinate && v <= kMaxFileCoordinate; };
    const auto check = [&](const std::string& what, const CPoint& at, const CDimension& size) {
        if (!inBounds(at.x) || !inBounds(at.y) || !inBounds(size.GetWidth()) ||
            !inBounds(size.GetHeight()))
            out.push_back(what + " at " + std::to_string(at.x) + "," + std::to_string(at.y) +
                          " size " + std::to_string(size.GetWidth()) + "x" +
                          std::to_string(size.GetHeight()));
    };
    // Equal edges pass: left 10 with right 10 is an empty but upright rectangle, while left 10
    // with right 9 is reported.
    const auto upright = [&](const std::string& what, const CRect& r) {
        if (r.right < r.left || r.bottom < r.top)
            out.push_back(what + " inside out: " + std::to_string(r.left) + "," +
                          std::to_string(r.top) + " to " + std::to_string(r.right) + "," +
                          std::to_string(r.bottom));
    };
    for (int f = 0; f < folders.GetNrOfFolders(); ++f) {
        const CFolder* device = folders.GetFolder(f);
        if (!device)
            continue;
        const std::string name = "folder " + std::to_string(f);
        check(name, device->GetPosition(), device->GetDimension(false));
        for (int p = 0; p < device->GetNrOfFolders(); ++p) {
            const auto* page = dynamic_cast<const CFolderPage*>(device->GetFolder(p));
            if (!page)
                continue;
            const std::string pageName = name + " page " + std::to_string(p);
            check(pageName, page->GetPosition(), page->GetDimension(false));
            for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
                const CWidget* item = page->GetWidget(w);
                const std::string itemName = pageName + " item " + std::to_string(w);
                check(itemName, item->GetPosition(false), item->GetDimension(false));
                // The range test reads the position and size asked for with false, this one the
                // zoomed rectangle, so one item can give two lines.
                upright(itemName, item->GetZoomedRect());
            }
            for (int g = 0; g < page->GetNrOfWidgetFrames(); ++g)
                if (const CWidgetFrame* frame = page->GetWidgetFrame(g))
                    upright(pageName + " frame " + std::to_string(g), frame->GetFrameCoord());
        }
    }
    return out;
}

} // namespace izav::test
