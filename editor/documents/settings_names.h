// The editor's settings: every value name under the settings key
// (Software\Direruv Electronics\DuvorudIzav\<version>\Settings) once, with
// one typed reader (and writer where the editor writes it) each. A value that
// is missing reads as 0, as the store gives it; the readers keep each
// setting's own test ("on" is 1 for most switches, any value but 0 for the
// advanced mode).
#pragma once

#include <cstdint>
#include <string>

namespace izav::settings {

inline constexpr char kAdvancedMode[] = "Advanced Mode";
inline constexpr char kShowGrid[] = "Show Grid";
inline constexpr char kGridOnTop[] = "Grid on top";
inline constexpr char kShowBorder[] = "Show Border";
inline constexpr char kGridSnap[] = "Grid Snap";
inline constexpr char kGridColumns[] = "Grid Columns";
inline constexpr char kGridRows[] = "Grid Rows";
inline constexpr char kBorderMargin[] = "Border Margin";
inline constexpr char kLabelFontSize[] = "Label-Font Size";
inline constexpr char kActionDelay[] = "Action Delay";
inline constexpr char kConnection[] = "Connection";
inline constexpr char kLogLevel[] = "Log Level";
inline constexpr char kWelcome[] = "Welcome";
inline constexpr char kWelcomeChoice[] = "VevarudWelcome";
inline constexpr char kLastDocumentType[] = "VEVARUD_LastDocumentType";
inline constexpr char kPropertiesOpenOnStart[] = "Properties open on start";
inline constexpr char kGalleryOpenOnStart[] = "Gallery open on start";
inline constexpr char kGridBorderOpenOnStart[] = "GridBorder open on start";
inline constexpr char kPropertiesX[] = "Properties_X";
inline constexpr char kPropertiesY[] = "Properties_Y";
inline constexpr char kGalleryX[] = "Gallery_X";
inline constexpr char kGalleryY[] = "Gallery_Y";
inline constexpr char kGalleryTab[] = "Gallery_LastSelectedTab";
inline constexpr char kGalleryIndex[] = "Gallery_LastSelectedIndex";
inline constexpr char kGalleryIncludeActions[] = "Gallery_LastIncludeActions";
inline constexpr char kGridBorderX[] = "GridBorder_X";
inline constexpr char kGridBorderY[] = "GridBorder_Y";
inline constexpr char kFileOpenPath[] = "File Open Path";
inline constexpr char kFileSavePath[] = "File Save Path";
inline constexpr char kGalleryPassword[] = "VEVARUD_EDIT_GALLERY Password";
inline constexpr char kIrCodePassword[] = "RIV4100DAT Password";

// Switches. The writers store 1 or 0 and answer false when the store refuses.
bool ReadAdvancedMode(); // any value but 0
bool WriteAdvancedMode(bool on);
bool ReadShowGrid(); // 1
bool WriteShowGrid(bool on);
bool ReadShowBorder(); // 1
bool WriteShowBorder(bool on);
bool ReadGridSnap(); // 1
bool WriteGridSnap(bool on);
bool ReadWelcome(); // 1: the welcome dialog opens at start
bool WriteWelcome(bool on);

// Which of the modeless windows were open at the last exit (1).
enum class StartWindow { Properties, Gallery, GridBorder };
bool ReadOpenOnStart(StartWindow window);
bool WriteOpenOnStart(StartWindow window, bool open);

// Numbers, as stored (a DWORD).
std::uint32_t ReadGridOnTop(); // 0: under the items, 1: over them
bool WriteGridOnTop(std::uint32_t value);
std::uint32_t ReadGridColumns();
bool WriteGridColumns(std::uint32_t value);
std::uint32_t ReadGridRows();
bool WriteGridRows(std::uint32_t value);
std::uint32_t ReadBorderMargin();
bool WriteBorderMargin(std::uint32_t value);
std::uint32_t ReadLabelFontSize();
bool WriteLabelFontSize(std::uint32_t value);
std::uint32_t ReadConnection();
// The last delay given, as the text the delay dialog stores.
std::string ReadActionDelay();
bool WriteActionDelay(const std::string& text);
std::uint32_t ReadLogLevel();
std::uint32_t ReadWelcomeChoice();
bool WriteWelcomeChoice(std::uint32_t value);
std::uint32_t ReadLastDocumentType();
bool WriteLastDocumentType(std::uint32_t value);
std::uint32_t ReadGalleryTab();
bool WriteGalleryTab(std::uint32_t value);
std::string ReadGalleryIndex();
bool WriteGalleryIndex(const std::string& name);
std::uint32_t ReadGalleryIncludeActions();
bool WriteGalleryIncludeActions(std::uint32_t value);

// Texts: the folders the file dialogs open in, and the database passwords as
// stored (the callers check them and fall back to their defaults).
std::string ReadFileOpenPath();
bool WriteFileOpenPath(const std::string& path);
std::string ReadFileSavePath();
bool WriteFileSavePath(const std::string& path);
std::string ReadGalleryPassword();
std::string ReadIrCodePassword();

// A window's last place (its two DWORDs).
struct StoredPlace {
    std::uint32_t x = 0, y = 0;
};
StoredPlace ReadGalleryPlace();
bool WriteGalleryPlace(StoredPlace place);
StoredPlace ReadGridBorderPlace();
bool WriteGridBorderPlace(StoredPlace place);
StoredPlace ReadPropertiesPlace();
// Makes the settings key when it is missing, so that a first close keeps
// its place too.
bool WritePropertiesPlace(StoredPlace place);

} // namespace izav::settings
