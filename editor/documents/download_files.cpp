/*
 * Runs the configuration writer or reader on a document through an adapter and turns every
 * standard exception into a false result. A message watcher is set up before the factory is
 * called, and a general message is shown at the end only if the watcher has seen none.
 */
#include "editor/documents/download_files.h"

#include "editor/documents/doc_config_adapter.h"
#include "editor/documents/shown_messages.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/model/trace_log.h"
#include "platform/exceptions.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace izav {

bool WriteConfigurationFile(CDocRIV4100& document, const std::filesystem::path& target) {
    IZAV_TRACE_FN("WriteConfigurationFile");
    CDocConfigAdapter config(document);
    CFactoryRIV4100 factory;
    CShownMessages shown;
    try {
        if (factory.SaveArchitecture(&config, true, target))
            return true;
    } catch (const CFileException& e) {
        ReportFileException(e);
    } catch (const std::exception& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("ERROR: WriteConfigurationFile: ") + e.what());
        Notifier().MessageBox(CMessageText::Composed(e.what()), MsgButtons::OK, MsgIcon::Error);
    }
    // Covers a writer that returned false without throwing or showing anything.
    if (!shown.Any())
        ReportFileException(MakeFileException(0, target.string()));
    return false;
}

bool ReadConfigurationFile(CDocRIV4100& document) {
    IZAV_TRACE_FN("ReadConfigurationFile");
    // Declared outside the block, so it outlives the adapter and also sees messages shown while
    // the adapter hands over its data.
    CShownMessages shown;
    {
        // The adapter hands everything read to the document when it goes.
        CDocConfigAdapter config(document);
        CFactoryRIV4100 factory;
        try {
            if (factory.LoadArchitecture(&config))
                return true;
        } catch (const CFileException& e) {
            ReportFileException(e);
        } catch (const std::exception& e) {
            // Only traced, unlike in the writer; the user gets the general message below.
            IZAV_TRACE(TRACE_ERROR, std::string("ERROR: ReadConfigurationFile: ") + e.what());
        }
    }
    if (!shown.Any())
        Notifier().MessageBox(izav::IDS_LOAD_FAILED, MsgButtons::OK, MsgIcon::Error);
    return false;
}

} // namespace izav
