// The whole configuration model in one include.
#pragma once

#include "editor/model/action.h"
#include "editor/model/folder.h"
#include "editor/model/folder_device.h"
#include "editor/model/folder_page.h"
#include "editor/model/geometry.h"
#include "editor/model/hardkey.h"
#include "editor/model/links.h"
#include "editor/model/model_codes.h"
#include "editor/model/model_owner.h"
#include "editor/model/records.h"
#include "editor/model/values.h"
#include "editor/model/widget.h"
#include "editor/model/widget_button.h"
#include "editor/model/widget_frame.h"
#include "editor/model/widget_panel.h"
#include "editor/model/widget_status_field.h"
