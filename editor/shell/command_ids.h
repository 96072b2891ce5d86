// The command id table lives with the doc/view bridge, which the views below
// the shell use as well; the shell includes it from here.
#pragma once

#include "editor/docview/command_ids.h"
