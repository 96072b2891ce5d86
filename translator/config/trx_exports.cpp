/*
 * Carries out the exported conversion calls and answers queries about them. The three conversion
 * exports differ only in the dialect and product they pass to Convert, which holds the job lock
 * while it loads the ZEV file into a document and has that document write the XML. Progress, step
 * name and error text live in the shared TranslateApp object, where the query exports read them.
 * Texts leave as new[] copies, so TRX_FreeString must release them with delete[].
 */
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "translator/config/krf_doc.h"
#include "translator/config/translate_app.h"
#include "translator/config/trx_api.h"
#include "translator/config/trx_products.h"
#include "translator/config/trx_strings.h"

namespace {

enum class Dialect { kV1, kV2, kV3 };

// Turns NULL into an empty view, because building a string_view from a null pointer is undefined;
// Convert then needs just one emptiness test per path.
std::string_view Text(const char* s) {
    return s ? std::string_view(s) : std::string_view();
}

// Made absolute once, at the entry: everything derived from it (the bitmap
// folder beside the XML file) then stays right whatever the process's
// current directory does later.
std::filesystem::path PathOf(std::string_view text) {
    // Going through u8string makes the path constructor read the bytes as UTF-8 instead of the
    // platform's narrow encoding.
    std::filesystem::path path(std::u8string(text.begin(), text.end()));
    std::error_code ec;
    auto absolute = std::filesystem::absolute(path, ec);
    return ec ? path : absolute;
}

unsigned char Convert(Dialect dialect, const char* zevPath, const char* xmlPath,
                      const char* product) {
    auto& app = TranslateApp();
    // Held until return, so the final error text, progress and step name are set before another
    // conversion can start.
    const auto job = app.TryBeginJob();
    if (!job.owns_lock())
        return 0; // another conversion runs; its state stays as it is

    app.SetProgress(0);
    // Must precede the work: the HasLastError test at the end relies on seeing no text from an
    // earlier run.
    app.ClearLastError();
    bool result = false;
    const std::string_view zev = Text(zevPath), xml = Text(xmlPath);
    if (!zev.empty() && !xml.empty()) {
        std::unique_ptr<CKRFDoc> doc(new (std::nothrow) CKRFDoc());
        if (doc) {
            app.SetProgress(1);
            app.SetJobName("Load ZEV");
            if (doc->LoadZEV(PathOf(zev))) {
                const std::filesystem::path out = PathOf(xml);
                switch (dialect) {
                case Dialect::kV1:
                    app.SetJobName("Convert to xKF");
                    result = doc->WriteXmlV1(out);
                    break;
                case Dialect::kV2:
                case Dialect::kV3: {
                    // The name is looked up after loading, so a bad one fails late. "VB370" gives
                    // 4 for kV2 but -1 for kV3, which leaves result false.
                    const int index = dialect == Dialect::kV2 ? TRXProductIndexV2(product)
                                                              : TRXProductIndexV3(product);
                    if (index < 0)
                        break;
                    app.SetJobName("Convert to HVF");
                    result = dialect == Dialect::kV2 ? doc->WriteXmlV2(out, index)
                                                     : doc->WriteXmlV3(out, index);
                    break;
                }
                }
            }
            // Reached after a failed load or write as well.
            doc->DeleteContents();
        }
    }
    // Success replaces whatever text the steps left; failure keeps a more specific text and falls
    // back to the general one.
    if (result)
        app.SetLastErrorId(IDS_TRX_SUCCESS);
    else if (!app.HasLastError())
        app.SetLastErrorId(IDS_TRX_FAILED);
    app.SetProgress(0);
    // The empty name is what makes TRX_GetJobName return NULL when idle.
    app.SetJobName("");
    return result ? 1 : 0;
}

// NULL stands for an empty text and also for a failed allocation.
char* CopyText(const std::string& text) {
    if (text.empty())
        return nullptr;
    char* copy = new (std::nothrow) char[text.size() + 1];
    if (copy)
        std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

} // namespace

unsigned char TRX_ZEV2XML_V_1_0(const char* zevPath, const char* xmlPath) {
    return Convert(Dialect::kV1, zevPath, xmlPath, nullptr);
}

unsigned char TRX_ZEV2XML_V_2_0(const char* zevPath, const char* xmlPath, const char* productName) {
    return Convert(Dialect::kV2, zevPath, xmlPath, productName);
}

unsigned char TRX_ZEV2XML_V_3_0(const char* zevPath, const char* xmlPath, const char* productName) {
    return Convert(Dialect::kV3, zevPath, xmlPath, productName);
}

unsigned char TRX_XML2ZEV(const char* /*xmlPath*/, const char* /*zevPath*/) {
    return 0;
}

char* TRX_GetLastError(void) {
    return CopyText(TranslateApp().GetLastErrorText());
}

char* TRX_GetJobName(void) {
    return CopyText(TranslateApp().GetJobName());
}

int32_t TRX_GetProgress(void) {
    return TranslateApp().GetProgress();
}

void TRX_FreeString(char* text) {
    delete[] text;
}

namespace {

struct ProductName {
    std::string_view name;
    int index;
};
// The index is stored with the name, not taken from its position: "VB370" is third here but has
// index 4. Names found in both tables carry the same index.
constexpr ProductName kProductsV2[] = {{"LZK1700", 0}, {"MQ310", 1}, {"VB370", 4}};
constexpr ProductName kProductsV3[] = {
    {"LZK3600", 2}, {"MQ440", 3}, {"LZK1700", 0}, {"MQ310", 1}, {"VB520", 5}};

// Names compare exactly, case included; -1 for a name of no product.
template <size_t N> int ProductIndex(const ProductName (&table)[N], const char* name) {
    // Checked first because comparing a string_view with a null pointer is undefined.
    if (!name)
        return -1;
    for (const auto& p : table)
        if (p.name == name)
            return p.index;
    return -1;
}

} // namespace

int TRXProductIndexV2(const char* name) {
    return ProductIndex(kProductsV2, name);
}

int TRXProductIndexV3(const char* name) {
    return ProductIndex(kProductsV3, name);
}
