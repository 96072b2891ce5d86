/*
 * Assembles configurations in memory from the model classes. Each Add builder creates an object,
 * sets its type and basic values, hands ownership to its parent and returns a plain pointer, which
 * must not be deleted by the caller. Parents therefore come first: a device before its pages, a
 * page before its buttons and panels. Actions are returned as owning pointers instead, for the
 * caller to give to a button or key. Aliases point at existing objects, so
 * BuildGoldenConfiguration creates their targets before the actions that name them.
 */
#include "support/files/writer_document.h"

#include "support/image_fixtures.h"

namespace fs = std::filesystem;

namespace izav::test {

WriterDocument::WriterDocument() {
    // Only the two time-outs are replaced; the other settings keep the values of a default
    // ZODSettings.
    ZODSettings settings;
    settings.SetLCDTimeOut(ZODSettings::kNewLCDTimeOut);
    settings.SetBackLightTimeOut(ZODSettings::kNewBackLightTimeOut);
    GetSystemProperties().SetZODSettings(settings);
}

int WriterDocument::SetBitmap(const fs::path& file) {
    return GetBitmapSet()->AddBitmap(file);
}

// For an item that shares a bitmap already in the store. Returns false and counts nothing when the
// index has no bitmap.
bool WriterDocument::AddBitmapReference(int index) {
    CCeBitmap* bitmap = GetBitmapSet()->GetBitmap(index);
    if (!bitmap)
        return false;
    bitmap->IncreaseRef();
    return true;
}

CDimension WriterDocument::GetBitmapDimension(int index) {
    const BitmapDimension size = GetBitmapSet()->GetDimension(index);
    // Height is passed first: a bitmap 8 wide and 6 high gives CDimension(6, 8).
    return CDimension(size.GetHeight(), size.GetWidth());
}

CFolderHome* WriterDocument::AddRoot() {
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Vevarud");
    root->SetDocument(this);
    // Taken before the move below, which leaves `root` empty.
    CFolderHome* raw = root.get();
    GetTopFolders()->AddFolder(std::move(root));
    return raw;
}

CFolderDevice* WriterDocument::AddDevice(int folderType, const std::string& name) {
    auto device = std::make_unique<CFolderDevice>();
    device->SetFolderType(folderType);
    device->SetFolderName(name);
    device->SetDimension(582, 468, false);
    device->SetDocument(this);
    CFolderDevice* raw = device.get();
    // The keys exist as soon as this returns, so a caller can use GetHardkey(0) to GetHardkey(4)
    // on the new device at once.
    GetTopFolders()->AddFolder(std::move(device)); // receives the five default keys
    return raw;
}

CFolderPage* WriterDocument::AddPage(CFolderDevice* device, const std::string& name,
                                     int folderType) {
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(folderType);
    page->SetFolderName(name);
    page->SetDimension(582, 468, false);
    CFolderPage* raw = page.get();
    device->AddFolder(std::move(page));
    return raw;
}

CWidgetButton* WriterDocument::AddButton(CFolderPage* page, const std::string& label, int x,
                                         int y) {
    auto button = std::make_unique<CWidgetButton>();
    button->SetWidgetType(WIDGET_BUTTON);
    button->SetButtonType(BUTTON_TYPE_ORDINARY);
    button->SetLabel(label);
    button->SetFontSize(10);
    button->SetColorText(BUTTON_ACTIVE_RELEASED, 0x00000000);
    button->SetColorText(BUTTON_ACTIVE_PRESSED, 0x00FFFFFF);
    button->SetColor(BUTTON_ACTIVE_RELEASED, 0x00332211);
    button->SetColor(BUTTON_ACTIVE_PRESSED, 0x00112233);
    CWidgetButton* raw = button.get();
    page->AddWidget(std::move(button));
    // Position and size are set through `raw`, as `button` is empty after the move, and so act on
    // a button that already belongs to its page.
    raw->SetPosition(x, y, false);
    raw->SetDimension(60, 36, false);
    return raw;
}

CWidgetPanel* WriterDocument::AddPanel(CFolderPage* page, const std::string& label, int x, int y) {
    auto panel = std::make_unique<CWidgetPanel>();
    panel->SetWidgetType(WIDGET_PANEL);
    panel->SetLabel(label);
    panel->SetFontSize(12);
    panel->SetColor(0x00405060);
    panel->SetColorText(0x00FF0000);
    CWidgetPanel* raw = panel.get();
    page->AddWidget(std::move(panel));
    raw->SetPosition(x, y, false);
    raw->SetDimension(200, 40, false);
    return raw;
}

std::unique_ptr<CActionDelay> MakeDelay(float seconds) {
    auto a = std::make_unique<CActionDelay>();
    a->SetActionType(ACTION_DELAY);
    a->SetDelay(seconds);
    return a;
}

std::unique_ptr<CActionBeep> MakeBeep(int frequency, float volume, float tenths) {
    auto a = std::make_unique<CActionBeep>();
    a->SetActionType(ACTION_BEEP);
    a->SetFrequency(frequency);
    a->SetVolume(volume);
    a->SetDuration(tenths);
    return a;
}

// Without `bytes` the action still gets a code, an empty one.
std::unique_ptr<CActionIRCode> MakeIRCode(int irType, int durationType, int duration,
                                          std::initializer_list<std::uint8_t> bytes) {
    auto a = std::make_unique<CActionIRCode>();
    a->SetActionType(ACTION_IRCODE);
    a->SetIRCodeType(irType);
    a->SetDurationType(durationType);
    a->SetDuraration(duration);
    CCode code;
    for (const std::uint8_t b : bytes)
        code.AddCodeElement(b);
    a->SetCode(code);
    return a;
}

namespace {
// The start that the three alias makers share. It sets no target and counts no link; each maker
// does both for its own kind.
std::unique_ptr<CActionAlias> MakeAlias(int aliasType) {
    auto a = std::make_unique<CActionAlias>();
    a->SetActionType(ACTION_ALIAS);
    a->SetAliasType(aliasType);
    return a;
}
} // namespace

// The alias holds plain pointers and setting them is paired here with one IncreaseLink per target,
// so the counts match the aliases made. Device and page are used directly and must not be null.
std::unique_ptr<CActionAlias> MakeJump(CFolderDevice* device, CFolderPage* page) {
    auto a = MakeAlias(ALIAS_JUMP);
    a->SetFolderDevice(device);
    a->SetFolderPage(page);
    device->IncreaseLink();
    page->IncreaseLink();
    return a;
}

// Counts a link on all three targets, the device and page as well as the button. `button` should
// be on `page`, and `page` in `device`; nothing here checks it.
std::unique_ptr<CActionAlias> MakeButtonAlias(CFolderDevice* device, CFolderPage* page,
                                              CWidgetButton* button) {
    auto a = MakeAlias(ALIAS_BUTTON);
    a->SetFolderDevice(device);
    a->SetFolderPage(page);
    a->SetWidgetButton(button);
    device->IncreaseLink();
    page->IncreaseLink();
    button->IncreaseLink();
    return a;
}

// A hard key belongs to a device, so no page is set or counted.
std::unique_ptr<CActionAlias> MakeHardkeyAlias(CFolderDevice* device, CHardkey* key) {
    auto a = MakeAlias(ALIAS_HARDKEY);
    a->SetFolderDevice(device);
    a->SetHardkey(key);
    device->IncreaseLink();
    key->IncreaseLink();
    return a;
}

void WriteTestBmp(const fs::path& file, int seed, int width, int height) {
    std::vector<std::uint32_t> pixels(static_cast<size_t>(width * height));
    // The seed sets the starting value and the index shifts it, with unsigned wrap-around, and the
    // mask keeps 24 bits. Seed 0 gives 0, 40503, 81006 and so on; seed 1 starts at 0x3779B1. The
    // multiplier is odd, so seeds from 0 to 0xFFFFFF all start with a different first pixel.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = (static_cast<std::uint32_t>(seed) * 2654435761u +
                     static_cast<std::uint32_t>(i) * 40503u) &
                    0xFFFFFF;
    WriteBytes(file, MakeBmp(width, height, 24, pixels));
}

// Changing any value or the order of the calls changes the configuration that the golden file is
// compared with.
void BuildGoldenConfiguration(WriterDocument& doc, const fs::path& bitmapFile) {
    doc.AddRoot();
    CFolderDevice* home = doc.AddDevice(FOLDER_HOME_DEVICE, "Home");
    CFolderPage* homePage = doc.AddPage(home, "Home Page", FOLDER_HOME_PAGE);

    // `play` and `bitmap` are kept because the TV page's button below points at the one and shares
    // the other.
    CWidgetButton* play = doc.AddButton(homePage, "Play", 10, 20);
    const int bitmap = doc.SetBitmap(bitmapFile);
    play->SetBitmap(BUTTON_ACTIVE_RELEASED, bitmap, doc.GetBitmapDimension(bitmap));
    play->AddAction(MakeDelay(0.1f));
    play->AddAction(MakeIRCode(IRCODE_LEARNED, 1, 20, {0x0f, 0xa0, 0x00}));
    play->SetFunctionID(CFunctionID(0x2a));

    doc.AddPanel(homePage, "Now & then", 100, 200);
    auto status = std::make_unique<CWidgetStatusField>();
    status->SetWidgetType(WIDGET_STATUSFIELD);
    status->SetStatusFieldType(STATUS_TIME);
    homePage->AddWidget(std::move(status));
    CWidgetButton* menu = doc.AddButton(homePage, "Vol+", 80, 20);
    menu->SetGID(0x416);
    menu->AddAction(MakeDelay(0.5f)); // not written: the GID decides

    // The default keys: Volume + gets a delay, Mute a GID; the others stay
    // without actions and are not written. A low-ID key carries a label.
    home->GetHardkey(0)->AddAction(MakeDelay(0.1f));
    // Index 4 is the last of the five default keys.
    home->GetHardkey(4)->SetGID(0x401);
    auto low = std::make_unique<CHardkey>();
    low->SetHardkeyType(HARDKEY_FIRM);
    low->SetHardkeyID(0x0100);
    // Holds characters that XML restricts: "<" must be escaped in text, and "--" may not appear
    // inside a comment. The "&" in the panel label, host name and version string tests escaping
    // likewise.
    low->SetHardkeyName("Firm--key <1>");
    low->SetHardkeyLabel("OK");
    low->SetProgramable(true);
    low->AddAction(MakeBeep(2000, 100.0f, 5.0f));
    home->AddHardkey(std::move(low));

    CFolderDevice* tv = doc.AddDevice(FOLDER_DEVICE, "TV");
    tv->SetPosition(3, 4);
    CExtendedData ext;
    ext.SetSignalType(1);
    ext.SetHostName("hub-1&co");
    tv->SetExtendedData(ext);
    tv->SetWatchDevice(true);
    CFolderPage* tvPage = doc.AddPage(tv, "TV Page");
    CWidgetButton* back = doc.AddButton(tvPage, "Home", 0, 0);
    // Together the three aliases add three links to `home`, two to `homePage`, and one each to
    // `play` and hard key 1.
    back->AddAction(MakeJump(home, homePage));
    back->AddAction(MakeButtonAlias(home, homePage, play));
    back->AddAction(MakeHardkeyAlias(home, home->GetHardkey(1)));
    back->AddAction(MakeIRCode(IRCODE_NORMAL, 0, 3));
    back->SetBitmap(BUTTON_ACTIVE_RELEASED, bitmap, doc.GetBitmapDimension(bitmap));
    // The second button using this bitmap, so its use is counted separately; the store still holds
    // one bitmap for both.
    doc.AddBitmapReference(bitmap);

    ZODSegHeader header;
    header.SetVersionString("Living room & <den>");
    doc.GetSystemProperties().SetZODSegHeader(header);
}

// tm_year counts from 1900 and tm_mon from 0, so 126 and 11 mean December 2026. The fields not set
// here, such as the weekday, stay zero and are not derived from the date.
std::tm FixedClock() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = 18;
    t.tm_hour = 21;
    t.tm_min = 30;
    t.tm_sec = 5;
    return t;
}

} // namespace izav::test
