// What the configuration-file factories need of the document they write or
// read. The network document implements it (beside the model's IModelOwner,
// whose GetTopFolders and GetBitmapSet one override serves for both); the
// files layer never sees the document class, and tests use a small fake.
#pragma once

#include <filesystem>

class CBitmapSet;
class CFolderSet;
class CSysPropsZOR120;

class IFactoryDocument {
public:
    virtual ~IFactoryDocument() = default;

    // Entry 0 the root, then the home device and the devices; never null.
    virtual CFolderSet* GetTopFolders() = 0;
    // The document's bitmap store; never null.
    virtual CBitmapSet* GetBitmapSet() = 0;
    // The root, settings and segment header records; never null.
    virtual CSysPropsZOR120* GetSysProps() = 0;
    // The full path of the document's file; empty while it has none.
    virtual std::filesystem::path GetFileName() const = 0;
};
