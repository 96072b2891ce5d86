// The reader of configurations translated from older binary files: turns the
// translator's XML document (upper-case record elements, ids in each
// record's first attribute) into a network-family document's folder tree.
//
// The sections are read in the translator's order into objects kept by id
// (get-or-create, or lookup only where a reference must name something
// already read); then the tree is assembled from the four root references:
// the system module becomes the root, the home module the home device, then
// the device chain and the template chain with their page chains.
//
// A hand-made or hostile document never makes it crash, hang or own one
// object twice: each map owns its objects until the assembly places them
// (a placed object is placed once, whatever the references say), chains are
// followed with a visited set, an id that names an object of another kind is
// skipped with a trace, action lists are copied into every owner (never
// shared), numbers and texts are parsed with bounds, and bitmap paths are
// confined to the extracted folder. Whatever was not placed is freed at the
// end, after the link counts were raised for every alias, so the counts stay
// those the model keeps.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <pugixml.hpp>

#include "editor/files/bitmap_file_loads.h"
#include "editor/files/viz_reader.h"
#include "editor/model/widget.h"

class CAction;
class CActionAlias;
class CExtendedData;
class CFolder;
class CFolderDevice;
class CFolderPage;
class CHardkey;
class CWidget;
class CWidgetButton;
class CWidgetFrame;
class CWidgetPanel;
class CWidgetStatusField;
class IConfigDocument;

namespace izav {

// One object kept by id: owned until it is placed, referred to always.
template <class T> struct ImportSlot {
    std::unique_ptr<T> owned; // null once placed
    T* object = nullptr;
    int kind = 0;
};

// The whole import load of `document`'s file: see LoadConfigurationArchive.
// False also when the document holds no "ConfigurationFile" with a "Roots"
// section naming a home module, or the load was cancelled.
bool LoadImportedArchitecture(IConfigDocument* document, const VizLoadControl& control);

class CImportReader {
public:
    // The kinds an action or item is created with.
    enum ActionKind : int { kIRCode = 0, kAlias = 1, kBeep = 2, kDelay = 3 };
    enum ItemKind : int { kButton = 0, kPanel = 1, kStatusField = 2, kFrame = 4 };

    // `files` are the archive's (read in place, or the folder it was
    // extracted into); bitmap file names are resolved among them and nowhere
    // else.
    CImportReader(IConfigDocument& document, ConfigurationFiles files,
                  const VizLoadControl& control = {});
    ~CImportReader();
    CImportReader(const CImportReader&) = delete;
    CImportReader& operator=(const CImportReader&) = delete;

    enum class Result { Loaded, NoConfiguration, NoRoots, NoHome, Cancelled };

    // Walks `xml` and assembles the tree into the document, which should hold
    // no folders. With a result other than Loaded the document may hold a
    // partial tree; the caller removes it.
    Result Read(const pugi::xml_document& xml);

    // The dialect version of the last document read: 2 when its root element
    // said Version="2", else 0.
    int GetVersion() const { return m_version; }

    // The record id or reference target id of an element: its first
    // attribute read as a decimal number, whatever it is called; 0 (no
    // record) when it has none, or for a number below 1.
    static int32_t GetNodeID(const pugi::xml_node& node);

    // A STRING value: unchanged when it holds only letters, digits and
    // blanks; otherwise each "\x" with two hexadecimal digits becomes that
    // byte (a code of 0 is dropped), all other text stays.
    static std::string UnescapeText(const std::string& text);

    // The bytes of a "Code" text: a decimal count, then that many
    // hexadecimal numbers (low 8 bits each), separated by blanks; scanning
    // stops at ";". False (no code) for a count below 1, a count larger than
    // the numbers present, or a text over 9,999 characters.
    static bool ParseCode(const std::string& text, std::vector<std::uint8_t>& bytes);

private:
    template <class T> using Map = std::unordered_map<int32_t, ImportSlot<T>>;

    // Section walk.
    // The document's "ConfigurationFile" elements; false when cancelled.
    bool WalkTree(const pugi::xml_document& xml, bool& found);
    void ReadVersion(const pugi::xml_node& cf);
    bool WalkCF(const pugi::xml_node& cf);
    void WalkSection(const pugi::xml_node& section);

    // Record readers.
    void WalkBitmap(const pugi::xml_node& node);
    void WalkModuleExtData(const pugi::xml_node& node);
    void WalkAction(const pugi::xml_node& node);
    void WalkIRCode(const pugi::xml_node& basic, CAction* action);
    void WalkActionlist(const pugi::xml_node& node);
    void WalkString(const pugi::xml_node& node);
    void WalkButton(const pugi::xml_node& kind);
    void WalkPanel(const pugi::xml_node& kind);
    void WalkStatusField(const pugi::xml_node& kind);
    void WalkFrame(const pugi::xml_node& kind);
    void WalkKey(const pugi::xml_node& node);
    void WalkPage(const pugi::xml_node& node);
    void WalkModule(const pugi::xml_node& node);
    void WalkRoots(const pugi::xml_node& node);
    void WalkUserCF(const pugi::xml_node& node);

    // Value forms: the text of a value element (version 0: of its inner
    // element, which must be its first child; version 2: of its first
    // child, whatever it is); false when there is none.
    bool ValueText(const pugi::xml_node& value, const char* inner, std::string& text) const;
    bool ReadPair(const pugi::xml_node& value, const char* inner, int32_t& a, int32_t& b) const;
    bool ReadColour(const pugi::xml_node& value, COLORREF& colour) const;
    bool ReadFontSize(const pugi::xml_node& value, int& size) const;

    // Maps: get-or-create and lookup only. A stored object of another kind
    // than the one asked for yields null (with a trace).
    const std::string& GetString(int32_t id);
    CExtendedData GetExtendedData(int32_t id); // a copy
    CAction* GetAction(int32_t id, int kind);
    CAction* FindAction(int32_t id);
    std::vector<CAction*>& GetActionList(int32_t id);
    CWidget* GetItem(int32_t id, int kind);
    CWidget* FindItem(int32_t id);
    CHardkey* GetHardkey(int32_t id);
    CFolderPage* GetPage(int32_t id);
    CFolderDevice* GetModule(int32_t id);

    // Counts `bytes` more against what copies may take; false (with one
    // trace) once that is spent.
    bool Charge(size_t bytes);
    // The string with that id, for an owner of its own copy; empty once the
    // copies have taken all they may.
    std::string CopyString(int32_t id);
    // Copies the actions of the list into the owner (a button, hard key or
    // device); each owner gets its own copies.
    template <class Owner> void AppendActionList(int32_t listId, Owner* owner);
    // Shows the bitmap of record `bitmapId` in `item` for `state`.
    void UseBitmap(CWidget* item, int state, int32_t bitmapId);
    void UseBitmap(CWidgetPanel* panel, int32_t bitmapId);
    bool TakeBitmap(int32_t bitmapId, int& index, CDimension& dimension);
    void SetTransparency(CWidget* item, int32_t bitmapId);

    // Assembly.
    Result BuildTree();
    // The module `id` for placing once; null (with a trace) when it is
    // missing or placed already.
    std::unique_ptr<CFolderDevice> TakeModule(int32_t id, const char* role);
    // Adds the module's page chain as its sub-folders; false when cancelled.
    bool AddPageChain(CFolderDevice* device, bool homePages);
    // Places the modules of a "Next" chain; false when cancelled.
    bool AddModuleChain(int32_t first, bool templates);
    void AddHomePage(CFolderDevice* home);
    // Keeps the root's system pages (its first three sub-folders, when it
    // has them all) and moves the others to the home device as home pages.
    void MoveRootPagesHome(CFolderDevice* root, CFolderDevice* home);
    // Moves the root's key actions to the home device's keys when only the
    // root's keys run anything (the translator's home-page rule).
    void MoveRootKeysHome(CFolderDevice* root, CFolderDevice* home);
    // Whether the alias names the root and a page moved from it.
    bool AimsAtMovedPage(const CActionAlias& alias) const;
    void ResolveLinks();
    void CountLinks();
    void CheckFrames();
    void CleanUp();

    IConfigDocument& m_document;
    ConfigurationFiles m_files;
    VizLoadControl m_control;
    int m_version = 0;
    bool m_rootsRead = false;

    std::unordered_map<int32_t, std::string> m_strings;
    std::unordered_map<int32_t, CExtendedData> m_extData;
    Map<CAction> m_actions;
    std::unordered_map<int32_t, std::vector<CAction*>> m_actionLists; // refer to m_actions
    Map<CWidget> m_items;
    Map<CHardkey> m_hardkeys;
    Map<CFolderPage> m_pages;
    Map<CFolderDevice> m_modules;
    CBitmapFileLoads m_bitmapFiles;
    std::unordered_map<int32_t, int> m_bitmaps;      // bitmap id -> store index
    std::unordered_map<int32_t, int> m_transparency; // bitmap id -> transparent colour index
    std::vector<int> m_bitmapHolds;                  // the store references this reader holds

    // Every alias copied into an owner; they live until CleanUp.
    std::vector<CActionAlias*> m_aliasCopies;
    std::unordered_set<const CWidget*> m_frameMembers;
    std::vector<int32_t> m_frameIds; // the frames among the items
    std::unordered_set<const CHardkey*> m_placedKeys;
    // The pages moved from the root (m_movedFrom) to the home device.
    std::unordered_set<const CFolderPage*> m_movedPages;
    CFolderDevice* m_movedFrom = nullptr;
    CFolderDevice* m_movedTo = nullptr;
    // Set when the root's key actions moved to the home device.
    CFolderDevice* m_keysFrom = nullptr;
    CFolderDevice* m_keysTo = nullptr;
    size_t m_copiedBytes = 0; // what copies of actions and texts took so far
    bool m_budgetTraced = false;

    int32_t m_home = 0;
    int32_t m_firstDevice = 0;
    int32_t m_systemModule = 0;
    int32_t m_firstTemplate = 0;
};

} // namespace izav
