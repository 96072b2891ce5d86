/*
 * Starts the import of a translated configuration, lending the reader the shared progress value
 * and this object's two flags.
 */
#include "editor/files/factory_hjv.h"

#include "editor/files/import_reader.h"
#include "platform/app_paths.h"

std::atomic<float> CFactoryHJV::s_progress{0.0f};

bool CFactoryHJV::LoadArchitecture(IConfigDocument* document) {
    m_pDocument = document;
    m_workingFolder = izav::WorkingFolder("DATA");
    return izav::LoadImportedArchitecture(document, {&s_progress, &m_noCancel, &m_cancel});
}
