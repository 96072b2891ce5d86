/*
 * Keeps a tree of folders in which each set owns its folders through unique_ptr slots, and each
 * folder holds a further set for its sub-folders. CFolder's insert methods stamp document and
 * parent on the new folder and then pass it to the set, which may add default hard keys, records
 * itself as holder and stores the pointer. Type and document must therefore be in place before a
 * folder is handed over. Removal clears the holder again and gives ownership back or destroys the
 * folder. Two recursive walks at and below a folder serve document changes and action sets.
 */
#include "editor/model/folder.h"

#include <utility>

#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/model_owner.h"
#include "editor/model/owned_index.h"
#include "editor/model/trace_log.h"
#include "editor/model/widget_button.h"

// ---- CFolderSet ----

CFolderSet::~CFolderSet() {
    RemoveAllFolders();
}

void CFolderSet::Hold(CFolder* folder) {
    if (folder)
        folder->m_holder = this;
}

// Clears the back pointer only while it still names this set, so a folder that another set has
// since taken keeps its new holder.
void CFolderSet::Release(CFolder* folder) {
    if (folder && folder->m_holder == this)
        folder->m_holder = nullptr;
}

CFolder* CFolderSet::GetFolder(int index) const {
    if (index < 0 || index >= GetNrOfFolders())
        return nullptr;
    return m_folders[static_cast<size_t>(index)].get();
}

// Reads the document and type the folder has at this moment; a folder without a document gets no
// keys, and setting either one later does not add them.
bool CFolderSet::TakesDefaultHardkeys(const CFolder* folder) {
    if (!folder || !folder->GetDocument() || !folder->GetDocument()->IsNetworkFamily())
        return false;
    const int type = folder->GetFolderType();
    return type == FOLDER_HOME_DEVICE || type == FOLDER_DEVICE;
}

void CFolderSet::ApplyDefaultHardkeys(CFolder* folder, bool noDefaultHardkeys) {
    if (!noDefaultHardkeys && TakesDefaultHardkeys(folder))
        AddHardkeysRIV4100(folder);
}

int CFolderSet::AddFolder(std::unique_ptr<CFolder> folder, bool noDefaultHardkeys) {
    IZAV_TRACE_FN("CFolderSet::AddFolder");
    if (!folder)
        return -1;
    // Must run before the move below, which leaves `folder` null.
    ApplyDefaultHardkeys(folder.get(), noDefaultHardkeys);
    Hold(folder.get());
    m_folders.push_back(std::move(folder));
    return GetNrOfFolders() - 1;
}

bool CFolderSet::InserFolderAt(int index, std::unique_ptr<CFolder> folder, bool noDefaultHardkeys) {
    IZAV_TRACE_FN("CFolderSet::InserFolderAt");
    if (!folder || index < 0)
        return false;
    ApplyDefaultHardkeys(folder.get(), noDefaultHardkeys);
    return InsertElement(index, std::move(folder));
}

// Slots from `index` on move up by one when the index lies inside the array. The holder is
// recorded first, since the pointer is null once moved.
bool CFolderSet::InsertElement(int index, std::unique_ptr<CFolder> folder) {
    IZAV_TRACE_FN("CFolderSet::InsertElement");
    if (!folder || index < 0)
        return false;
    Hold(folder.get());
    if (index >= GetNrOfFolders()) {
        if (index > GetNrOfFolders())
            IZAV_TRACE(TRACE_ERROR, "CFolderSet::InsertElement: past the end, empty slots left");
        // With 3 slots and index 5, this grows the array to 5, leaving slots 3 and 4 null, and the
        // push puts the folder at 5. With index 3 the resize changes nothing and the push is a
        // plain append.
        m_folders.resize(static_cast<size_t>(index));
        m_folders.push_back(std::move(folder));
    } else {
        m_folders.insert(m_folders.begin() + index, std::move(folder));
    }
    return true;
}

// Does not look for keys already present, so a second call on the same folder appends another
// five.
void CFolderSet::AddHardkeysRIV4100(CFolder* folder) {
    IZAV_TRACE_FN("CFolderSet::AddHardkeysRIV4100");
    if (!folder)
        return;
    static const struct {
        const char* name;
        int id;
    } kKeys[] = {
        {"Volume +", HARDKEY_ID_VOLUME_UP},
        {"Volume -", HARDKEY_ID_VOLUME_DOWN},
        {"Channel +", HARDKEY_ID_CHANNEL_UP},
        {"Channel -", HARDKEY_ID_CHANNEL_DOWN},
        {"Mute", HARDKEY_ID_MUTE},
    };
    for (const auto& k : kKeys) {
        auto key = std::make_unique<CHardkey>();
        key->SetHardkeyType(HARDKEY_HARD);
        key->SetHardkeyName(k.name);
        key->SetHardkeyID(k.id);
        key->SetProgramable(true);
        // Goes through CFolder::AddHardkey so that the key also receives the folder's document.
        folder->AddHardkey(std::move(key));
    }
}

// On false, `folder` stays with the caller untouched. On success it holds the former occupant, or
// null if the slot was empty. The default hard-key rule is not applied here.
bool CFolderSet::SetFolder(int index, std::unique_ptr<CFolder>& folder) {
    IZAV_TRACE_FN("CFolderSet::SetFolder");
    if (!folder || index < 0 || index >= GetNrOfFolders())
        return false;
    auto& slot = m_folders[static_cast<size_t>(index)];
    Release(slot.get());
    Hold(folder.get());
    std::swap(slot, folder);
    return true;
}

std::unique_ptr<CFolder> CFolderSet::SetFolderToNULL(int index) {
    IZAV_TRACE_FN("CFolderSet::SetFolderToNULL");
    if (index < 0 || index >= GetNrOfFolders())
        return nullptr;
    // The moved-from slot is null but stays in the array, so the indexes of the other folders do
    // not change.
    auto taken = std::move(m_folders[static_cast<size_t>(index)]);
    Release(taken.get());
    return taken;
}

std::unique_ptr<CFolder> CFolderSet::DetachFolder(int index) {
    IZAV_TRACE_FN("CFolderSet::DetachFolder");
    if (index < 0 || index >= GetNrOfFolders())
        return nullptr;
    auto it = m_folders.begin() + index;
    auto taken = std::move(*it);
    // Erases just the emptied pointer, as the folder itself is already in `taken`; later folders
    // move down by one index.
    m_folders.erase(it);
    Release(taken.get());
    return taken;
}

bool CFolderSet::RemoveFolder(int index) {
    IZAV_TRACE_FN("CFolderSet::RemoveFolder");
    if (index < 0 || index >= GetNrOfFolders())
        return false;
    // Detaching first means the folder's destructor runs when it is out of the array and has no
    // holder.
    DetachFolder(index).reset();
    return true;
}

void CFolderSet::RemoveAllFolders() {
    IZAV_TRACE_FN("CFolderSet::RemoveAllFolders");
    // The array is emptied before the first folder is destroyed, so code reached from a folder's
    // destructor finds an empty set rather than half-deleted slots.
    auto folders = std::move(m_folders);
    m_folders.clear();
    for (auto& folder : folders) {
        Release(folder.get());
        folder.reset();
    }
}

int CFolderSet::FindFolder(const CFolder* folder) const {
    return izav::model::IndexOfOwned(m_folders, folder);
}

// ---- CFolder ----

CFolder::CFolder() {
    IZAV_TRACE_FN("CFolder::CFolder");
}

CFolder::~CFolder() {
    IZAV_TRACE_FN("CFolder::~CFolder");
    // Derived parts are already destroyed here, so a dynamic_cast to CFolderDevice or CFolderPage
    // would give null. The explicit calls below delete hard keys before sub-folders whatever the
    // order of the members.
    ForgetAliases();
    m_hardkeys.RemoveAllHardkeys();
    m_subFolders.RemoveAllFolders();
}

// A rejected code leaves the previous type in place; the initial -1 cannot be set again through
// here.
bool CFolder::SetFolderType(int type) {
    IZAV_TRACE_FN("CFolder::SetFolderType");
    if (type < 0 || type > 13 || type == 8)
        return false;
    m_folderType = type;
    return true;
}

int CFolder::FindSubFolder(const CFolder* folder) const {
    IZAV_TRACE_FN("CFolder::FindSubFolder");
    return m_subFolders.FindFolder(folder);
}

int CFolder::AddFolder(std::unique_ptr<CFolder> folder) {
    IZAV_TRACE_FN("CFolder::AddFolder");
    if (!folder)
        return -1;
    // Has to precede the set's AddFolder: the hard-key rule reads the folder's document, and
    // without one a device would get no default keys.
    folder->SetDocument(m_document);
    folder->SetParentFolder(this);
    return m_subFolders.AddFolder(std::move(folder), false);
}

bool CFolder::InserFolderAt(int index, std::unique_ptr<CFolder> folder) {
    IZAV_TRACE_FN("CFolder::InserFolderAt");
    if (!folder || index < 0)
        return false;
    folder->SetDocument(m_document);
    folder->SetParentFolder(this);
    return m_subFolders.InserFolderAt(index, std::move(folder), false);
}

std::unique_ptr<CFolder> CFolder::DetachFolder(int index) {
    IZAV_TRACE_FN("CFolder::DetachFolder");
    return m_subFolders.DetachFolder(index);
}

int CFolder::AddHardkey(std::unique_ptr<CHardkey> hardkey) {
    IZAV_TRACE_FN("CFolder::AddHardkey");
    if (!hardkey)
        return -1;
    hardkey->SetDocument(m_document);
    return m_hardkeys.AddHardkey(std::move(hardkey));
}

bool CFolder::SetHardkey(int index, std::unique_ptr<CHardkey>& hardkey) {
    IZAV_TRACE_FN("CFolder::SetHardkey");
    return m_hardkeys.SetHardkey(index, hardkey);
}

// SetDocument changes a single folder's pointer; this one recurses. Items owned by a derived class
// are reached by dynamic_cast, so a new folder class with its own items needs a branch here.
void CFolder::SetDocumentDeep(IModelOwner* document) {
    IZAV_TRACE_FN("CFolder::SetDocumentDeep");
    m_document = document;
    for (int i = 0; i < m_hardkeys.GetNrOfHardkeys(); ++i)
        if (CHardkey* key = m_hardkeys.GetHardkey(i))
            key->SetDocument(document);
    if (auto* device = dynamic_cast<CFolderDevice*>(this))
        for (int i = 0; i < device->GetNrOfActions(); ++i)
            if (CAction* action = device->GetAction(i))
                action->SetDocument(document);
    if (auto* page = dynamic_cast<CFolderPage*>(this))
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (CWidget* widget = page->GetWidget(i))
                widget->SetDocument(document);
    for (int i = 0; i < m_subFolders.GetNrOfFolders(); ++i)
        if (CFolder* folder = m_subFolders.GetFolder(i))
            folder->SetDocumentDeep(document);
}

float CFolder::GetZoomFactor() const {
    return m_document ? m_document->GetZoomFactor() : 0.0f;
}

// Stores both sizes, deriving the one not given from the zoom factor at the time of the call; a
// later zoom change does not update them. Without a document the factor is 0.
void CFolder::SetDimension(const CDimension& dimension, bool zoomed) {
    IZAV_TRACE_FN("CFolder::SetDimension");
    const float factor = GetZoomFactor();
    m_dimension = zoomed ? izav::ZoomOut(dimension, factor) : dimension;
    m_zoomedDimension = zoomed ? dimension : izav::ZoomIn(dimension, factor);
}

void CFolder::SetDimension(int width, int height, bool zoomed) {
    // CDimension takes height first, the reverse of this method's parameters.
    SetDimension(CDimension(height, width), zoomed);
}

void CFolder::SetPosition(int x, int y) {
    IZAV_TRACE_FN("CFolder::SetPosition");
    m_x = x;
    m_y = y;
}

std::string CFolder::SetHiddenFolderName(const std::string& name) {
    IZAV_TRACE_FN("CFolder::SetHiddenFolderName");
    return "[" + name + "]";
}

std::string CFolder::RemoveHiddenFolderName(const std::string& name) {
    IZAV_TRACE_FN("CFolder::RemoveHiddenFolderName");
    // Keeps size() - 2 from wrapping around. Brackets are not checked: "Hall" would come back as
    // "al".
    if (name.size() < 2)
        return std::string();
    return name.substr(1, name.size() - 2);
}

// ---- CFolderHome ----

CFolderHome::~CFolderHome() {
    IZAV_TRACE_FN("CFolderHome::~CFolderHome");
}

// ---- Walks ----

void ForEachActionSet(CFolder& folder, const std::function<void(CActionSet&)>& fn) {
    for (int i = 0; i < folder.GetNrOfHardkeys(); ++i)
        if (CHardkey* key = folder.GetHardkey(i))
            fn(key->GetActionSet());
    if (auto* device = dynamic_cast<CFolderDevice*>(&folder))
        fn(device->GetActionSet());
    if (auto* page = dynamic_cast<CFolderPage*>(&folder))
        for (int i = 0; i < page->GetNrOfWidgets(); ++i)
            if (auto* button = dynamic_cast<CWidgetButton*>(page->GetWidget(i)))
                fn(button->GetActionSet());
    for (int i = 0; i < folder.GetNrOfFolders(); ++i)
        if (CFolder* sub = folder.GetFolder(i))
            ForEachActionSet(*sub, fn);
}
