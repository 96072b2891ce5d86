// The gallery's default button as a new model button for a document: its
// colours, size, label, font, group and function, its pictures (from
// Gallery/Bitmaps) and, when asked, its IR code, beep and delay actions.
#pragma once

#include <filesystem>
#include <memory>

class CDocBase;
class IApplication;
class COdbcConnection;
class CWidgetButton;

namespace izav {

// Null when there is no document, no connection or no default button. A
// picture name that is not a plain file name is not looked up.
std::unique_ptr<CWidgetButton> BuildDefaultButton(COdbcConnection* gallery, CDocBase* document,
                                                  const std::filesystem::path& appFolder,
                                                  bool includeActions);

// The same through the application's gallery connection: opened with the
// gallery's connect text when it is closed, and then closed again, so the
// connection is left as it was found.
std::unique_ptr<CWidgetButton> GetDefaultButton(IApplication* app, CDocBase* document,
                                                const std::filesystem::path& appFolder,
                                                bool includeActions);

} // namespace izav
