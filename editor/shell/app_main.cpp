// The editor program.
#include "editor/shell/config_edit_app.h"

wxIMPLEMENT_APP(CConfigEditApp);
