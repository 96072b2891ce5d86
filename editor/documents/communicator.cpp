#include "editor/documents/communicator.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>

#include "editor/documents/device_link.h"
#include "editor/documents/doc_base.h"
#include "editor/documents/doc_files.h"
#include "editor/documents/settings_names.h"
#include "editor/documents/shell_services.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/codepage.h"
#include "platform/file_write.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/registry.h"
#include "platform/string_table.h"
#include "platform/ui_text.h"

namespace {

constexpr const char* kFamilyModel = "RIV4100";
constexpr const char* kWorkingFileName = "configedit.viz";
// The serial answer's acknowledgement line ("ACK\r\n") and its line end.
constexpr std::size_t kAckLineLength = 5;
constexpr std::size_t kLineEndLength = 2;
constexpr std::size_t kMaxPlainNameLength = 255;

void ShowError(izav::StringId id) {
    izav::Notifier().MessageBox(id, izav::MsgButtons::OK, izav::MsgIcon::Error);
}

void ShowLastError() {
    izav::Notifier().MessageBox(izav::CMessageText::Composed(izav::DeviceLink().GetLastError()),
                                izav::MsgButtons::OK, izav::MsgIcon::Error);
}

// The device link speaks the code page, paths included. A text it cannot
// carry is refused with a message rather than sent with characters replaced
// (the remote would store another name, the library would open another file).
std::optional<std::string> ToLinkText(const std::string& utf8, const char* what) {
    bool lossless = false;
    std::string text = izav::Utf8ToCodePage(utf8, '?', &lossless);
    if (lossless)
        return text;
    izav::Notifier().MessageBox(
        izav::CMessageText::Formatted(izav::IDS_NOT_SENDABLE, what + (" \"" + text + '"')),
        izav::MsgButtons::OK, izav::MsgIcon::Error);
    return std::nullopt;
}

// Why a fetched configuration could not be kept as `file`, in a few words;
// empty when a file can be made beside it. Tried for real, with the rights
// the library's own writes will have (a folder may be read-only, on a
// read-only disk, or full).
std::string WhyCannotFetchInto(const std::filesystem::path& file, const char* folderName) {
    if (file.empty())
        return "its folder " +
               izav::PathInModelText(
                   (izav::ApplicationFolder() / izav::WorkingFolderName(folderName)).string()) +
               " cannot be made.";
    izav::CReplacementFile probe; // removed as it goes
    if (probe.Open(file))
        return {};
    const int error = errno;
    return "the folder " + izav::PathInModelText(file.parent_path().string()) +
           " may not be written (" + std::strerror(error) + ").";
}

bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

} // namespace

const char* const CCommunicator::kFamilyOEM = izav::kDeviceOemNumber;
const char* const CCommunicator::kSecondOEM = "42001";

int CCommunicator::GetConnection() {
    const auto value = static_cast<std::int32_t>(izav::settings::ReadConnection());
    return value < 0 ? 0 : value;
}

bool CCommunicator::IsValidOEMID(std::string_view answer, std::string_view oem) {
    const std::size_t at = answer.find("OEM ");
    if (at == std::string_view::npos)
        return false;
    // Only what the answer holds is compared: a number cut short never matches.
    return answer.substr(at + 4, oem.size()) == oem;
}

bool CCommunicator::IsValidPID(std::string_view answer, std::string_view model) {
    return Contains(answer, model);
}

std::string CCommunicator::GetConnectedOEM() {
    IZAV_TRACE_FN("CCommunicator::GetConnectedOEM");
    const int connection = GetConnection();
    if (connection < 1)
        return {};
    const std::optional<std::string> answer = izav::DeviceLink().GetBootInformation(connection);
    if (!answer || answer->empty())
        return {};
    if (IsValidOEMID(*answer, kFamilyOEM))
        return kFamilyOEM;
    if (IsValidOEMID(*answer, kSecondOEM))
        return kSecondOEM;
    return {};
}

std::string CCommunicator::ModelOfProductAnswer(std::string_view answer) {
    if (answer.empty())
        return {};
    // After the acknowledgement line, up to the line end. An answer too short
    // to hold a model name between the two has no prefix to compare.
    const std::string_view rest =
        answer.size() > kAckLineLength ? answer.substr(kAckLineLength) : std::string_view();
    const std::size_t n = rest.size() > kLineEndLength ? rest.size() - kLineEndLength : 0;
    auto startsAs = [&](std::string_view model) {
        return n >= 1 && n <= model.size() && rest.substr(0, n) == model.substr(0, n);
    };
    if (startsAs("ZOR120") || Contains(answer, "ZOR120"))
        return "ZOR120";
    if (startsAs("MQ220") || Contains(answer, "MQ220"))
        return "MQ220";
    for (const char* model : {"VB180", "LZK1700", "MQ310", "RIV4100"})
        if (IsValidPID(answer, model))
            return model;
    return {};
}

std::string CCommunicator::ConnectedPID(bool* reported) {
    *reported = false;
    const int connection = GetConnection();
    if (connection < 1)
        return {};
    const std::optional<std::string> answer = izav::DeviceLink().GetProductInformation(connection);
    if (!answer) {
        if (Contains(izav::DeviceLink().GetLastError(), "Error 0080")) {
            izav::Notifier().MessageBox(izav::IDS_OLD_FIRMWARE);
            *reported = true;
        }
        return {};
    }
    return ModelOfProductAnswer(*answer);
}

std::string CCommunicator::GetConnectedPID() {
    IZAV_TRACE_FN("CCommunicator::GetConnectedPID");
    bool reported = false;
    return ConnectedPID(&reported);
}

// --- CCommunicatorRIV4100 ---

namespace {

// Empty when the folder cannot be made: never a bare name that would land in
// the current folder.
std::filesystem::path WorkingFile(const char* folderName) {
    const std::filesystem::path folder = izav::WorkingFolder(folderName);
    return folder.empty() ? folder : folder / kWorkingFileName;
}

} // namespace

std::filesystem::path CCommunicatorRIV4100::DownloadFile() {
    return WorkingFile("DATA_DOWNLOAD");
}

std::filesystem::path CCommunicatorRIV4100::UploadFile() {
    return WorkingFile("DATA_UPLOAD");
}

bool CCommunicatorRIV4100::CheckRemote(Direction direction) {
    if (GetConnection() < 1) {
        ShowError(izav::IDS_CONNECTION_NOT_SET_UP);
        return false;
    }
    if (GetConnectedOEM() != kFamilyOEM) {
        ShowError(direction == Direction::Download ? izav::IDS_DOWNLOAD_WRONG_OEM
                                                   : izav::IDS_UPLOAD_WRONG_OEM);
        return false;
    }
    // The old-firmware message already tells what is wrong: one message only.
    bool reported = false;
    if (ConnectedPID(&reported) != kFamilyModel) {
        if (!reported)
            ShowError(izav::IDS_WRONG_PRODUCT);
        return false;
    }
    if (izav::DeviceLink().GetBatteryLevel(GetConnection()) < 1) {
        ShowError(izav::IDS_BATTERY_LOW);
        return false;
    }
    if (izav::DeviceLink().Broadcast(kBroadcastValue) != 1) {
        ShowLastError();
        return false;
    }
    return true;
}

bool CCommunicatorRIV4100::DownloadCF() {
    IZAV_TRACE_FN("CCommunicatorRIV4100::DownloadCF");
    const std::optional<std::string> name = ToLinkText(m_name, "file name");
    if (!name)
        return false;
    const std::optional<std::string> path = ToLinkText(DownloadFile().string(), "working file");
    if (!path || !CheckRemote(Direction::Download))
        return false;
    if (m_document)
        m_document->SetProgressText("Downloading...");
    if (izav::DeviceLink().DownloadCF(*path, "", *name) == 1)
        return true;
    ShowLastError();
    return false;
}

bool CCommunicatorRIV4100::UploadCF(std::string& name) {
    IZAV_TRACE_FN("CCommunicatorRIV4100::UploadCF");
    name.clear();
    const std::filesystem::path file = UploadFile();
    // Said before the remote is asked: the library could only guess at the
    // disk space when its file cannot be made.
    if (const std::string why = WhyCannotFetchInto(file, "DATA_UPLOAD"); !why.empty()) {
        izav::Notifier().MessageBox(
            izav::CMessageText::Formatted(izav::IDS_UPLOAD_NOT_WRITABLE, why), izav::MsgButtons::OK,
            izav::MsgIcon::Error);
        return false;
    }
    const std::optional<std::string> path = ToLinkText(file.string(), "working file");
    if (!path || !CheckRemote(Direction::Upload))
        return false;
    if (m_mainFrame)
        m_mainFrame->SetProgressText("Uploading...");
    std::string remoteName;
    const int result = izav::DeviceLink().UploadCF(*path, "", remoteName);
    name = izav::PlainRemoteFileName(izav::CodePageToUtf8(remoteName));
    if (result == 1)
        return true;
    ShowLastError();
    return false;
}

int CCommunicatorRIV4100::GetProgress() {
    return izav::DeviceLink().GetProgress();
}

int CCommunicatorMQ310::GetProgress() {
    return izav::DeviceLink().GetProgress();
}

namespace izav {

std::string PlainRemoteFileName(std::string_view name) {
    const std::size_t cut = name.find_last_of("/\\");
    if (cut != std::string_view::npos)
        name.remove_prefix(cut + 1);
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        // C1 controls (U+0080..U+009F: 0xC2 0x80..0x9F) are dropped as C0 ones are.
        if (c == 0xC2 && i + 1 < name.size() && static_cast<unsigned char>(name[i + 1]) < 0xA0) {
            ++i;
            continue;
        }
        if (c >= 0x20 && c != 0x7F)
            plain.push_back(name[i]);
    }
    if (plain == "." || plain == "..")
        plain.clear();
    if (plain.size() > kMaxPlainNameLength) {
        // Cut before a whole character, never inside one.
        std::size_t cut = kMaxPlainNameLength;
        while (cut > 0 && (static_cast<unsigned char>(plain[cut]) & 0xC0) == 0x80)
            --cut;
        plain.resize(cut);
    }
    return plain;
}

} // namespace izav
