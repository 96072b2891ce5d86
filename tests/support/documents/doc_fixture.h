// A network document with recording views and an installed fake
// application, as most document tests need it: construct, call NewDocument,
// then drive the document and read `app.log`.
#pragma once

#include <memory>

#include "editor/documents/doc_riv4100.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "support/documents/fake_services.h"
#include "support/temp_home.h"

namespace izav::test {

inline std::string PageNameOf(const CFolderPage* page) {
    return page ? page->GetFolderName() : std::string("(none)");
}

struct DocFixture {
    TempHome home; // private settings: the password setting comes from here
    FakeApplication app;
    FakeLayoutView layout{app.log, PageNameOf};
    FakeTreeView tree{app.log};
    std::unique_ptr<CDocRIV4100> doc = std::make_unique<CDocRIV4100>();

    DocFixture() {
        doc->SetDocTemplateName(kDocTypeNameRIV4100);
        doc->AddView(&layout);
        doc->AddView(&tree);
    }

    CDocRIV4100& NewDocument() {
        doc->OnNewDocument();
        app.log.Clear();
        return *doc;
    }

    // Gives the root the two overview template pages and the system page
    // (sub-folders 0, 1 and 2), as an imported configuration carries them.
    CFolderPage* AddSystemPages() {
        CFolder* root = doc->GetFolder(0);
        CFolderPage* system = nullptr;
        for (auto [type, name] : {std::pair{11, "Device Template"}, std::pair{12, "Page Template"},
                                  std::pair{6, "System page"}}) {
            auto page = std::make_unique<CFolderPage>();
            page->SetFolderType(type);
            page->SetFolderName(name);
            page->SetDocument(doc.get());
            page->SetDimension(582, 468, false);
            CFolderPage* raw = page.get();
            root->AddFolder(std::move(page));
            system = raw;
        }
        return system;
    }
};

} // namespace izav::test
