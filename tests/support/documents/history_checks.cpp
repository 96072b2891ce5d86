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

std::string NameOf(const void* target, CDocBase& doc) {
    if (!target)
        return "-";
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        if (!top)
            continue;
        if (top == target)
            return top->GetFolderName();
        for (int k = 0; k < top->GetNrOfHardkeys(); ++k)
            if (top->GetHardkey(k) == target)
                return top->GetFolderName() + "/key" + std::to_string(k);
        for (int p = 0; p < top->GetNrOfFolders(); ++p) {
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

std::string Actions(CActionSet& set, CDocBase& doc) {
    std::ostringstream out;
    for (int i = 0; i < set.GetNrOfActions(); ++i) {
        CAction* action = set.GetAction(i);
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

std::vector<std::string> CheckLinkInvariant(CDocBase& doc) {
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
                if (alias->GetDocument() != &doc) {
                    problems.push_back("alias without the document in " + top->GetFolderName());
                    continue;
                }
                CFolderDevice* d = alias->GetFolderDevice();
                CFolderPage* p = alias->GetFolderPage();
                switch (alias->GetAliasType()) {
                case ALIAS_JUMP:
                    if (d && p)
                        ++expected[d], ++expected[p];
                    break;
                case ALIAS_BUTTON:
                    if (d && p && alias->GetWidgetButton())
                        ++expected[d], ++expected[p], ++expected[alias->GetWidgetButton()];
                    break;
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
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w)))
                    check(button, button->IsLinked(), NameOf(button, doc));
        }
    }
    return problems;
}

std::string ModelSnapshot(CDocBase& doc) {
    std::ostringstream out;
    for (int t = 0; t < doc.GetNrOfFolders(); ++t) {
        CFolder* top = doc.GetFolder(t);
        if (!top) {
            out << "null slot\n";
            continue;
        }
        out << "top '" << top->GetFolderName() << "' type " << top->GetFolderType() << " links "
            << top->IsLinked() << " keys " << top->GetNrOfHardkeys();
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
    std::vector<std::string> store;
    for (int i = 0; i < doc.GetNrOfBitmaps(); ++i)
        if (const CCeBitmap* bitmap = doc.GetBitmap(i))
            store.push_back(BitmapOf(doc, i) + " refs " + std::to_string(bitmap->GetRef()));
    std::sort(store.begin(), store.end());
    for (const auto& line : store)
        out << "bitmap " << line << "\n";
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
