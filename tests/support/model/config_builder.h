// Builds configurations for tests and benchmarks: a root, a home device and
// `devices` devices, each with `pages` pages of `buttons` buttons carrying
// `actions` actions (delays, beeps and database IR codes in turn), plus
// optional jump aliases into one target device.
#pragma once

#include <memory>
#include <string>

#include "editor/model/model.h"

namespace izav::test {

struct ConfigShape {
    int devices = 100;
    int pages = 20;
    int buttons = 30;
    int actions = 5;
};

// Appends an alias of the given type to `owner`'s action list and raises the
// counts as the dialogs do.
template <class Owner>
CActionAlias* AddCountedAlias(Owner& owner, int aliasType, CFolderDevice* device,
                              CFolderPage* page = nullptr, CWidgetButton* button = nullptr,
                              CHardkey* hardkey = nullptr) {
    auto alias = std::make_unique<CActionAlias>();
    alias->SetActionType(ACTION_ALIAS);
    alias->SetAliasType(aliasType);
    alias->SetFolderDevice(device);
    alias->SetFolderPage(page);
    alias->SetWidgetButton(button);
    alias->SetHardkey(hardkey);
    CActionAlias* raw = alias.get();
    owner.AddAction(std::move(alias));
    device->IncreaseLink();
    if (aliasType == ALIAS_JUMP || aliasType == ALIAS_BUTTON)
        page->IncreaseLink();
    if (aliasType == ALIAS_BUTTON)
        button->IncreaseLink();
    if (aliasType == ALIAS_HARDKEY)
        hardkey->IncreaseLink();
    return raw;
}

inline std::unique_ptr<CAction> MakePlainAction(int kind) {
    switch (kind % 3) {
    case 0: {
        auto delay = std::make_unique<CActionDelay>();
        delay->SetActionType(ACTION_DELAY);
        delay->SetDelay(0.1f);
        return delay;
    }
    case 1: {
        auto beep = std::make_unique<CActionBeep>();
        beep->SetActionType(ACTION_BEEP);
        beep->SetFrequency(1000);
        beep->SetDuration(5);
        return beep;
    }
    default: {
        auto ir = std::make_unique<CActionIRCode>();
        ir->SetActionType(ACTION_IRCODE);
        ir->SetIRCodeType(IRCODE_NORMAL);
        ir->SetIRCodeName("Power");
        return ir;
    }
    }
}

inline std::unique_ptr<CFolderPage> MakePage(const std::string& name, int type = FOLDER_PAGE) {
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(type);
    page->SetFolderName(name);
    return page;
}

inline std::unique_ptr<CFolderDevice> MakeDevice(const std::string& name,
                                                 int type = FOLDER_DEVICE) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(type);
    device->SetFolderName(name);
    return device;
}

inline std::unique_ptr<CWidgetButton> MakeButton(int x = 0, int y = 0) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(BUTTON_TYPE_ORDINARY);
    button->SetDimension(40, 20, false);
    button->SetPosition(x, y, false);
    return button;
}

// Adds a device to the document's top set (the device gets the document
// first, so the default-key rule applies).
inline CFolderDevice* AddDevice(IModelOwner& doc, const std::string& name,
                                int type = FOLDER_DEVICE) {
    auto device = MakeDevice(name, type);
    device->SetDocument(&doc);
    CFolderDevice* raw = device.get();
    doc.GetTopFolders()->AddFolder(std::move(device));
    return raw;
}

inline CFolderPage* AddPage(CFolder& device, const std::string& name, int type = FOLDER_PAGE) {
    auto page = MakePage(name, type);
    CFolderPage* raw = page.get();
    device.AddFolder(std::move(page));
    return raw;
}

inline CWidgetButton* AddButton(CFolderPage& page, int x = 0, int y = 0) {
    auto button = MakeButton(x, y);
    CWidgetButton* raw = button.get();
    page.AddWidget(std::move(button));
    return raw;
}

// Root, home device with a home page, then the devices.
inline void BuildConfiguration(IModelOwner& doc, const ConfigShape& shape) {
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Root");
    root->SetDocument(&doc);
    doc.GetTopFolders()->AddFolder(std::move(root));
    CFolderDevice* home = AddDevice(doc, "Home", FOLDER_HOME_DEVICE);
    AddPage(*home, "Home Page", FOLDER_HOME_PAGE);
    for (int d = 0; d < shape.devices; ++d) {
        CFolderDevice* device = AddDevice(doc, "Device " + std::to_string(d));
        for (int p = 0; p < shape.pages; ++p) {
            CFolderPage* page = AddPage(*device, "Page " + std::to_string(p));
            for (int b = 0; b < shape.buttons; ++b) {
                CWidgetButton* button = AddButton(*page, (b % 6) * 40, (b / 6) * 20);
                for (int a = 0; a < shape.actions; ++a)
                    button->AddAction(MakePlainAction(a));
            }
        }
    }
}

// The device at top index 2 + n (after the root and the home device).
inline CFolderDevice* DeviceAt(IModelOwner& doc, int n) {
    return dynamic_cast<CFolderDevice*>(doc.GetTopFolders()->GetFolder(2 + n));
}

} // namespace izav::test
