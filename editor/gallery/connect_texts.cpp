/*
 * Builds the ODBC connect texts of the gallery and the import, and splits a connect text into its
 * key and value pairs. The two builders differ only in the DSN and share the password that
 * GalleryPassword returns. The password goes in unquoted, so the check in GalleryPassword is what
 * keeps the built text parsable.
 */
#include "editor/gallery/connect_texts.h"

#include <cctype>

#include "editor/documents/settings_names.h"
#include "editor/model/trace_log.h"
#include "platform/registry.h"

namespace izav {

namespace {

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string ConnectText(const char* dsn) {
    return "ODBC;UID=Admin;PWD=" + GalleryPassword() + ";DSN=" + dsn;
}

} // namespace

std::string GalleryPassword() {
    std::string password = settings::ReadGalleryPassword();
    if (password.empty())
        return kDefaultGalleryPassword;
    // Without braces around it, a ';' in the password would end the PWD part: "a;DSN=x" would put
    // another DSN ahead of the real one.
    for (unsigned char ch : password) {
        // isalnum follows the locale and may accept bytes from 0x80 up; the second test keeps to
        // ASCII.
        if (!std::isalnum(ch) || ch >= 0x80) {
            IZAV_TRACE(TRACE_ERROR, std::string("The setting \"") + settings::kGalleryPassword +
                                        "\" is not letters and digits; the default is used");
            return kDefaultGalleryPassword;
        }
    }
    return password;
}

std::string GalleryConnectText() {
    return ConnectText(kGalleryDsn);
}

std::string ImportConnectText() {
    return ConnectText(kImportDsn);
}

std::map<std::string, std::string> ParseConnectText(const std::string& text) {
    std::map<std::string, std::string> pairs;
    size_t at = 0;
    while (at < text.size()) {
        const size_t eq = text.find('=', at);
        const size_t semi = text.find(';', at);
        // For "ODBC;UID=Admin" semi is 4 and eq is 8, so "ODBC" is skipped and the scan goes on at
        // 5.
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            // A part without a value.
            if (semi == std::string::npos)
                break;
            at = semi + 1;
            continue;
        }
        std::string key = Trim(text.substr(at, eq - at));
        for (char& ch : key)
            ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        size_t valueStart = eq + 1;
        while (valueStart < text.size() && text[valueStart] == ' ')
            ++valueStart;
        std::string value;
        size_t next;
        if (valueStart < text.size() && text[valueStart] == '{') {
            // An unclosed brace takes the rest of the text as its value.
            const size_t close = text.find('}', valueStart + 1);
            const size_t end = close == std::string::npos ? text.size() : close;
            value = text.substr(valueStart + 1, end - valueStart - 1);
            next = text.find(';', end);
        } else {
            next = text.find(';', valueStart);
            value = Trim(text.substr(valueStart, next == std::string::npos ? std::string::npos
                                                                           : next - valueStart));
        }
        // emplace leaves an existing key alone, so the first of two equal keys stays.
        if (!key.empty())
            pairs.emplace(std::move(key), std::move(value));
        if (next == std::string::npos)
            break;
        at = next + 1;
    }
    return pairs;
}

} // namespace izav
