// The transfer protocol: GET_INFO and its checks, the download (PC to
// remote) and the upload (remote to PC) with their chunked data, and the
// terminator and close handshakes.
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "devicelink/device_info.h"
#include "devicelink/messages.h"
#include "devicelink/riv4100_app.h"
#include "devicelink/ui_callbacks.h"
#include "devicelink/vevarud_session.h"
#include "platform/codepage.h"
#include "platform/file_write.h"

namespace fs = std::filesystem;

namespace riv4100 {
namespace {

enum class Completeness { Complete, NeedMore, Invalid };

// Reads one answer of at most kMaxAnswer bytes. The first receive waits the
// full time-out; when the answer has come in part (as TCP may split it), the
// rest is awaited for a short gap. `check` tells whether the bytes so far
// form the whole answer. Closed only when nothing came at all; TimedOut when
// the step's deadline passed before the answer was whole, however steadily
// its bytes came.
IoStatus ReadAnswer(CLink& link, const std::function<Completeness(std::string_view)>& check,
                    std::string* answer) {
    CStreamReader& r = link.reader;
    r.Clear();
    IoStatus s = r.Fill(CVevarudSession::kMaxAnswer, link.Wait(link.timeoutMs));
    if (s != IoStatus::Ok)
        return s;
    while (r.Size() < CVevarudSession::kMaxAnswer &&
           check(r.Buffered()) == Completeness::NeedMore) {
        s = r.Fill(CVevarudSession::kMaxAnswer - r.Size(), link.Wait(link.gapMs));
        if (s == IoStatus::TimedOut && link.Wait(1) == 0)
            return s;
        if (s != IoStatus::Ok)
            break;
    }
    *answer = std::string(r.Buffered());
    r.Clear();
    return IoStatus::Ok;
}

// A fixed answer is complete at its line end, a wrong one too: the rest of
// a refusal that came in pieces must not be read as the next answer.
IoStatus ReadFixedAnswer(CLink& link, std::string* answer) {
    return ReadAnswer(
        link,
        [](std::string_view got) {
            return got.find('\n') != std::string_view::npos ? Completeness::Complete
                                                            : Completeness::NeedMore;
        },
        answer);
}

// The GET_INFO answer has no terminator of its own; most remotes end it
// with a line end.
IoStatus ReadInfoAnswer(CLink& link, std::string* answer) {
    return ReadAnswer(
        link,
        [](std::string_view got) {
            return (!got.empty() && got.back() == '\n') ? Completeness::Complete
                                                        : Completeness::NeedMore;
        },
        answer);
}

// "FILENAME:" LLLL ":" and L bytes of name.
constexpr std::string_view kFilenamePrefix = "FILENAME:";
constexpr size_t kFilenameNameOffset = 14;

bool ParseFilenameLength(std::string_view got, size_t* length) {
    size_t l = 0;
    for (size_t i = kFilenamePrefix.size(); i < kFilenamePrefix.size() + 4; ++i) {
        if (got[i] < '0' || got[i] > '9')
            return false;
        l = l * 10 + static_cast<size_t>(got[i] - '0');
    }
    *length = l;
    return true;
}

Completeness CheckFilenameAnswer(std::string_view got) {
    const size_t n = std::min(got.size(), kFilenamePrefix.size());
    // Another answer is read to its line end, as a fixed answer is.
    if (got.substr(0, n) != kFilenamePrefix.substr(0, n))
        return got.find('\n') != std::string_view::npos ? Completeness::Invalid
                                                        : Completeness::NeedMore;
    if (got.size() < kFilenameNameOffset)
        return Completeness::NeedMore;
    size_t length = 0;
    if (!ParseFilenameLength(got, &length))
        return Completeness::Invalid;
    return got.size() >= kFilenameNameOffset + length ? Completeness::Complete
                                                      : Completeness::NeedMore;
}

// The library's texts are in the code page, paths too; the local file system
// names its files in UTF-8. ASCII paths are the same either way.
fs::path LocalPath(const std::string& path) {
    return fs::path(izav::CodePageToUtf8(path));
}

bool Send(CLink& link, std::string_view text, IoStatus* status) {
    *status = SendAll(link.socket.Fd(), text, link.timeoutMs, link.deadline);
    return *status == IoStatus::Ok;
}

// Sends a command that opens a dialogue step.
bool SendCommand(CLink& link, std::string_view text, IoStatus* status) {
    link.BeginStep();
    return Send(link, text, status);
}

// The answer's receive went wrong: the text for "failed", "closed", or the
// time-out text.
bool FailAnswer(CLink& link, IoStatus s, const char* failed, const char* closed) {
    link.socket.Close();
    return Fail(s, s == IoStatus::Closed ? closed : failed);
}

bool FailClosed(CLink& link, IoStatus s, const char* text) {
    link.socket.Close();
    return Fail(s, text);
}

// A size as the user reads it: whole megabytes (rounded up) from one
// megabyte on, else bytes.
std::string SizeText(uint64_t bytes) {
    constexpr uint64_t kMega = 1024 * 1024;
    if (bytes < kMega)
        return std::to_string(bytes) + " bytes";
    return std::to_string((bytes + kMega - 1) / kMega) + " MB";
}

// The temporary file of an upload: "tmpUploadedConfiguration-XXXXXX.zip"
// with six letters or digits.
constexpr std::string_view kTempPrefix = "tmpUploadedConfiguration-";
constexpr std::string_view kTempSuffix = ".zip";

bool IsTempName(std::string_view name) {
    if (name.size() != kTempPrefix.size() + 6 + kTempSuffix.size() ||
        name.substr(0, kTempPrefix.size()) != kTempPrefix ||
        name.substr(name.size() - kTempSuffix.size()) != kTempSuffix)
        return false;
    for (const char c : name.substr(kTempPrefix.size(), 6))
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// An upload holds a lock on its temporary file while it runs; a file of
// ours that nobody holds was left by an upload that died (a killed
// program, a lost power). Such files in `folder` are removed: only regular
// files of this user with our name, never anything else.
void RemoveStaleTempFiles(const fs::path& folder) {
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!IsTempName(name))
            continue;
        const int fd = ::open(it->path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // Still the file we locked: not replaced since the directory was read.
            struct stat now {};
            if (::lstat(it->path().c_str(), &now) == 0 && now.st_ino == st.st_ino &&
                now.st_dev == st.st_dev)
                ::unlink(it->path().c_str());
        }
        ::close(fd);
    }
}

// The temporary file of an upload, created beside the target so that the
// finished file can replace the target in one rename (keeping the old
// file's permissions). Removed unless it took the target's place. A lock
// of its own, on a second descriptor, marks it as in use until then.
class CUploadFile {
public:
    bool Create(const fs::path& target) {
        const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
        RemoveStaleTempFiles(folder);
        const std::string pattern = std::string(kTempPrefix) + "XXXXXX" + std::string(kTempSuffix);
        // Should another upload's clean-up take the new file before it is
        // locked, a fresh one is made.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!m_file.Open(target, 0666, pattern))
                return false;
            m_lock = ::open(m_file.Path().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
            struct stat mine {
            }, locked{};
            if (m_lock >= 0 && ::flock(m_lock, LOCK_EX | LOCK_NB) == 0 &&
                ::fstat(m_file.Fd(), &mine) == 0 && ::fstat(m_lock, &locked) == 0 &&
                mine.st_ino == locked.st_ino && mine.st_nlink > 0)
                return true;
            Unlock();
            m_file.Abandon();
        }
        return false;
    }
    ~CUploadFile() {
        m_file.Abandon();
        Unlock();
    }
    CUploadFile() = default;
    CUploadFile(const CUploadFile&) = delete; // owns a file on the disk
    CUploadFile& operator=(const CUploadFile&) = delete;

    // Buffered: the remote's chunks are small, the disk likes large writes.
    bool Write(const char* data, size_t size) {
        m_pending.append(data, size);
        return m_pending.size() < kFlushAt || Flush();
    }
    // Flushes the file; false when the data did not reach the disk.
    bool Finish() { return Flush() && ::fsync(m_file.Fd()) == 0; }
    // Puts the file in the target's place: 0, or the errno of the failure.
    int ReplaceTarget() {
        const int err = m_file.Commit() ? 0 : errno;
        Unlock();
        return err;
    }

private:
    static constexpr size_t kFlushAt = 256 * 1024;

    bool Flush() {
        if (!m_file.Write(m_pending.data(), m_pending.size()))
            return false;
        m_pending.clear();
        return true;
    }
    void Unlock() {
        if (m_lock >= 0)
            ::close(m_lock);
        m_lock = -1;
    }

    izav::CReplacementFile m_file;
    int m_lock = -1;
    std::string m_pending;
};

} // namespace

bool CVevarudSession::Connect(const CLinkSettings& settings, CLink* link) {
    // No chosen remote (or 0.0.0.0, which would reach this machine) is no
    // place to connect to.
    in_addr target{};
    if (!ParseIpv4(GetTargetAddress(), &target) || target.s_addr == 0)
        return Fail(msg::kConnect);
    bool opened = false;
    const IoStatus s = ConnectTcp(MakeEndpoint(target, settings.transferPort),
                                  settings.receiveTimeoutMs, &link->socket, &opened);
    if (!opened)
        return Fail(msg::kConnectInit);
    if (s != IoStatus::Ok)
        return Fail(s, msg::kConnect);
    link->reader = CStreamReader(link->socket.Fd(), settings.receiveTimeoutMs);
    link->timeoutMs = settings.receiveTimeoutMs;
    link->gapMs = settings.FragmentGapMs();
    link->minDataRate = std::max(settings.minDataRate, 1);
    return true;
}

bool CVevarudSession::RequestInfo(CLink& link, Direction direction, int* protocolMajor,
                                  int* protocolMinor) {
    IoStatus s;
    if (!SendCommand(link, "GET_INFO\r\n", &s))
        return FailClosed(link, s, msg::kInfoSend);
    std::string answer;
    s = ReadInfoAnswer(link, &answer);
    if (s != IoStatus::Ok)
        return FailAnswer(link, s, msg::kInfoRead, msg::kInfoClosed);
    if (answer.size() <= 2 || answer.compare(0, 2, "ho") != 0)
        return FailClosed(link, s, msg::kInfoWrong);
    if (!CheckInfo(answer, direction, protocolMajor, protocolMinor)) {
        link.socket.Close();
        return false;
    }
    return true;
}

namespace {

std::string Format(const char* pattern, int major, int minor) {
    char text[512];
    std::snprintf(text, sizeof text, pattern, major, minor);
    return text;
}

std::string NewerFormatQuestion(const char* pattern, int major, int minor) {
    return Format(pattern, major, minor) + msg::kCompatibilitySentence + msg::kContinue;
}

} // namespace

bool CVevarudSession::CheckInfo(const std::string& answer, Direction direction, int* protocolMajor,
                                int* protocolMinor) {
    const char* keys[] = {"battery_level",          "viz_support_from_major",
                          "viz_support_from_minor", "viz_support_to_major",
                          "viz_support_to_minor",   "protocol_version_major",
                          "protocol_version_minor"};
    int v[7];
    for (int i = 0; i < 7; ++i) {
        const auto n = GetInfoNumber(answer, keys[i]);
        if (!n)
            return Fail(msg::kInfoWrong);
        v[i] = *n;
    }
    const int battery = v[0], FM = v[1], Fm = v[2], TM = v[3], Tm = v[4];
    *protocolMajor = v[5];
    *protocolMinor = v[6];
    if (battery < 20)
        return Fail(msg::kBattery);
    const VizSupport e = GetVIZSupport();
    if (direction == Direction::Download) {
        if (e.editorMajor < FM || e.editorMajor > TM)
            return Fail(msg::kUpgrade);
        if (e.editorMajor == TM && e.editorMinor > Tm &&
            !AskYesNo(
                NewerFormatQuestion(msg::kDownloadNewerQuestion, e.editorMajor, e.editorMinor)))
            return Fail(msg::kDownloadCancelled);
        return true;
    }
    if (direction == Direction::Upload) {
        std::string question;
        if (FM < e.fromMajor)
            question = Format(msg::kUploadOlderQuestion, FM, Fm);
        else if (TM > e.toMajor)
            question = Format(msg::kUploadNewerQuestion, TM, Tm);
        else if (TM == e.toMajor && Tm > e.toMinor)
            question = NewerFormatQuestion(msg::kUploadNewerProperlyQuestion, TM, Tm);
        if (!question.empty() && !AskYesNo(question))
            return Fail(msg::kUploadCancelled);
    }
    return true;
}

void CVevarudSession::SaveDeviceAddress() {
    WriteLastAddress(GetTargetAddress());
}

bool CVevarudSession::CloseLink(CLink& link) {
    IoStatus s;
    bool ok = false;
    if (!SendCommand(link, "CLOSE\r\n", &s)) {
        Fail(s, msg::kCloseSend);
    } else {
        std::string answer;
        s = ReadFixedAnswer(link, &answer);
        if (s != IoStatus::Ok)
            Fail(s, s == IoStatus::Closed ? msg::kCloseClosed : msg::kCloseRead);
        else if (answer != "ACK_CLOSE\r\n")
            Fail(msg::kCloseWrong);
        else
            ok = true;
    }
    link.socket.Close();
    return ok;
}

bool CVevarudSession::SendTerminator(CLink& link) {
    IoStatus s;
    if (!SendCommand(link, "0\r\n", &s)) {
        CloseLink(link);
        return Fail(s, msg::kTerminatorSend);
    }
    std::string answer;
    s = ReadFixedAnswer(link, &answer);
    if (s != IoStatus::Ok)
        return FailAnswer(link, s, msg::kTerminatorRead, msg::kTerminatorClosed);
    if (answer != "TERMINATOR_ACK\r\n") {
        TheApp().SetErrorText(msg::kTerminatorWrong);
        CloseLink(link);
        return false;
    }
    return true;
}

namespace {

bool IsVersion11OrLater(int major, int minor) {
    return major > 1 || (major == 1 && minor > 0);
}

} // namespace

bool CVevarudSession::DownloadFile(const std::string& path, const std::string& /*ignored*/,
                                   const std::string& name) {
    // Everything that can be checked on the PC is checked before the remote
    // is contacted. The name goes on the wire as it is given: code-page bytes.
    const fs::path local = LocalPath(path);
    std::error_code ec;
    const uintmax_t size = fs::file_size(local, ec);
    if (ec)
        return Fail(msg::kOpenViz);
    const auto maxSize = ReadVizMaxSize();
    if (!maxSize)
        return Fail(msg::kRegistry);
    if (size > *maxSize)
        return Fail(msg::kTooLarge);
    if (name.size() > kMaxDownloadName)
        return Fail(msg::kInitiate);
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(local.c_str(), "rb"),
                                                         &std::fclose);
    if (!file)
        return Fail(msg::kOpenViz);

    const CLinkSettings settings = CLinkSettings::Read();
    CLink link;
    int pm = 0, pmn = 0;
    if (!Connect(settings, &link) || !RequestInfo(link, Direction::Download, &pm, &pmn))
        return false;
    SaveDeviceAddress();

    IoStatus s;
    if (!SendCommand(link, "CAN_DOWNLD\r\n", &s))
        return FailClosed(link, s, msg::kCanDownloadSend);
    std::string answer;
    s = ReadFixedAnswer(link, &answer);
    if (s != IoStatus::Ok)
        return FailAnswer(link, s, msg::kAnswerRead, msg::kAnswerClosed);
    if (answer != "YES\r\n") {
        TheApp().SetErrorText(msg::kDownloadRefused);
        CloseLink(link);
        return false;
    }
    // FILENAME, START_DOWNLOAD and the data form the data phase.
    link.AllowData(NowMs(), size);
    if (name.size() > 4 && IsVersion11OrLater(pm, pmn)) {
        char command[512];
        std::snprintf(command, sizeof command, "FILENAME:%04d:%s", static_cast<int>(name.size()),
                      name.c_str());
        if (!Send(link, command, &s))
            return FailClosed(link, s, msg::kInitiate);
    }
    if (!Send(link, "START_DOWNLOAD\r\n", &s))
        return FailClosed(link, s, msg::kInitiate);

    // Chunks of at most 1024 bytes; the file's end shows after a short read,
    // so the last chunk is always shorter ("0:" for a multiple of 1024).
    // Headers and data are gathered and sent in larger pieces: the bytes on
    // the wire are the same.
    constexpr size_t kChunk = 1024, kBatch = 64 * 1024;
    std::string out;
    out.reserve(kBatch + kChunk + 16);
    char data[kChunk];
    for (;;) {
        const size_t n = std::fread(data, 1, kChunk, file.get());
        if (std::ferror(file.get()))
            return FailClosed(link, IoStatus::Failed, msg::kSendViz);
        out += std::to_string(n);
        out += ':';
        out.append(data, n);
        const bool last = n < kChunk;
        if (out.size() >= kBatch || last) {
            if (!Send(link, out, &s))
                return FailClosed(link, s, msg::kSendViz);
            out.clear();
        }
        if (last)
            break;
    }
    file.reset();
    if (!SendTerminator(link))
        return false;
    return CloseLink(link);
}

std::string SanitizeRemoteName(const std::string& name) {
    std::string base = name;
    if (const size_t slash = base.find_last_of("/\\"); slash != std::string::npos)
        base.erase(0, slash + 1);
    std::string clean;
    for (const char c : base)
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f)
            clean += c;
    if (clean == "." || clean == "..")
        clean.clear();
    return clean;
}

bool CVevarudSession::UploadFile(const std::string& path, const std::string& /*ignored*/,
                                 std::string* nameOut) {
    nameOut->clear();
    const fs::path local = LocalPath(path);
    const CLinkSettings settings = CLinkSettings::Read();
    const uint64_t maxTotal = ReadVizMaxSize().value_or(kDefaultMaxUpload);
    CLink link;
    int pm = 0, pmn = 0;
    if (!Connect(settings, &link) || !RequestInfo(link, Direction::Upload, &pm, &pmn))
        return false;
    SaveDeviceAddress();

    IoStatus s;
    if (!SendCommand(link, "CAN_UPLOAD\r\n", &s))
        return FailClosed(link, s, msg::kCanUploadSend);
    std::string answer;
    s = ReadFixedAnswer(link, &answer);
    if (s != IoStatus::Ok)
        return FailAnswer(link, s, msg::kAnswerRead, msg::kAnswerClosed);
    if (answer != "YES\r\n") {
        TheApp().SetErrorText(msg::kUploadRefused);
        CloseLink(link);
        return false;
    }
    CUploadFile temp;
    if (!temp.Create(local))
        return FailClosed(link, IoStatus::Failed, msg::kTempFile);

    if (IsVersion11OrLater(pm, pmn)) {
        if (!SendCommand(link, "GET_FILENAME\r\n", &s))
            return FailClosed(link, s, msg::kUploadSend);
        s = ReadAnswer(link, CheckFilenameAnswer, &answer);
        if (s != IoStatus::Ok)
            return FailAnswer(link, s, msg::kAnswerRead, msg::kAnswerClosed);
        // The name must lie within what the remote sent.
        if (CheckFilenameAnswer(answer) != Completeness::Complete) {
            TheApp().SetErrorText(msg::kUploadRefused);
            CloseLink(link);
            return false;
        }
        size_t length = 0;
        ParseFilenameLength(answer, &length);
        *nameOut = SanitizeRemoteName(answer.substr(kFilenameNameOffset, length));
    }
    if (!SendCommand(link, "START_UPLOAD\r\n", &s))
        return FailClosed(link, s, msg::kUploadSend);

    // The data may take the receive time-out and its bytes at the minimum
    // rate, counted from START_UPLOAD.
    const long long dataStart = NowMs();
    link.AllowData(dataStart, 0);
    CStreamReader& r = link.reader;
    auto fill = [&](size_t maxBytes) { return r.Fill(maxBytes, link.Wait(link.timeoutMs)); };
    uint64_t total = 0;
    // A remote may end its GET_FILENAME answer with a line end that comes
    // apart from the name: it stands before the first header and is skipped.
    int lineEndLeft = 2;
    for (;;) {
        // Header: decimal digits up to ":", or the end marker "0\r\n".
        std::string header;
        bool end = false;
        for (;;) {
            if (r.Size() == 0 && (s = fill(64 * 1024)) != IoStatus::Ok)
                return FailAnswer(link, s, msg::kDataRead, msg::kDataStopped);
            const char c = r.Buffered().front();
            r.Consume(1);
            if (header.empty() && lineEndLeft > 0 && (c == '\r' || c == '\n')) {
                --lineEndLeft;
                continue;
            }
            lineEndLeft = 0;
            if (c == ':')
                break;
            header += c;
            if (header == "0\r\n") {
                end = true;
                break;
            }
            const bool digit = c >= '0' && c <= '9';
            if ((!digit && header != "0\r") || header.size() > 7)
                return FailClosed(link, IoStatus::Failed, msg::kDataStopped);
        }
        if (end)
            break;
        const unsigned long length = header.empty() ? 0 : std::stoul(header);
        total += length;
        if (length > kMaxChunk)
            return FailClosed(link, IoStatus::Failed, msg::kDataStopped);
        // Cut at the limit: the user is told the configuration was too large,
        // not that the remote stopped.
        if (total > maxTotal) {
            link.socket.Close();
            std::string text = msg::kUploadTooLarge;
            text.replace(text.find("%s"), 2, SizeText(maxTotal));
            TheApp().SetErrorText(text);
            return false;
        }
        for (size_t left = length; left > 0;) {
            if (r.Size() == 0) {
                s = fill(std::max<size_t>(left, 4096));
                if (s != IoStatus::Ok)
                    return FailAnswer(link, s, msg::kDataRead, msg::kDataClosed);
            }
            const size_t take = std::min(left, r.Size());
            if (!temp.Write(r.Buffered().data(), take))
                return FailClosed(link, IoStatus::Failed, msg::kTempFile);
            r.Consume(take);
            left -= take;
            link.AllowData(dataStart, total - left);
        }
    }
    if (!SendTerminator(link))
        return false;
    CloseLink(link);
    if (!temp.Finish())
        return Fail(msg::kTempFile);
    switch (const int err = temp.ReplaceTarget()) {
    case 0:
        return true;
    case EACCES:
    case EPERM:
    case EROFS:
        return Fail(msg::kTargetAccess);
    case EISDIR:
    case ENOTEMPTY:
    case EEXIST:
    case EBUSY:
        return Fail(msg::kTargetOpen);
    default:
        (void)err;
        return Fail(msg::kRename);
    }
}

} // namespace riv4100
