// What the configuration files need of the document they read or write. The
// document class implements it; the files layer never sees the document
// itself, so it builds and tests without the document layer.
#pragma once

#include <filesystem>
#include <memory>

#include "editor/model/folder.h"
#include "editor/model/model_owner.h"
#include "editor/model/records.h"
#include "editor/model/values.h"
#include "editor/model/widget.h"

class IConfigDocument : public IModelOwner {
public:
    // The full path of the document's file.
    virtual std::filesystem::path GetFileName() const = 0;

    // The colour at `index` of the document's colour table, 0 out of range.
    virtual COLORREF GetColor(int index) const = 0;

    // The configuration's system properties (settings, segment header, root).
    virtual CSysPropsZOR120& GetSystemProperties() = 0;

    // Gives `folder` (and everything below it) this document and appends it
    // to the top folders; a home device or device of the network family
    // receives the default hard keys unless `noDefaultHardkeys`.
    int AddFolder(std::unique_ptr<CFolder> folder, bool noDefaultHardkeys) {
        if (!folder)
            return -1;
        folder->SetDocumentDeep(this);
        return GetTopFolders()->AddFolder(std::move(folder), noDefaultHardkeys);
    }
};
