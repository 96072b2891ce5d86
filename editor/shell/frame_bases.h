// The toolkit classes under the main window and the configuration windows,
// named once: the main window is the document manager's MDI parent frame,
// and every configuration window is one of its MDI child frames.
#pragma once

#include <wx/docmdi.h>

using CMainFrameBase = wxDocMDIParentFrame;
using CChildFrameBase = wxDocMDIChildFrame;
