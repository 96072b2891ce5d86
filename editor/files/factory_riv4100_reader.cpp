// The reading side of CFactoryRIV4100: the load itself is the VIZ reader's.
#include "editor/files/config_document.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/viz_reader.h"
#include "platform/app_paths.h"

bool CFactoryRIV4100::LoadArchitecture(IConfigDocument* document) {
    m_pDocument = document;
    m_workingFolder = izav::WorkingFolder("DATA");
    return izav::LoadVizArchitecture(document, {&s_progress, &m_noCancel, &m_cancel});
}
