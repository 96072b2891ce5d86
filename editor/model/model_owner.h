// What the configuration model needs of the document that owns it. The
// document class implements this; the model never sees the document itself,
// so it builds and tests without the document layer.
#pragma once

class CBitmapSet;
class CFolderSet;

class IModelOwner {
public:
    virtual ~IModelOwner() = default;

    // The document's zoom factor (1.0 for a new document). The model treats 0
    // as 1.
    virtual float GetZoomFactor() const = 0;

    // Releases one reference to the bitmap at `index` in the document's store;
    // false for an empty slot or a bad index.
    virtual bool RemoveBitmap(int index) = 0;

    // The document's top-level folders: entry 0 the root, then the home device
    // and the devices. Never null while the document lives.
    virtual CFolderSet* GetTopFolders() = 0;

    // True when the document is exactly the network-family document (not a
    // class derived from it); decides the default hard keys of new devices.
    virtual bool IsNetworkFamily() const = 0;

    // The document's bitmap store; items record it to know which store their
    // bitmap indexes refer to.
    virtual CBitmapSet* GetBitmapSet() = 0;
};
