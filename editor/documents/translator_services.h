// What the import job uses of the translator library (ZEV_Translate): the
// translation of an older binary configuration file into the XML document
// and bitmap files that the import reader loads, its progress and its last
// error. The shell installs an adapter over the library's exports; tests
// install a recording fake. Without one, an import fails.
#pragma once

#include <string>

#include "platform/scoped_install.h"

class ITranslator {
public:
    virtual ~ITranslator() = default;
    // TRX_ZEV2XML_V_2_0: reads `source`, writes the XML document `target`
    // with the bitmap files beside it, for the product "LZK1700" or "MQ310".
    // Runs on the calling thread (the import job's worker).
    virtual bool ZEV2XML(const std::string& source, const std::string& target,
                         const std::string& product) = 0;
    // TRX_GetProgress: 0..100; polled from the user-interface thread.
    virtual int GetProgress() = 0;
    // TRX_GetLastError: the message of the last failed translation.
    virtual std::string GetLastError() = 0;
};

namespace izav {
// The translator in force; null when none is installed.
ITranslator* Translator();
// Installs `translator` (not owned; nullptr removes it); returns the previous one.
ITranslator* SetTranslator(ITranslator* translator);
using CScopedTranslator = CScopedInstall<ITranslator, &SetTranslator>;
} // namespace izav
