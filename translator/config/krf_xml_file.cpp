#include "translator/config/krf_xml_file.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <charconv>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

#include "platform/file_write.h"

namespace {
constexpr size_t kFlushSize = 1 << 16;
}

namespace {

// Writes one number's digits at `d` (enough room for 11) and answers where
// they end.
char* PutNumber(char* d, char conversion, long long number) {
    const auto word = static_cast<uint32_t>(number);
    if (conversion == 'x' || conversion == 'X') {
        static constexpr char kLower[] = "0123456789abcdef";
        static constexpr char kUpper[] = "0123456789ABCDEF";
        const char* set = conversion == 'x' ? kLower : kUpper;
        int digits = 1;
        while (digits < 8 && (word >> (4 * digits)) != 0)
            ++digits;
        for (int i = digits - 1; i >= 0; --i)
            *d++ = set[(word >> (4 * i)) & 15];
        return d;
    }
    const bool negative = conversion == 'd' && static_cast<int32_t>(word) < 0;
    if (negative)
        *d++ = '-';
    return std::to_chars(d, d + 10, negative ? 0u - word : word).ptr;
}

// Copies a run of a literal (at most 255 bytes) in a few fixed-size moves,
// the last one overlapping; a copy of a size only known at run time would be
// a string instruction that costs more to start than these runs take.
inline char* PutRun(char* d, const char* s, size_t n) {
    if (n >= 16) {
        for (size_t i = 0; i + 16 < n; i += 16)
            __builtin_memcpy(d + i, s + i, 16);
        __builtin_memcpy(d + n - 16, s + n - 16, 16);
    } else if (n >= 8) {
        __builtin_memcpy(d, s, 8);
        __builtin_memcpy(d + n - 8, s + n - 8, 8);
    } else if (n >= 4) {
        __builtin_memcpy(d, s, 4);
        __builtin_memcpy(d + n - 4, s + n - 4, 4);
    } else if (n > 0) {
        d[0] = s[0];
        d[n / 2] = s[n / 2];
        d[n - 1] = s[n - 1];
    }
    return d + n;
}

// Copies `text` to `d`, each line feed as CR LF when `crlf`.
template <bool crlf> char* PutText(char* d, std::string_view text) {
    if constexpr (!crlf) {
        std::memcpy(d, text.data(), text.size());
        return d + text.size();
    } else {
        for (const char c : text) {
            if (c == '\n')
                *d++ = '\r';
            *d++ = c;
        }
        return d;
    }
}

// The whole text of a format at `d`, which has room for the format's fixed
// text and every value's widest form, in the file's form (its texts' line
// feeds as CR LF); answers where it ends.
char* FillPieces(char* d, const krf_detail::Pieces& format, const krf_detail::FormatArg* args,
                 size_t count) {
    size_t next = 0;
    for (uint8_t i = 0; i < format.count; ++i) {
        const krf_detail::Pieces::Piece& piece = format.pieces[i];
        d = PutRun(d, format.stored + piece.at, piece.size);
        switch (piece.end) {
        case 0:
            break;
        case '%':
            *d++ = '%';
            break;
        default:
            if (next >= count)
                break; // a value too few: the conversion is left out
            const krf_detail::FormatArg& a = args[next++];
            d = piece.end == 's' ? PutText<true>(d, a.text) : PutNumber(d, piece.end, a.number);
        }
    }
    return d;
}

// The same, read from the format at run time (a format of more pieces than
// are kept); its line feeds are left as they are.
char* FillSlowly(char* d, std::string_view format, const krf_detail::FormatArg* args,
                 size_t count) {
    size_t next = 0;
    const char* p = format.data();
    const char* const end = p + format.size();
    while (p < end) {
        const auto* percent =
            static_cast<const char*>(std::memchr(p, '%', static_cast<size_t>(end - p)));
        const char* runEnd = percent ? percent : end;
        std::memcpy(d, p, static_cast<size_t>(runEnd - p));
        d += runEnd - p;
        if (!percent || percent + 1 == end)
            break;
        const char conversion = percent[1];
        p = percent + 2;
        if (conversion == '%') {
            *d++ = '%';
            continue;
        }
        if (next >= count)
            continue;
        const krf_detail::FormatArg& a = args[next++];
        d = conversion == 's' ? PutText<false>(d, a.text) : PutNumber(d, conversion, a.number);
    }
    return d;
}

size_t RoomFor(const krf_detail::Pieces& format, const krf_detail::FormatArg* args, size_t count,
               bool crlf) {
    size_t room = format.count == krf_detail::Pieces::kTooMany ? format.length : format.room;
    for (size_t i = 0; i < count; ++i)
        room += std::max<size_t>((crlf ? 2 : 1) * args[i].text.size(), 11);
    return room;
}

} // namespace

void krf_detail::AppendFormat(std::string& out, const Pieces& format, const FormatArg* args,
                              size_t count) {
    const size_t room = RoomFor(format, args, count, false);
    const size_t at = out.size();
    out.resize(at + room);
    char* d = out.data() + at;
    // Outside the file the line feeds stay as they are: read from the text.
    char* end = FillSlowly(d, {format.text, format.length}, args, count);
    out.resize(static_cast<size_t>(end - out.data()));
}

namespace {

// The length FillPieces gives, without making the text.
uint64_t FilledLength(const krf_detail::Pieces& format, const krf_detail::FormatArg* args,
                      size_t count) {
    uint64_t n = format.room;
    if (format.conversions == 0)
        return n;
    size_t next = 0;
    for (uint8_t i = 0; i < format.count; ++i) {
        const char end = format.pieces[i].end;
        if (end == 0 || end == '%' || next >= count)
            continue;
        const krf_detail::FormatArg& a = args[next++];
        if (end == 's') {
            n += a.text.size() +
                 static_cast<uint64_t>(std::count(a.text.begin(), a.text.end(), '\n'));
            continue;
        }
        uint32_t word = static_cast<uint32_t>(a.number);
        if (end == 'x' || end == 'X') {
            n += std::max<uint64_t>(1, (std::bit_width(word) + 3) / 4);
            continue;
        }
        if (end == 'd' && static_cast<int32_t>(word) < 0) {
            ++n; // the minus sign
            word = 0u - word;
        }
        n += word < 10           ? 1
             : word < 100        ? 2
             : word < 1000       ? 3
             : word < 10000      ? 4
             : word < 100000     ? 5
             : word < 1000000    ? 6
             : word < 10000000   ? 7
             : word < 100000000  ? 8
             : word < 1000000000 ? 9
                                 : 10;
    }
    return n;
}

} // namespace

void krf_detail::AppendFormat(KRFText& out, const Pieces& format, const FormatArg* args,
                              size_t count) {
    if (out.Counting() && format.count != Pieces::kTooMany) {
        out.Count(FilledLength(format, args, count));
        return;
    }
    if (format.count == Pieces::kTooMany) {
        std::string text;
        AppendFormat(text, format, args, count);
        out.Append(text);
        return;
    }
    if (format.conversions == 0) { // a fixed text: one copy
        char* d = out.Room(format.room);
        out.SetEnd(PutRun(d, format.stored, format.room));
        return;
    }
    out.SetEnd(FillPieces(out.Room(RoomFor(format, args, count, true)), format, args, count));
}

KRFText& KRFText::operator+=(const KRFLiteral& literal) {
    krf_detail::AppendFormat(*this, literal, nullptr, 0);
    return *this;
}

void KRFText::Append(std::string_view text) {
    if (m_counting) {
        Count(text.size() + static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n')));
        return;
    }
    SetEnd(PutText<true>(Room(2 * text.size()), text));
}

void KRFText::reserve(size_t capacity) {
    if (capacity > m_capacity)
        Grow(capacity - m_size);
}

void KRFText::Grow(size_t n) {
    const size_t capacity = std::max(m_size + n, 2 * m_capacity);
    auto data = std::make_unique_for_overwrite<char[]>(capacity);
    if (m_size)
        std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

std::unique_ptr<KRFXmlFile> KRFXmlFile::Create(const std::filesystem::path& target) {
    if (target.empty() || !target.has_filename())
        return nullptr;
    auto file = std::make_unique<izav::CReplacementFile>();
    if (!file->Open(target))
        return nullptr;
    return std::unique_ptr<KRFXmlFile>(new KRFXmlFile(std::move(file)));
}

namespace {

// Writes all of `bytes` at `at`; false when the file takes no more.
bool WriteWhole(int fd, uint64_t at, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    auto offset = static_cast<off_t>(at);
    while (left > 0) {
        const ssize_t n = ::pwrite(fd, p, left, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        left -= static_cast<size_t>(n);
        offset += n;
    }
    return true;
}

} // namespace

// Starts the pages written to a file for the disk on a thread of its own
// (the file system's work of placing them is as large as the copy), so that
// the sync at the end finds little left to wait for. The pieces written are
// started together, in one call over the whole stretch they span, once
// about kStretch of them is waiting: the sections' pieces lie all over the
// file, a call for each would cost more than the file system's work, and the
// first and last page of each would be left for the sync. A page still
// partly empty there is simply written again when it is filled. A file
// system that can't start them is synced at the end all the same.
class KRFXmlFile::Flusher {
public:
    explicit Flusher(int fd) : m_fd(fd), m_thread([this] { Run(); }) {}
    ~Flusher() { Finish(); }
    Flusher(const Flusher&) = delete;
    Flusher& operator=(const Flusher&) = delete;

    // The bytes [at, end) are in the file: their whole pages can go.
    void Written(uint64_t at, uint64_t end) {
        constexpr uint64_t kPage = 4096;
        const uint64_t first = (at + kPage - 1) / kPage * kPage, last = end / kPage * kPage;
        if (last <= first)
            return; // its pages are written with their neighbours
        std::lock_guard lock(m_mutex);
        m_first = m_pending == 0 ? first : std::min(m_first, first);
        m_last = m_pending == 0 ? last : std::max(m_last, last);
        m_pending += last - first;
        if (m_pending >= kStretch)
            m_work.notify_one();
    }
    void Finish() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_work.notify_one();
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_done || m_pending >= kStretch; });
            if (m_pending < kStretch)
                return; // the sync at the end takes the rest
            m_pending = 0;
            const uint64_t first = m_first, last = m_last;
            lock.unlock();
            ::sync_file_range(m_fd, static_cast<off_t>(first), static_cast<off_t>(last - first),
                              SYNC_FILE_RANGE_WRITE);
            lock.lock();
        }
    }

    const int m_fd;
    std::mutex m_mutex;
    std::condition_variable m_work;
    // A call for about every megabyte written: fewer calls than pieces,
    // and the disk is kept busy from the start.
    static constexpr uint64_t kStretch = uint64_t{1} << 20;
    uint64_t m_first = 0, m_last = 0; // the stretch to start
    uint64_t m_pending = 0;           // the bytes written there; 0: none
    bool m_done = false;
    std::thread m_thread; // last: it starts once the rest is made
};

// The file's writes, made on a thread of their own in the order they are
// handed over: the kernel copies one piece into the file while the writers
// make the next, and the flusher starts the piece before for the disk. At
// most kWaiting pieces wait; writers that get ahead wait for room. The
// thread is woken for every kWake pieces (or when the writers must wait):
// each wake-up costs the writers a system call, in a virtual machine a
// large one.
class KRFXmlFile::Writer {
public:
    explicit Writer(int fd) : m_fd(fd), m_flusher(fd), m_thread([this] { Run(); }) {}
    ~Writer() { Finish(); }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Hands `piece` over for `at`; answers empty room to fill next. The
    // room goes round: a few pieces' worth is made, then the written ones
    // come back (fresh room would cost its pages again every time).
    KRFText::Storage Post(uint64_t at, KRFText::Storage piece) {
        const size_t capacity = piece.capacity;
        std::unique_lock lock(m_mutex);
        const auto room = [&] {
            return m_waiting.size() < kWaiting && (!m_spare.empty() || m_made < kRooms);
        };
        if (!room()) {
            m_work.notify_one();
            m_room.wait(lock, room);
        }
        m_waiting.push_back({at, std::move(piece)});
        if (m_waiting.size() >= kWake)
            m_work.notify_one();
        if (!m_spare.empty()) {
            KRFText::Storage spare = std::move(m_spare.back());
            m_spare.pop_back();
            return spare;
        }
        ++m_made;
        lock.unlock();
        return {std::make_unique_for_overwrite<char[]>(capacity), 0, capacity};
    }
    // Waits for every piece; false when one could not be written.
    bool Finish() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_work.notify_one();
        if (m_thread.joinable())
            m_thread.join();
        m_flusher.Finish();
        return !m_failed;
    }
    bool Failed() const {
        std::lock_guard lock(m_mutex);
        return m_failed;
    }

private:
    static constexpr size_t kWaiting = 4, kWake = 2, kRooms = kWaiting + 2;
    struct Piece {
        uint64_t at;
        KRFText::Storage bytes;
    };

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_work.wait(lock, [&] { return m_done || !m_waiting.empty(); });
            if (m_waiting.empty())
                return;
            Piece piece = std::move(m_waiting.front());
            m_waiting.pop_front();
            const bool skip = m_failed; // after a failed write the rest is not written
            lock.unlock();
            m_room.notify_one();
            const bool written = skip || Write(piece.at, piece.bytes);
            lock.lock();
            m_failed = m_failed || !written;
            piece.bytes.size = 0;
            m_spare.push_back(std::move(piece.bytes));
            m_room.notify_one();
        }
    }
    bool Write(uint64_t at, const KRFText::Storage& piece) {
        if (!WriteWhole(m_fd, at, {piece.data.get(), piece.size}))
            return false;
        m_flusher.Written(at, at + piece.size);
        return true;
    }

    const int m_fd;
    mutable std::mutex m_mutex;
    std::condition_variable m_work, m_room;
    std::deque<Piece> m_waiting;
    std::vector<KRFText::Storage> m_spare;
    size_t m_made = 0; // the rooms made for the pieces handed over
    bool m_done = false;
    bool m_failed = false;
    Flusher m_flusher;
    std::thread m_thread; // last: it starts once the rest is made
};

KRFXmlFile::KRFXmlFile(std::unique_ptr<izav::CReplacementFile> file) : m_file(std::move(file)) {
    m_buffer.reserve(kFlushSize + 4096);
}

KRFXmlFile::~KRFXmlFile() = default; // the replacement file is removed unless committed

bool KRFXmlFile::Failed() const {
    return m_failed || (m_writer && m_writer->Failed());
}

KRFXmlFile::Writer* KRFXmlFile::TheWriter() {
    if (!m_writer && !m_noWriter) {
        m_noWriter = !WriteBehind();
        if (!m_noWriter) {
            try {
                m_writer = std::make_unique<Writer>(m_file->Fd());
            } catch (const std::system_error&) {
                m_noWriter = true; // no thread to be had: written here
            } catch (const std::bad_alloc&) {
                m_noWriter = true;
            }
        }
    }
    return m_writer.get();
}

void KRFAppendCrLf(std::string& out, std::string_view text) {
    // Room for the worst case is made once (cheaper than counting the line
    // feeds byte by byte), each line is copied whole, and the rest given back.
    const size_t at = out.size();
    out.resize(at + 2 * text.size());
    char* d = out.data() + at;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        const auto* lf =
            static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
        const char* runEnd = lf ? lf : end;
        std::memcpy(d, p, static_cast<size_t>(runEnd - p));
        d += runEnd - p;
        if (!lf)
            break;
        *d++ = '\r';
        *d++ = '\n';
        p = lf + 1;
    }
    out.resize(static_cast<size_t>(d - out.data()));
}

void KRFXmlFile::Write(std::string_view text) {
    if (m_failed)
        return;
    if (m_counting) {
        m_at += text.size() + static_cast<uint64_t>(std::count(text.begin(), text.end(), '\n'));
        return;
    }
    KRFAppendCrLf(m_buffer, text);
    if (m_buffer.size() >= kFlushSize)
        Flush();
}

void KRFXmlFile::WriteStored(std::string_view bytes) {
    if (m_failed)
        return;
    if (m_counting) {
        m_at += bytes.size();
        return;
    }
    if (m_buffer.size() + bytes.size() < kFlushSize) {
        m_buffer.append(bytes);
        return;
    }
    // Large: what is buffered, then the bytes straight from where they are.
    if (Flush())
        WriteAt(m_at, bytes);
    if (!m_failed)
        m_at += bytes.size();
}

void KRFXmlFile::WriteAt(uint64_t at, std::string_view bytes) {
    if (m_failed || m_counting || bytes.empty())
        return;
    Writer* writer = TheWriter();
    if (!writer) {
        WriteNow(at, bytes);
        return;
    }
    auto piece = std::make_unique_for_overwrite<char[]>(bytes.size());
    std::memcpy(piece.get(), bytes.data(), bytes.size());
    writer->Post(at, {std::move(piece), bytes.size(), bytes.size()});
}

void KRFXmlFile::WriteAt(uint64_t at, KRFText& text) {
    if (m_failed || m_counting || text.empty()) {
        text.Drop();
        return;
    }
    Writer* writer = TheWriter();
    if (!writer) {
        WriteNow(at, text.View());
        text.Drop();
        return;
    }
    // The text's room goes to the writer, which gives other room back.
    KRFText::Storage held = text.Exchange({});
    KRFText::Storage spare = writer->Post(at, std::move(held));
    text.Exchange(std::move(spare));
}

void KRFXmlFile::WriteNow(uint64_t at, std::string_view bytes) {
    if (!WriteWhole(m_file->Fd(), at, bytes))
        m_failed = true;
}

void KRFXmlFile::Skip(uint64_t n) {
    if (!m_counting && !Flush())
        return;
    m_at += n;
}

void KRFXmlFile::SetCounting(bool counting) {
    if (counting == m_counting)
        return;
    if (!counting)
        m_at = 0;
    else
        Flush();
    m_counting = counting;
}

bool KRFXmlFile::Flush() {
    if (m_failed)
        return false;
    if (m_buffer.empty())
        return true;
    WriteAt(m_at, m_buffer);
    if (m_failed)
        return false;
    m_at += m_buffer.size();
    m_buffer.clear();
    return true;
}

bool KRFXmlFile::Commit() {
    if (m_committed)
        return true;
    bool written = Flush();
    if (m_writer) {
        written = m_writer->Finish() && written;
        m_writer.reset();
    }
    m_noWriter = true; // nothing is written after this
    if (m_counting || !written || !m_file->Commit()) {
        m_failed = true;
        m_file->Abandon();
        return false;
    }
    m_committed = true;
    return true;
}
