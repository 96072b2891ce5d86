// Two network documents side by side for the clipboard tests, with bitmap
// resources, a scripted message box and an installed fake application, and
// a checker of the link-count rule: every target's count equals the number
// of counted aliases of the configuration that name it.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/model.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/fake_services.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace izav::test {

// Walks a document's tree: recounts the aliases that count (they have a
// document and every target their type needs) and compares with the counts
// the targets hold. Empty when they agree, else one line per difference.
class LinkCountCheck {
public:
    static std::string Run(CDocBase& doc) {
        LinkCountCheck check;
        for (int i = 0; i < doc.GetNrOfFolders(); ++i)
            check.WalkFolder(doc.GetFolder(i));
        std::string out;
        for (const auto& [target, held] : check.m_held) {
            const int expected = check.m_expected.count(target) ? check.m_expected.at(target) : 0;
            if (held.count != expected)
                out += held.name + " holds " + std::to_string(held.count) + ", aliases " +
                       std::to_string(expected) + "\n";
        }
        for (const auto& [target, expected] : check.m_expected)
            if (!check.m_held.count(target))
                out += "an alias names an object outside the tree\n";
        return out;
    }

private:
    struct Held {
        std::string name;
        int count;
    };

    void WalkFolder(CFolder* folder) {
        if (!folder)
            return;
        m_held[folder] = {"folder " + folder->GetFolderName(), folder->IsLinked()};
        for (int k = 0; k < folder->GetNrOfHardkeys(); ++k)
            if (CHardkey* key = folder->GetHardkey(k)) {
                m_held[key] = {"key " + key->GetHardkeyName(), key->IsLinked()};
                WalkActions(key->GetActionSet());
            }
        if (auto* device = dynamic_cast<CFolderDevice*>(folder))
            WalkActions(device->GetActionSet());
        if (auto* page = dynamic_cast<CFolderPage*>(folder))
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(w))) {
                    m_held[button] = {"button " + button->GetLabel(), button->IsLinked()};
                    WalkActions(button->GetActionSet());
                }
        for (int i = 0; i < folder->GetNrOfFolders(); ++i)
            WalkFolder(folder->GetFolder(i));
    }

    void WalkActions(const CActionSet& actions) {
        for (int i = 0; i < actions.GetNrOfActions(); ++i) {
            const auto* alias = dynamic_cast<const CActionAlias*>(actions.GetAction(i));
            if (!alias || !alias->GetDocument())
                continue;
            const void* device = alias->GetFolderDevice();
            const void* page = alias->GetFolderPage();
            const void* button = alias->GetWidgetButton();
            const void* key = alias->GetHardkey();
            switch (alias->GetAliasType()) {
            case ALIAS_JUMP:
                if (device && page)
                    Count({device, page});
                break;
            case ALIAS_BUTTON:
                if (device && page && button)
                    Count({device, page, button});
                break;
            case ALIAS_HARDKEY:
                if (device && key)
                    Count({device, key});
                break;
            default:
                break;
            }
        }
    }

    void Count(std::initializer_list<const void*> targets) {
        for (const void* t : targets)
            ++m_expected[t];
    }

    std::map<const void*, Held> m_held;
    std::map<const void*, int> m_expected;
};

// Walks a document's tree: counts the bitmap indexes its items hold and
// compares with the reference counts of its store. Empty when they agree.
inline std::string BitmapCountCheck(CDocBase& doc) {
    std::map<int, int> held;
    const auto countItem = [&](const CWidget* item) {
        if (!item || item->GetBitmapStore() != doc.GetBitmapSet())
            return;
        if (const auto* panel = dynamic_cast<const CWidgetPanel*>(item)) {
            if (panel->GetPanelBitmap() >= 0)
                ++held[panel->GetPanelBitmap()];
            return;
        }
        const int states = dynamic_cast<const CWidgetButton*>(item) ? 4 : 8;
        for (int s = 0; s < states; ++s)
            if (item->GetBitmap(s) >= 0)
                ++held[item->GetBitmap(s)];
    };
    std::function<void(const CFolder*)> walk = [&](const CFolder* folder) {
        if (!folder)
            return;
        if (const auto* page = dynamic_cast<const CFolderPage*>(folder))
            for (int w = 0; w < page->GetNrOfWidgets(); ++w)
                countItem(page->GetWidget(w));
        for (int i = 0; i < folder->GetNrOfFolders(); ++i)
            walk(folder->GetFolder(i));
    };
    for (int i = 0; i < doc.GetNrOfFolders(); ++i)
        walk(doc.GetFolder(i));
    std::string out;
    for (int i = 0; i < doc.GetNrOfBitmaps(); ++i) {
        const CCeBitmap* bitmap = doc.GetBitmap(i);
        const int count = held.count(i) ? held[i] : 0;
        if ((bitmap ? bitmap->GetRef() : 0) != count)
            out += "bitmap " + std::to_string(i) + " counts " +
                   std::to_string(bitmap ? bitmap->GetRef() : 0) + ", items hold " +
                   std::to_string(count) + "\n";
    }
    for (const auto& [index, count] : held)
        if (!doc.GetBitmap(index))
            out += "an item holds the empty slot " + std::to_string(index) + "\n";
    return out;
}

// A document with a root, a device "TV" with pages "Main" and "Extra", and
// a bitmap resource per id on request.
struct ClipboardDocs {
    TempHome home;
    FakeApplication app;
    FakeResources resources;
    ScriptedNotifier notifier;
    std::unique_ptr<CDocRIV4100> a = MakeDoc();
    std::unique_ptr<CDocRIV4100> b = MakeDoc();

    static std::unique_ptr<CDocRIV4100> MakeDoc() {
        auto doc = std::make_unique<CDocRIV4100>();
        auto root = std::make_unique<CFolderHome>();
        root->SetFolderType(FOLDER_ROOT);
        root->SetFolderName("Root");
        doc->AddFolder(std::move(root));
        CFolderDevice* tv = AddDevice(*doc, "TV");
        AddPage(*tv, "Main");
        AddPage(*tv, "Extra");
        return doc;
    }

    static CFolderDevice* Device(CDocBase& doc, int n = 0) {
        return dynamic_cast<CFolderDevice*>(doc.GetFolder(1 + n));
    }
    static CFolderPage* Page(CDocBase& doc, int page, int device = 0) {
        return dynamic_cast<CFolderPage*>(Device(doc, device)->GetFolder(page));
    }

    // A button on the page with a state-0 bitmap (resource `bitmapId`), a
    // pressed-state bitmap (`bitmapId + 1`) and a delay action.
    static CWidgetButton* AddBitmapButton(CDocBase& doc, CFolderPage& page, int bitmapId,
                                          const std::string& label) {
        CWidgetButton* button = AddButton(page, 10, 20);
        button->SetLabel(label);
        const int up = doc.SetBitmap(bitmapId);
        const int down = doc.SetBitmap(bitmapId + 1);
        button->SetBitmap(0, up, doc.GetBitmapDimension(up));
        button->SetBitmap(1, down, CDimension());
        button->AddAction(MakePlainAction(0));
        return button;
    }
};

} // namespace izav::test
