/*
 * Gives each stored editor setting a typed reader, and most of them a writer, so that callers need
 * not know the registry names. Numbers and flags pass through Read and Write, texts go straight to
 * CRegistry, and window places are stored as two separate numbers. No value is cached here, so
 * every read asks the registry again. Writers answer whether the value was stored.
 */
#include "editor/documents/settings_names.h"

#include "platform/registry.h"

namespace izav::settings {
namespace {

std::uint32_t Read(const char* name) {
    return CRegistry().GetRegistryValue(name);
}

bool Write(const char* name, std::uint32_t value) {
    return CRegistry().SaveRegistryValue(name, value);
}

// Properties and Gallery return their own names; GridBorder leaves the switch and gets the final
// return, which also gives the function a result for a value outside the enum.
const char* OpenOnStartName(StartWindow window) {
    switch (window) {
    case StartWindow::Properties:
        return kPropertiesOpenOnStart;
    case StartWindow::Gallery:
        return kGalleryOpenOnStart;
    case StartWindow::GridBorder:
        break;
    }
    return kGridBorderOpenOnStart;
}

StoredPlace ReadPlace(const char* x, const char* y) {
    return {Read(x), Read(y)};
}

bool WritePlace(const char* x, const char* y, StoredPlace place) {
    // The result for x is kept first so that y is written even when x failed. Testing `wroteX`
    // before the second Write would skip y and leave a new x beside an old y less predictably
    // reported; as it stands, true means both were stored.
    const bool wroteX = Write(x, place.x);
    return Write(y, place.y) && wroteX;
}

} // namespace

// Any nonzero value counts as on, unlike the other flags, which must be exactly 1: a stored 2
// reads as true here but as false in ReadShowGrid.
bool ReadAdvancedMode() {
    return Read(kAdvancedMode) != 0;
}
bool WriteAdvancedMode(bool on) {
    return Write(kAdvancedMode, on ? 1 : 0);
}
bool ReadShowGrid() {
    return Read(kShowGrid) == 1;
}
bool WriteShowGrid(bool on) {
    return Write(kShowGrid, on ? 1 : 0);
}
bool ReadShowBorder() {
    return Read(kShowBorder) == 1;
}
bool WriteShowBorder(bool on) {
    return Write(kShowBorder, on ? 1 : 0);
}
bool ReadGridSnap() {
    return Read(kGridSnap) == 1;
}
bool WriteGridSnap(bool on) {
    return Write(kGridSnap, on ? 1 : 0);
}
bool ReadWelcome() {
    return Read(kWelcome) == 1;
}
bool WriteWelcome(bool on) {
    return Write(kWelcome, on ? 1 : 0);
}

// Each window has its own flag, chosen by OpenOnStartName; reader and writer share that choice, so
// they cannot drift apart.
bool ReadOpenOnStart(StartWindow window) {
    return Read(OpenOnStartName(window)) == 1;
}
bool WriteOpenOnStart(StartWindow window, bool open) {
    return Write(OpenOnStartName(window), open ? 1 : 0);
}

// From here on the numbers pass through unchanged, with no range check, so a caller must cope with
// whatever is stored.
std::uint32_t ReadGridOnTop() {
    return Read(kGridOnTop);
}
bool WriteGridOnTop(std::uint32_t value) {
    return Write(kGridOnTop, value);
}
std::uint32_t ReadGridColumns() {
    return Read(kGridColumns);
}
bool WriteGridColumns(std::uint32_t value) {
    return Write(kGridColumns, value);
}
std::uint32_t ReadGridRows() {
    return Read(kGridRows);
}
bool WriteGridRows(std::uint32_t value) {
    return Write(kGridRows, value);
}
std::uint32_t ReadBorderMargin() {
    return Read(kBorderMargin);
}
bool WriteBorderMargin(std::uint32_t value) {
    return Write(kBorderMargin, value);
}
std::uint32_t ReadLabelFontSize() {
    return Read(kLabelFontSize);
}
bool WriteLabelFontSize(std::uint32_t value) {
    return Write(kLabelFontSize, value);
}
std::uint32_t ReadConnection() {
    return Read(kConnection);
}
// Kept as text and not parsed here, so turning it into a number, and handling text that is not
// one, is left to the caller.
std::string ReadActionDelay() {
    return CRegistry().GetRegistryText(kActionDelay);
}
bool WriteActionDelay(const std::string& text) {
    return CRegistry().SaveRegistryText(kActionDelay, text);
}
std::uint32_t ReadLogLevel() {
    return Read(kLogLevel);
}
std::uint32_t ReadWelcomeChoice() {
    return Read(kWelcomeChoice);
}
bool WriteWelcomeChoice(std::uint32_t value) {
    return Write(kWelcomeChoice, value);
}
std::uint32_t ReadLastDocumentType() {
    return Read(kLastDocumentType);
}
bool WriteLastDocumentType(std::uint32_t value) {
    return Write(kLastDocumentType, value);
}
std::uint32_t ReadGalleryTab() {
    return Read(kGalleryTab);
}
bool WriteGalleryTab(std::uint32_t value) {
    return Write(kGalleryTab, value);
}
std::string ReadGalleryIndex() {
    return CRegistry().GetRegistryText(kGalleryIndex);
}
bool WriteGalleryIndex(const std::string& name) {
    return CRegistry().SaveRegistryText(kGalleryIndex, name);
}
std::uint32_t ReadGalleryIncludeActions() {
    return Read(kGalleryIncludeActions);
}
bool WriteGalleryIncludeActions(std::uint32_t value) {
    return Write(kGalleryIncludeActions, value);
}

std::string ReadFileOpenPath() {
    return CRegistry().GetRegistryText(kFileOpenPath);
}
// CDocRIV4100::OnFileMerge stores the full path of the chosen file here, before the merge is
// tried, and offers it to the next open dialog. The value may therefore name a file rather than a
// folder, and one whose merge failed.
bool WriteFileOpenPath(const std::string& path) {
    return CRegistry().SaveRegistryText(kFileOpenPath, path);
}
std::string ReadFileSavePath() {
    return CRegistry().GetRegistryText(kFileSavePath);
}
bool WriteFileSavePath(const std::string& path) {
    return CRegistry().SaveRegistryText(kFileSavePath, path);
}
std::string ReadGalleryPassword() {
    return CRegistry().GetRegistryText(kGalleryPassword);
}
std::string ReadIrCodePassword() {
    return CRegistry().GetRegistryText(kIrCodePassword);
}

StoredPlace ReadGalleryPlace() {
    return ReadPlace(kGalleryX, kGalleryY);
}
bool WriteGalleryPlace(StoredPlace place) {
    return WritePlace(kGalleryX, kGalleryY, place);
}
StoredPlace ReadGridBorderPlace() {
    return ReadPlace(kGridBorderX, kGridBorderY);
}
bool WriteGridBorderPlace(StoredPlace place) {
    return WritePlace(kGridBorderX, kGridBorderY, place);
}
StoredPlace ReadPropertiesPlace() {
    return ReadPlace(kPropertiesX, kPropertiesY);
}
// Unlike the other two places, this one is written directly through CRegistryStore under the
// settings key. ReadPropertiesPlace still reads the same two names through CRegistry, so key and
// names must stay in step with it. As in WritePlace, y is attempted even when x failed.
bool WritePropertiesPlace(StoredPlace place) {
    izav::CRegistryStore& store = izav::CRegistryStore::Instance();
    const std::string key = CRegistry::GetSettingsKey();
    const bool wroteX = store.WriteDword(key, kPropertiesX, place.x, true);
    return store.WriteDword(key, kPropertiesY, place.y, true) && wroteX;
}

} // namespace izav::settings
