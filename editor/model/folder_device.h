// A device (or the home device): its pages are its sub-folders; it adds device
// actions, the code database selection and RF routing, and three flags.
#pragma once

#include <memory>

#include "editor/model/action.h"
#include "editor/model/folder.h"

class CFolderPage;

class CFolderDevice : public CFolder {
public:
    CFolderDevice();
    // Forgets the aliases naming it, deletes its device actions, then runs the
    // CFolder part (hard keys, then pages).
    ~CFolderDevice() override;

    CExtendedData GetExtendedData() const { return m_extendedData; }
    void SetExtendedData(const CExtendedData& data) { m_extendedData = data; }
    CFunctionID GetFunctionID() const { return m_functionID; }
    void SetFunctionID(const CFunctionID& id) { m_functionID = id; }
    int GetGID() const { return m_gid; }
    void SetGID(int gid) { m_gid = gid; }

    void SetDeviceTemplate(bool isTemplate) { m_deviceTemplate = isTemplate; }
    bool GetDeviceTemplate() const { return m_deviceTemplate; }
    bool IsDeviceTemplate() const { return m_deviceTemplate; }
    void SetHidden(bool hidden) { m_hidden = hidden; }
    bool IsHidden() const { return m_hidden; }
    void SetWatchDevice(bool watch) { m_watchDevice = watch; }
    bool GetWatchDevice() const { return m_watchDevice; }

    int GetNrOfActions() const { return m_actions.GetNrOfActions(); }
    CAction* GetAction(int index) const { return m_actions.GetAction(index); }
    // Gives the action the device's document, appends it, returns its index;
    // -1 for null.
    int AddAction(std::unique_ptr<CAction> action);
    // Exchange semantics of CActionSet::SetAction.
    bool SetAction(int index, std::unique_ptr<CAction>& action);
    std::unique_ptr<CAction> SetActionToNULL(int index) { return m_actions.SetActionToNULL(index); }
    bool RemoveAction(int index) { return m_actions.RemoveAction(index); }
    void RemoveAllActions() { m_actions.RemoveAllActions(); }
    CActionSet& GetActionSet() { return m_actions; }
    const CActionSet& GetActionSet() const { return m_actions; }

    // Exchanges this device's action list, function ID and GID with the other
    // device's (the history's way of keeping and restoring device actions; no
    // action is ever held by two devices).
    void AssignActions(CFolderDevice& other);

    // Index of the page among the sub-folders; -1 for null; the number of
    // sub-folders when the page is not among them.
    int GetFolderIndex(const CFolderPage* page) const;

    // Before the device is deleted or detached: removes every alias of the
    // live configuration that names the device, one of its pages, one of
    // their buttons or one of its hard keys; with `removed` they are handed
    // over instead of deleted.
    void ClearLinks(CRemovedAliases* removed = nullptr);

private:
    int m_gid = -1;
    CActionSet m_actions;
    CExtendedData m_extendedData;
    bool m_deviceTemplate = false;
    bool m_hidden = false;
    bool m_watchDevice = false;
    CFunctionID m_functionID;
};
