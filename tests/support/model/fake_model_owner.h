// A stand-in for the document in model tests: a settable zoom factor and
// family, the top-level folder set, and a record of released bitmap indexes.
#pragma once

#include <vector>

#include "editor/model/folder.h"
#include "editor/model/model_owner.h"

namespace izav::test {

class FakeModelOwner : public IModelOwner {
public:
    float zoom = 1.0f;
    bool network = true;
    // Every index handed to RemoveBitmap, in call order.
    std::vector<int> released;

    float GetZoomFactor() const override { return zoom; }
    bool RemoveBitmap(int index) override {
        released.push_back(index);
        return true;
    }
    CFolderSet* GetTopFolders() override { return &top; }
    bool IsNetworkFamily() const override { return network; }
    // Only compared, never dereferenced.
    CBitmapSet* GetBitmapSet() override { return reinterpret_cast<CBitmapSet*>(&m_storeTag); }

    // Another store's identity, for items kept outside the document.
    static CBitmapSet* OtherStore() {
        static char tag;
        return reinterpret_cast<CBitmapSet*>(&tag);
    }

private:
    char m_storeTag = 0;

public:
    // Declared last: the tree goes before the rest of the fake.
    CFolderSet top;
};

} // namespace izav::test
