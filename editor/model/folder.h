// The folder tree of a configuration. The document keeps the top of the tree
// in a CFolderSet: entry 0 the root (CFolderHome), then the home device and
// the devices (CFolderDevice), whose sub-folders are their pages
// (CFolderPage). CFolder is the common part: name, type code, real and zoomed
// dimension, sub-folders, hard keys and the link count of an alias target.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/model/geometry.h"
#include "editor/model/hardkey.h"
#include "editor/model/links.h"
#include "editor/model/model_codes.h"
#include "editor/model/values.h"

class IModelOwner;
class CFolder;

// Owns its folders, in order. Slots may be empty after SetFolderToNULL or an
// insert past the end; every walk skips them.
class CFolderSet {
public:
    explicit CFolderSet(CFolder* ownerFolder = nullptr) : m_ownerFolder(ownerFolder) {}
    ~CFolderSet();
    CFolderSet(const CFolderSet&) = delete;
    CFolderSet& operator=(const CFolderSet&) = delete;

    int GetNrOfFolders() const { return static_cast<int>(m_folders.size()); }
    // Null outside 0..count-1 and for an empty slot.
    CFolder* GetFolder(int index) const;
    // Adds the default hard keys when the rule applies (see AddDefaultHardkeys)
    // and `noDefaultHardkeys` is false, appends, returns the index; -1 for null.
    int AddFolder(std::unique_ptr<CFolder> folder, bool noDefaultHardkeys = false);
    // The same rule, then inserts at the index; an index at or past the end
    // grows the array with empty slots before it. False for null or a
    // negative index.
    bool InserFolderAt(int index, std::unique_ptr<CFolder> folder, bool noDefaultHardkeys = false);
    // Inserts without the hard-key rule; a null folder is ignored (false).
    bool InsertElement(int index, std::unique_ptr<CFolder> folder);
    // Appends the five default keys (Volume +, Volume -, Channel +, Channel -,
    // Mute; IDs 14600..14604) to the folder whatever its type.
    static void AddHardkeysRIV4100(CFolder* folder);
    // True when a folder added now would receive the default keys: it has a
    // document, the document is exactly of the network family, and its type
    // is 10 (home device) or 2 (device).
    static bool TakesDefaultHardkeys(const CFolder* folder);
    // Exchanges: for a non-null folder and an index inside the array the set
    // takes it and `folder` receives the previous occupant; else false.
    bool SetFolder(int index, std::unique_ptr<CFolder>& folder);
    // Empties the slot and hands the folder back; null out of range.
    std::unique_ptr<CFolder> SetFolderToNULL(int index);
    // Remove the slot and hand the folder back (the gap closes); null out of
    // range.
    std::unique_ptr<CFolder> RemoveElement(int index) { return DetachFolder(index); }
    std::unique_ptr<CFolder> DetachFolder(int index);
    // Deletes the folder and closes the gap; false out of range.
    bool RemoveFolder(int index);
    void RemoveAllFolders();
    // The first slot holding the folder; -1 when none (or null).
    int FindFolder(const CFolder* folder) const;

    CFolder* GetOwnerFolder() const { return m_ownerFolder; }

private:
    void Hold(CFolder* folder);
    void Release(CFolder* folder);
    void ApplyDefaultHardkeys(CFolder* folder, bool noDefaultHardkeys);

    std::vector<std::unique_ptr<CFolder>> m_folders;
    CFolder* m_ownerFolder;
};

class CFolder {
public:
    CFolder();
    // Forgets the aliases naming it, deletes its hard keys (with their
    // actions), then its sub-folders.
    virtual ~CFolder();
    CFolder(const CFolder&) = delete; // folders are copied field by field
    CFolder& operator=(const CFolder&) = delete;

    int GetFolderType() const { return m_folderType; }
    // Accepts 0..7 and 9..13.
    bool SetFolderType(int type);
    std::string GetFolderName() const { return m_name; }
    void SetFolderName(const std::string& name) { m_name = name; }

    int GetNrOfFolders() const { return m_subFolders.GetNrOfFolders(); }
    CFolder* GetFolder(int index) const { return m_subFolders.GetFolder(index); }
    // Index of the first sub-folder slot holding this very folder; -1.
    int FindSubFolder(const CFolder* folder) const;
    // Gives the folder this folder's document and this folder as parent, then
    // appends it with the default hard keys allowed; -1 for null.
    int AddFolder(std::unique_ptr<CFolder> folder);
    // The same, inserting at the index; false for null or a negative index.
    bool InserFolderAt(int index, std::unique_ptr<CFolder> folder);
    // Removes the sub-folder slot (the gap closes) and hands the folder back;
    // null out of range.
    std::unique_ptr<CFolder> DetachFolder(int index);
    void RemoveAllFolders() { m_subFolders.RemoveAllFolders(); }
    CFolderSet& GetSubFolders() { return m_subFolders; }
    const CFolderSet& GetSubFolders() const { return m_subFolders; }

    int GetNrOfHardkeys() const { return m_hardkeys.GetNrOfHardkeys(); }
    CHardkey* GetHardkey(int index) const { return m_hardkeys.GetHardkey(index); }
    // Gives the key this folder's document, appends it, returns its index;
    // -1 for null.
    int AddHardkey(std::unique_ptr<CHardkey> hardkey);
    // Exchange semantics of CHardkeySet::SetHardkey (false for null).
    bool SetHardkey(int index, std::unique_ptr<CHardkey>& hardkey);
    void RemoveAllHardkeys() { m_hardkeys.RemoveAllHardkeys(); }
    CHardkeySet& GetHardkeySet() { return m_hardkeys; }
    const CHardkeySet& GetHardkeySet() const { return m_hardkeys; }

    int IncreaseLink() { return ++m_linkCount; }
    int DecreaseLink() { return --m_linkCount; }
    int IsLinked() const { return m_linkCount; }
    CAliasLinkList& GetAliasLinks() { return m_aliasLinks; }

    IModelOwner* GetDocument() const { return m_document; }
    void SetDocument(IModelOwner* document) { m_document = document; }
    // Gives the document to this folder and everything below it: sub-folders,
    // hard keys, actions and page items.
    void SetDocumentDeep(IModelOwner* document);
    // The stored parent (set by AddFolder/InserFolderAt; a page's own
    // GetParentFolder looks the page up in the document instead).
    CFolder* GetParentFolder() const { return m_parentFolder; }
    void SetParentFolder(CFolder* folder) { m_parentFolder = folder; }
    float GetZoomFactor() const;

    CDimension GetDimension(bool zoomed) const { return zoomed ? m_zoomedDimension : m_dimension; }
    void SetDimension(const CDimension& dimension, bool zoomed);
    void SetDimension(int width, int height, bool zoomed);
    CPoint GetPosition() const { return CPoint{m_x, m_y}; }
    void SetPosition(const CPoint& point) { SetPosition(point.x, point.y); }
    void SetPosition(int x, int y);

    // "[" + name + "]".
    static std::string SetHiddenFolderName(const std::string& name);
    // The name without its first and last character ("[Hall]" -> "Hall"); a
    // name of fewer than two characters gives "".
    static std::string RemoveHiddenFolderName(const std::string& name);

    void SetNextID(int id) { m_nextID = id; }
    int GetNextID() const { return m_nextID; }
    void SetFirstPageID(int id) { m_firstPageID = id; }
    int GetFirstPageID() const { return m_firstPageID; }

    // The set holding this folder, null while none does. Kept by CFolderSet.
    CFolderSet* GetHolderSet() const { return m_holder; }

protected:
    // Tells every alias naming this folder that it is gone. Each most-derived
    // destructor calls it first, so the aliases never see a half-destroyed
    // target.
    void ForgetAliases() { m_aliasLinks.ForgetAll(); }

private:
    friend class CFolderSet;
    CAliasLinkList m_aliasLinks;
    CFolderSet m_subFolders{this};
    int m_folderType = -1;
    std::string m_name;
    int m_linkCount = 0;
    int m_x = 0;
    int m_y = 0;
    CDimension m_dimension;
    CDimension m_zoomedDimension;
    CHardkeySet m_hardkeys{this};
    IModelOwner* m_document = nullptr;
    CFolder* m_parentFolder = nullptr;
    int m_nextID = 0;
    int m_firstPageID = 0;
    CFolderSet* m_holder = nullptr;
};

class CActionSet;

// Calls fn for every action set at and below folder: its hard keys', a
// device's own, a page's buttons', then those of its sub-folders, in order.
void ForEachActionSet(CFolder& folder, const std::function<void(CActionSet&)>& fn);

// The root folder of a configuration; its extended data is the home device's
// code database selection.
class CFolderHome : public CFolder {
public:
    CFolderHome() = default;
    ~CFolderHome() override;
    CExtendedData GetExtendedData() const { return m_extendedData; }
    void SetExtendedData(const CExtendedData& data) { m_extendedData = data; }

private:
    CExtendedData m_extendedData;
};
