// Reading ConfigEdit.xml a slice at a time. A configuration of a hundred
// devices is a hundred megabytes of XML, and its parsed tree several times
// that; the records only need one top-level section at a time. The file is
// read in blocks, cut after complete children of the root element, and each
// slice is parsed as a fragment with the options of the whole-document parse
// and walked at once, so only one slice's tree exists at any time.
//
// The cut is made by a small scanner that knows where markup starts and
// ends. Everything it is not sure of — another encoding, a document type, a
// processing instruction or a NUL byte in the content, a second root, a
// slice that does not parse, a file that ends early — gives up, and the
// caller parses the whole document instead; so a damaged file is reported
// exactly as before, by the whole-document parse.
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "editor/files/viz_reader.h"
#include "platform/exceptions.h"

namespace izav {
namespace {

// The whole-document parse's options (XmlLoadFile): comments are nodes.
constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_comments;
// Larger files than kMaxDocumentBytes are refused by the whole-document
// parse, which says so.
// About this much XML is parsed at a time (its tree is several times larger).
constexpr size_t kSliceBytes = 512 * 1024;
constexpr size_t kReadBytes = 1024 * 1024;
// A prolog (declaration and comments before the root) longer than this is
// left to the whole-document parse.
constexpr size_t kMaxPrologBytes = 64 * 1024;

constexpr std::string_view kRoot = "ConfigurationFile";

struct FileClose {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

bool IsXmlSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The document in a sliding window: [Data(), Data() + Size()) holds the
// bytes read and not yet handed out; Drop hands out a prefix.
class Window {
public:
    explicit Window(const DocumentRead& read) : m_read(read) {}

    const char* Data() const { return m_data.data() + m_begin; }
    char* Data() { return m_data.data() + m_begin; }
    size_t Size() const { return m_size - m_begin; }
    bool HasNul() const { return m_nul; }

    // Reads at least one more byte unless the document ends; false at its
    // end (a read error raises: the whole-document parse then reports it,
    // or the damaged archive fails the load). While
    // nothing is handed out the window doubles, so a node that takes long
    // to end (a huge comment) is scanned a bounded number of times over.
    bool More() {
        if (m_end)
            return false;
        if (m_data.size() - m_size < kReadBytes && m_begin > 0) {
            // Only the bytes not yet handed out move.
            std::memmove(m_data.data(), m_data.data() + m_begin, m_size - m_begin);
            m_size -= m_begin;
            m_begin = 0;
        }
        if (m_data.size() - m_size < kReadBytes)
            m_data.resize(std::max(m_data.size() * 2, m_size + kReadBytes));
        const size_t n = m_read(m_data.data() + m_size, m_data.size() - m_size);
        if (std::memchr(m_data.data() + m_size, '\0', n))
            m_nul = true;
        m_size += n;
        if (n == 0)
            m_end = true;
        return n > 0;
    }

    void Drop(size_t bytes) { m_begin += bytes; }

private:
    const DocumentRead& m_read;
    std::vector<char> m_data;
    size_t m_begin = 0; // bytes before this were handed out
    size_t m_size = 0;  // bytes read into m_data
    bool m_end = false;
    bool m_nul = false;
};

// Where a construct starting at `at` ends (one past it), found by the text
// `end` searched from `from`; npos when the window does not hold it yet.
size_t EndOf(std::string_view text, size_t from, std::string_view end) {
    const size_t found = text.find(end, from);
    return found == std::string_view::npos ? found : found + end.size();
}

// The end (one past '>') of the tag starting at `at`, quoted attribute
// values passed over; npos when the window does not hold it yet.
size_t TagEnd(std::string_view text, size_t at) {
    char quote = 0;
    for (size_t i = at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

enum class Step { Done, NeedMore, GiveUp };

// The prolog: white space, the declaration, comments, then the root's start
// tag. Sets `rootTagEnd` to the end of that tag.
Step ScanProlog(std::string_view text, size_t& rootTagEnd) {
    size_t p = 0;
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        p = 3;
    for (;;) {
        while (p < text.size() && IsXmlSpace(text[p]))
            ++p;
        if (p + 1 >= text.size())
            return Step::NeedMore;
        if (text[p] != '<')
            return Step::GiveUp;
        if (text[p + 1] == '?') {
            const size_t end = EndOf(text, p + 2, "?>");
            if (end == std::string_view::npos)
                return Step::NeedMore;
            p = end;
        } else if (text[p + 1] == '!') {
            if (text.size() < p + 4)
                return Step::NeedMore;
            if (text.substr(p, 4) != "<!--")
                return Step::GiveUp; // a document type
            const size_t end = EndOf(text, p + 4, "-->");
            if (end == std::string_view::npos)
                return Step::NeedMore;
            p = end;
        } else {
            const size_t end = TagEnd(text, p);
            if (end == std::string_view::npos)
                return Step::NeedMore;
            const std::string_view tag = text.substr(p + 1, end - p - 2);
            if (tag.empty())
                return Step::GiveUp;
            size_t nameEnd = 0;
            while (nameEnd < tag.size() && !IsXmlSpace(tag[nameEnd]) && tag[nameEnd] != '/')
                ++nameEnd;
            if (tag.substr(0, nameEnd) != kRoot || tag.back() == '/')
                return Step::GiveUp;
            rootTagEnd = end;
            return Step::Done;
        }
    }
}

// Scans the root's content from `p` in `text`, keeping the element depth
// (0 is the root's content). Stops with Done at the first end of a markup
// node at depth 0 at or past `want` (`p` after it) or at the root's end tag
// (`p` at its '<', `rootEnd` set); with NeedMore when the text ends first
// (`p` at the start of the unfinished node; text before it is passed).
Step ScanContent(std::string_view text, size_t& p, int& depth, size_t want, bool& rootEnd) {
    const char* const s = text.data();
    const size_t n = text.size();
    size_t i = p;
    for (;;) {
        // Text up to the next markup.
        while (i < n && s[i] != '<')
            ++i;
        p = i;
        if (i + 1 >= n)
            return Step::NeedMore;
        size_t end = 0;
        const char next = s[i + 1];
        if (next == '/') {
            const void* gt = std::memchr(s + i + 2, '>', n - i - 2);
            if (!gt)
                return Step::NeedMore;
            if (--depth < 0) {
                rootEnd = true;
                return Step::Done;
            }
            end = static_cast<size_t>(static_cast<const char*>(gt) - s) + 1;
        } else if (next == '!') {
            if (n < i + 9)
                return Step::NeedMore;
            if (text.substr(i, 4) == "<!--")
                end = EndOf(text, i + 4, "-->");
            else if (text.substr(i, 9) == "<![CDATA[")
                end = EndOf(text, i + 9, "]]>");
            else
                return Step::GiveUp; // a document type or damage
            if (end == std::string_view::npos)
                return Step::NeedMore;
        } else if (next == '?') {
            return Step::GiveUp;
        } else {
            end = TagEnd(text, i);
            if (end == std::string_view::npos)
                return Step::NeedMore;
            if (s[end - 2] != '/')
                ++depth;
        }
        i = end;
        if (depth == 0 && i >= want) {
            p = i;
            return Step::Done;
        }
    }
}

bool ParsesAsOneRoot(const std::string& text) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result || result.encoding != pugi::encoding_utf8)
        return false;
    int elements = 0;
    for (pugi::xml_node node = doc.first_child(); node; node = node.next_sibling())
        elements += node.type() == pugi::node_element;
    return elements == 1;
}

// One parsed slice on its way from the parsing thread to the walk, or how
// the parsing ended.
struct Slice {
    enum class Kind { Parsed, End, GiveUp, Error } kind = Kind::Parsed;
    std::unique_ptr<pugi::xml_document> doc;
    float share = 0.0f; // of the walk's 50 percent of progress
    std::exception_ptr error;
};

// A few slices in flight between the parsing thread and the walk.
class SliceQueue {
public:
    // False when the walk has stopped listening.
    bool Push(Slice slice) {
        std::unique_lock lock(m_mutex);
        m_space.wait(lock, [this] { return m_stopped || m_slices.size() < kInFlight; });
        if (m_stopped)
            return false;
        m_slices.push_back(std::move(slice));
        m_ready.notify_one();
        return true;
    }
    Slice Pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [this] { return !m_slices.empty(); });
        Slice slice = std::move(m_slices.front());
        m_slices.pop_front();
        m_space.notify_one();
        return slice;
    }
    void Stop() {
        std::lock_guard lock(m_mutex);
        m_stopped = true;
        m_space.notify_all();
    }

private:
    static constexpr size_t kInFlight = 3;
    std::mutex m_mutex;
    std::condition_variable m_ready, m_space;
    std::deque<Slice> m_slices;
    bool m_stopped = false;
};

// Reads, cuts and parses the document into `queue`; the last entry says how
// it ended (End: every slice was pushed and the document's frame checked).
void ParseSlices(const DocumentRead& read, std::uintmax_t fileBytes, SliceQueue& queue) {
    Window window(read);
    auto view = [&window] { return std::string_view(window.Data(), window.Size()); };
    auto giveUp = [&queue] { queue.Push(Slice{Slice::Kind::GiveUp, nullptr, 0.0f, nullptr}); };

    // The prolog and the root's start tag; they are checked again with the
    // root's end tag and what follows it once the content is read.
    size_t rootTagEnd = 0;
    for (;;) {
        const Step step = ScanProlog(view(), rootTagEnd);
        if (step == Step::Done)
            break;
        if (step == Step::GiveUp || window.Size() > kMaxPrologBytes || !window.More())
            return giveUp();
    }
    if (window.HasNul())
        return giveUp();
    std::string frame(window.Data(), rootTagEnd);
    if (!ParsesAsOneRoot(frame + "</" + std::string(kRoot) + ">"))
        return giveUp();
    window.Drop(rootTagEnd);

    size_t p = 0; // scan position in the window
    int depth = 0;
    bool rootEnd = false;
    // False when the slice does not parse or the walk stopped.
    auto emit = [&](size_t bytes) {
        if (bytes == 0)
            return true; // an empty root: nothing to walk
        const std::string_view text(window.Data(), bytes);
        // A slice parsed alone would drop a byte-order mark at its start.
        if (text.substr(0, 3) == "\xEF\xBB\xBF")
            return false;
        auto doc = std::make_unique<pugi::xml_document>();
        if (!doc->load_buffer(text.data(), bytes, kParseOptions | pugi::parse_fragment,
                              pugi::encoding_utf8))
            return false;
        window.Drop(bytes);
        p -= bytes;
        const float share = 50.0f * static_cast<float>(bytes) / static_cast<float>(fileBytes);
        return queue.Push(Slice{Slice::Kind::Parsed, std::move(doc), share, nullptr});
    };
    for (;;) {
        const Step step = ScanContent(view(), p, depth, kSliceBytes, rootEnd);
        if (step == Step::GiveUp)
            return giveUp();
        if (step == Step::Done) {
            if (rootEnd)
                break;
            if (!emit(p))
                return giveUp();
        } else if (!window.More() || window.HasNul()) {
            return giveUp();
        }
    }
    // What is left before the root's end tag, text included.
    if (!emit(p))
        return giveUp();
    // The root's end tag and everything after it.
    while (window.More()) {
    }
    if (window.HasNul())
        return giveUp();
    frame.append(window.Data(), window.Size());
    if (!ParsesAsOneRoot(frame))
        return giveUp();
    queue.Push(Slice{Slice::Kind::End, nullptr, 0.0f, nullptr});
}

} // namespace

std::optional<CVizReader::Result> CVizReader::ReadInSlices(const std::filesystem::path& xmlFile) {
    // A read error ends the slices as any other surprise does.
    struct FileReadError {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(xmlFile, ec))
        return std::nullopt;
    const std::uintmax_t fileBytes = std::filesystem::file_size(xmlFile, ec);
    if (ec)
        return std::nullopt;
    std::unique_ptr<std::FILE, FileClose> file(std::fopen(xmlFile.c_str(), "rbe"));
    if (!file)
        return std::nullopt;
    return ReadInSlices(
        [f = file.get()](char* data, std::size_t size) {
            const std::size_t n = std::fread(data, 1, size, f);
            if (n == 0 && std::ferror(f))
                throw FileReadError{};
            return n;
        },
        fileBytes);
}

std::optional<CVizReader::Result> CVizReader::ReadInSlices(const DocumentRead& read,
                                                           std::uintmax_t fileBytes) {
    if (fileBytes == 0 || fileBytes > kMaxDocumentBytes)
        return std::nullopt;

    // The next slices are read and parsed on a second thread while this one
    // walks the last; the walk keeps the document's order. The archive the
    // document may come from is read by that thread alone until it ends.
    SliceQueue queue;
    struct Parser {
        SliceQueue& queue;
        std::thread thread;
        void Join() {
            queue.Stop();
            if (thread.joinable())
                thread.join();
        }
        ~Parser() { Join(); }
    } parser{queue, {}};
    try {
        parser.thread = std::thread([&queue, &read, fileBytes] {
            try {
                ParseSlices(read, fileBytes, queue);
            } catch (const std::bad_alloc&) {
                // Out of memory ends the load as it would on this thread.
                queue.Push(Slice{Slice::Kind::Error, nullptr, 0.0f, std::current_exception()});
            } catch (const CArchiveException&) {
                // So does a damaged archive.
                queue.Push(Slice{Slice::Kind::Error, nullptr, 0.0f, std::current_exception()});
            } catch (const CFileException&) {
                queue.Push(Slice{Slice::Kind::Error, nullptr, 0.0f, std::current_exception()});
            } catch (...) {
                queue.Push(Slice{Slice::Kind::GiveUp, nullptr, 0.0f, nullptr});
            }
        });
    } catch (const std::system_error&) {
        return std::nullopt; // no thread to be had: the whole document is read instead
    }

    SetProgress(0.0f);
    for (;;) {
        Slice slice = queue.Pop();
        switch (slice.kind) {
        case Slice::Kind::Parsed:
            if (!WalkSlice(*slice.doc, slice.share))
                return Result::Cancelled;
            break;
        case Slice::Kind::End:
            parser.Join();
            SetProgress(50.0f);
            return Assemble();
        case Slice::Kind::GiveUp:
            return std::nullopt;
        case Slice::Kind::Error:
            std::rethrow_exception(slice.error);
        }
    }
}

} // namespace izav
