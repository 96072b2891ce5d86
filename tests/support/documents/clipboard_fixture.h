// Two network documents side by side for the clipboard tests, with bitmap
// resources, a scripted message box and an installed fake application, and
// checkers of the link counts and the bitmap reference counts.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/model.h"
#include "support/documents/fake_bitmap_resources.h"
#include "support/documents/fake_services.h"
#include "support/documents/history_checks.h"
#include "support/model/config_builder.h"
#include "support/scripted_notifier.h"
#include "support/temp_home.h"

namespace izav::test {

// The link-count invariant as one text (empty when it holds).
struct LinkCountCheck {
    static std::string Run(CDocBase& doc) {
        std::string out;
        for (const std::string& line : CheckLinkInvariant(doc))
            out += line + "\n";
        return out;
    }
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
