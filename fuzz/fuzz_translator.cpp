// The translator's C exports on a ZEV file: the dialect the input's length
// picks (a load is the costly part, so each input is loaded once) must
// either write an XML file the editor can open (within its size limit) and
// say "Error 000: Success", or write nothing and say why.
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "fuzz/fuzz_folder.h"
#include "platform/document_limits.h"
#include "translator/config/trx_api.h"

namespace fs = std::filesystem;
using izav::fuzz::Fail;

namespace {

std::string TakeLastError() {
    char* text = TRX_GetLastError();
    std::string s = text ? text : "";
    TRX_FreeString(text);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fs::path& root = izav::fuzz::PrivateFolder();
    const fs::path zev = root / "in.zev";
    izav::fuzz::WriteBytes(zev, data, size);
    const fs::path out = root / "out";
    {
        const int dialect = static_cast<int>(size % 3) + 1;
        std::error_code ec;
        fs::remove_all(out, ec);
        fs::create_directories(out);
        const fs::path xml = out / "ConfigEdit.xml";
        unsigned char result = 0;
        if (dialect == 1)
            result = TRX_ZEV2XML_V_1_0(zev.c_str(), xml.c_str());
        else if (dialect == 2)
            result = TRX_ZEV2XML_V_2_0(zev.c_str(), xml.c_str(), "LZK1700");
        else
            result = TRX_ZEV2XML_V_3_0(zev.c_str(), xml.c_str(), "VB520");
        const std::string error = TakeLastError();
        if (result == 1) {
            if (error != "Error 000: Success")
                Fail("success with the last error " + error);
            if (!fs::is_regular_file(xml) || fs::file_size(xml) > izav::kMaxConfigDocumentBytes)
                Fail("success without an XML file the editor opens");
        } else {
            if (result != 0 || error.empty() || error == "Error 000: Success")
                Fail("a failure that does not say why: " + error);
            if (!fs::is_empty(out))
                Fail("a failed conversion left files behind");
        }
        if (TRX_GetProgress() != 0)
            Fail("progress not idle after a conversion");
    }
    return 0;
}
