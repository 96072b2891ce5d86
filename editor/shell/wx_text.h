// Moved to the doc/view layer, which every window stands on; include
// "editor/docview/wx_text.h".
#pragma once

#include "editor/docview/wx_text.h"
