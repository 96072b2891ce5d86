// The device pages of the Properties sheet: "Settings" (the equipment a
// device stands for, from the IR code database, and its hidden, template and
// watch-device flags) and "RF" (infrared or the network extender, and the
// extender's host name). Both change the device's extended data; each change
// is one history entry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "editor/dialogs/drop_down_list.h"
#include "editor/documents/device_link.h"
#include "editor/model/values.h"
#include "editor/properties/prop_sheet.h"

namespace izav::properties {

// An extender's host name as the page keeps it: at most this many characters
// of letters, digits, '.' and '-'.
inline constexpr std::size_t kMaxHubboName = izav::kMaxHubboHostName;
bool IsHubboNameText(const std::string& name);

// What the extender choice answered (izav::HubboChoice of the device link).
using HubboChoice = izav::HubboChoice;
// Lets the user choose an extender found on the network, through the device
// link in force (izav::DeviceLink).
HubboChoice SelectHubbo();

} // namespace izav::properties

// "Settings": device type, brand and code set, hidden, template, watch device.
// The three lists are filled in one call each (a type may have thousands of
// brands) and take type-ahead.
class CPropPgeDeviceSettings : public CPropPage {
public:
    explicit CPropPgeDeviceSettings(CPropShtProperties& sheet);
    ~CPropPgeDeviceSettings() override;

    using List = izav::dialogs::CDropDownList;
    List* Devices() const { return m_devices; }
    List* Brands() const { return m_brands; }
    List* CodeSets() const { return m_codeSets; }
    wxCheckBox* HiddenBox() const { return m_hidden; }
    wxCheckBox* TemplateBox() const { return m_template; }
    wxCheckBox* WatchBox() const { return m_watch; }
    wxStaticText* WatchText() const { return m_watchText; }

    // The handlers, as the controls call them after the user's change.
    void OnSelchangeDevice();
    void OnSelchangeBrand();
    void OnSelchangeCodeset();
    void OnShowhide();
    void OnTemplate();
    void OnWatchDevice();

    // External ids to the database's internal ones and back (the page's three ids).
    bool FillInternalIDs();
    bool FillIDs();
    bool LoadDevices();
    bool LoadBrands();
    bool LoadCodeSets();
    void SelectDevice(int id);
    void SelectBrand(int id);
    void SelectCodeset(int id);
    // The ids the page works with (internal after FillInternalIDs, external after FillIDs).
    int DeviceId() const { return m_ids[0]; }
    int BrandId() const { return m_ids[1]; }
    int CodeSetId() const { return m_ids[2]; }

protected:
    void Load() override;

private:
    // Stores the selected ids in the device, as one history entry.
    bool SetDevice();
    // A list's entries and the database ids they stand for, index for index.
    struct Entries {
        List* list = nullptr;
        std::vector<int> ids;
    };
    static int Selected(const Entries& entries);
    static bool Select(Entries& entries, int id);

    List* m_devices;
    List* m_brands;
    List* m_codeSets;
    Entries m_deviceEntries, m_brandEntries, m_codeSetEntries;
    wxCheckBox* m_watch;
    wxStaticText* m_watchText;
    wxCheckBox* m_hidden;
    wxCheckBox* m_template;
    int m_ids[3] = {-1, -1, -1};
    std::string m_connectText;
    bool m_opened = false;
};

// "RF": how the remote reaches the device's equipment.
class CPropPgeHUBBO : public CPropPage {
public:
    explicit CPropPgeHUBBO(CPropShtProperties& sheet);

    wxRadioButton* IrEnabled() const { return m_ir; }
    wxRadioButton* RfEnabled() const { return m_rf; }
    wxTextCtrl* HubboName() const { return m_name; }
    wxButton* AutoDetect() const { return m_detect; }

    void OnIREnable();
    void OnRFEnable();
    void OnChangeHubboName();
    void OnAutoDetect();

    // The extender choice the page runs (tests give their own); the default
    // is izav::properties::SelectHubbo.
    using Chooser = std::function<izav::properties::HubboChoice()>;
    void SetChooser(Chooser chooser) { m_chooser = std::move(chooser); }

protected:
    void Load() override;

private:
    // Stores the signal type and name in the device, as one history entry;
    // nothing when they are what the device has.
    void SetHubboData();
    void EnableName();

    wxRadioButton* m_ir;
    wxRadioButton* m_rf;
    wxTextCtrl* m_name;
    wxButton* m_detect;
    int m_signalType = 0;
    std::string m_hostName;
    bool m_loading = false;
    Chooser m_chooser;
};
