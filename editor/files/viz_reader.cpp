/*
 * Loads a configuration archive into the document's folder tree. The archive is opened and its XML
 * entry is first offered to a slice reader, which takes the inflated bytes from a worker thread;
 * if that gives up, the whole document is parsed at once. Either way the sections are first walked
 * into numbered records, and only then are modules, pages, items and hard keys joined by those
 * numbers and handed to the document. Progress runs to 50 for the walk and to 90 for the assembly.
 * The `noCancel` flag is raised around steps that can't be interrupted, and a load that fails or
 * is cancelled leaves the document without folders.
 */
#include "editor/files/viz_reader.h"

#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "editor/files/compression.h"
#include "editor/files/config_document.h"
#include "editor/files/file_error.h"
#include "editor/files/viz_format.h"
#include "editor/files/xml_reading.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"

namespace izav {

namespace {

using namespace viz;

// Callers may pass a null flag, which means nobody is watching it.
void SetFlag(std::atomic<bool>* flag, bool value) {
    if (flag)
        flag->store(value);
}

// Fills `into` with the whole entry, which has `bytes` bytes.
bool ReadWholeEntry(CArchiveReader& archive, int entry, char* into, std::uint64_t bytes) {
    // An entry declared as 10 bytes must end exactly there. If it holds 12, the two extra bytes go
    // one at a time into `past`, `at` ends at 12 and the result is false; if it holds 8, `at` ends
    // at 8 and the result is false too. `into` is never written beyond `bytes`.
    const std::unique_ptr<CArchiveReader::Stream> stream = archive.OpenEntry(entry);
    std::uint64_t at = 0;
    for (;;) {
        char past = 0; // one byte past the declared size shows a longer entry
        char* const to = at < bytes ? into + at : &past;
        const std::size_t room = at < bytes ? static_cast<std::size_t>(bytes - at) : 1;
        const std::size_t n = stream->Read(to, room);
        if (n == 0)
            return at == bytes;
        at += n;
    }
}

// Inflates an entry on a thread of its own, a few pieces ahead of its
// reader, so that inflating the document and cutting and parsing it overlap.
// The entry is read by that thread alone until the end is handed out or the
// read-ahead is gone.
class CReadAhead {
public:
    // The thread starts in the constructor's body, when all members are ready, although m_thread
    // is declared before the mutex and the queues that Run uses. If the system refuses a thread,
    // m_thread stays unjoinable and Read works on the stream directly.
    explicit CReadAhead(CArchiveReader::Stream& stream) : m_stream(stream) {
        try {
            m_thread = std::thread([this] { Run(); });
        } catch (const std::system_error&) {
        }
    }
    // Stops the worker and waits for it, as it uses the members and the stream. A worker in the
    // middle of a piece finishes that piece first and sees m_stop at its next wait, so this can
    // block for as long as one piece takes to inflate.
    ~CReadAhead() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_changed.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }
    CReadAhead(const CReadAhead&) = delete;
    CReadAhead& operator=(const CReadAhead&) = delete;

    // As Stream::Read.
    std::size_t Read(char* data, std::size_t size) {
        // Without a worker nobody else reads the stream, so the caller may do it here.
        if (!m_thread.joinable())
            return m_stream.Read(data, size);
        // m_piece and m_at are used by the reading side alone, so the lock is needed only when the
        // piece is used up and the next one must be fetched.
        if (m_at == m_piece.size()) {
            std::unique_lock lock(m_mutex);
            // The used buffer goes back to the worker, which fills it again instead of allocating
            // another megabyte.
            if (!m_piece.empty())
                m_spare.push_back(std::move(m_piece));
            // A moved-from vector has no guaranteed content. Clearing it keeps m_at equal to the
            // size when this call returns 0 or throws, so that a further call comes back to this
            // branch and reports the same end or error.
            m_piece.clear();
            m_at = 0;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_full.empty() || m_end; });
            // Waiting pieces are handed out before the end or an error is looked at, so the caller
            // gets the data inflated before a failure first, and then the exception on its own
            // thread.
            if (m_full.empty()) {
                if (m_error)
                    std::rethrow_exception(m_error);
                return 0;
            }
            m_piece = std::move(m_full.front());
            m_full.pop_front();
            // Taking a piece made room in the queue, for which the worker may be waiting.
            m_changed.notify_all();
        }
        // One call never crosses into the next piece, so it may return less than asked without
        // being at the end. With 1,000,000 bytes of a 1,048,576-byte piece used, a request for
        // 100,000 returns 48,576.
        const std::size_t n = std::min(size, m_piece.size() - m_at);
        std::memcpy(data, m_piece.data() + m_at, n);
        m_at += n;
        return n;
    }

private:
    // A piece is 1 MiB. The worker begins one only while fewer than kAhead are waiting, so the
    // waiting pieces and the one being filled come to 4 MiB at most, beside the piece being read.
    static constexpr std::size_t kPiece = std::size_t{1} << 20;
    static constexpr std::size_t kAhead = 4;

    // The worker's loop: wait for room, take a used buffer if there is one, fill it without the
    // lock, then queue it. It ends at the end of the entry, on an error or when m_stop is set.
    void Run() {
        try {
            for (;;) {
                std::vector<char> piece;
                {
                    std::unique_lock lock(m_mutex);
                    m_changed.wait(lock, [this] { return m_full.size() < kAhead || m_stop; });
                    if (m_stop)
                        return;
                    if (!m_spare.empty()) {
                        piece = std::move(m_spare.back());
                        m_spare.pop_back();
                    }
                }
                // A used buffer comes back at full size, so this changes nothing for it; only a
                // new one is allocated here.
                piece.resize(kPiece);
                std::size_t filled = 0;
                // The stream may give less than asked, so reading goes on until the piece is full;
                // only 0 means the end. The lock is not held meanwhile, so the reader can go on
                // with the pieces already queued.
                while (filled < piece.size()) {
                    const std::size_t n =
                        m_stream.Read(piece.data() + filled, piece.size() - filled);
                    if (n == 0)
                        break;
                    filled += n;
                }
                piece.resize(filled);
                std::lock_guard lock(m_mutex);
                if (filled > 0)
                    m_full.push_back(std::move(piece));
                // A piece that isn't full marks the end of the entry. An entry of 2.5 MiB ends
                // with its half-filled third piece; one of exactly 2 MiB takes a third round that
                // reads nothing and queues nothing, but sets m_end.
                if (filled < kPiece)
                    m_end = true;
                m_changed.notify_all();
                if (m_end)
                    return;
            }
        } catch (...) {
            // An exception leaving a thread's function would end the program. It is kept for Read
            // to rethrow, and m_end is set with it so that a waiting reader wakes up.
            std::lock_guard lock(m_mutex);
            m_error = std::current_exception();
            m_end = true;
            m_changed.notify_all();
        }
    }

    // Not owned: the stream must outlive this object.
    CArchiveReader::Stream& m_stream;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // m_full, m_spare, m_end, m_stop and m_error are shared between the two threads and are
    // touched only with m_mutex held.
    std::deque<std::vector<char>> m_full;
    std::vector<std::vector<char>> m_spare;
    std::vector<char> m_piece;
    std::size_t m_at = 0;
    bool m_end = false;
    bool m_stop = false;
    std::exception_ptr m_error;
};

// The document and the tree built from it, once the archive is open. False
// with the document holding no folders; true when `read` or `sliced` built
// the tree.
bool ReadConfiguration(IConfigDocument& document, CArchiveReader& archive,
                       const VizLoadControl& control, const ConfigurationRead& read,
                       const SlicedConfigurationRead& sliced) {
    // A failure of the document itself is told only once the archive is
    // known to be sound, as when every entry was extracted first.
    const auto fail = [&](const std::string& reason) {
        archive.ReadTheRest();
        NoteLoadFailure(reason);
        return false;
    };
    bool isFolder = false;
    // A negative result means there is no such entry to read; `isFolder` then chooses the wording
    // of the failure below.
    const int entry = archive.Find(kDocumentName, &isFolder);
    const std::filesystem::path name = std::filesystem::path(archive.Name()) /
                                       (entry >= 0 ? archive.PathOf(entry) : kDocumentName);
    const ConfigurationFiles files(archive);
    SetFlag(control.noCancel, false);
    // Without an entry there is nothing to slice, and the missing document is reported further
    // down.
    if (sliced && entry >= 0) {
        // A slice reader that gives up has changed nothing but the system
        // properties it read; they are put back for the whole-document read.
        CSysPropsZOR120& props = document.GetSystemProperties();
        const ZODSegHeader header = props.GetZODSegHeader();
        const ZODSettings settings = props.GetZODSettings();
        std::unique_ptr<CArchiveReader::Stream> stream = archive.OpenEntry(entry);
        // Declared after the stream so that it is destroyed first on each way out: its destructor
        // joins the thread that still reads from the stream.
        auto ahead = std::make_unique<CReadAhead>(*stream);
        const DocumentRead next = [&](char* data, std::size_t size) {
            return ahead->Read(data, size);
        };
        // Any value is final, even false; only an empty optional leads on to the whole-document
        // read.
        if (const std::optional<bool> loaded = sliced(next, archive.SizeOf(entry), files))
            return *loaded;
        // The worker must be gone before its stream is closed, and both before the entry is opened
        // a second time below.
        ahead.reset();
        stream.reset();
        props.SetZODSegHeader(header);
        props.SetZODSettings(settings);
    }
    // Inflating and parsing the whole document is a single step without a cancel check.
    SetFlag(control.noCancel, true);
    pugi::xml_document xml;
    if (entry < 0) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: File was not found");
        IZAV_TRACE(TRACE_ERROR, "ERROR: in \"" + name.string() + "\".\n");
        return fail(isFolder ? name.filename().string() + " cannot be read"
                             : "the archive holds no ConfigEdit.xml");
    }
    std::string why;
    const std::uint64_t bytes = archive.SizeOf(entry);
    const bool parsed = XmlLoadBytes(
        xml, name, bytes, [&](char* into) { return ReadWholeEntry(archive, entry, into, bytes); },
        &why);
    SetFlag(control.noCancel, false);
    if (!parsed)
        return fail(why);
    const bool loaded = read(xml, files);
    SetFlag(control.noCancel, true);
    // The tree is freed here rather than at the end of the scope so that this too happens while
    // `noCancel` is set.
    xml.reset();
    SetFlag(control.noCancel, false);
    return loaded;
}

} // namespace

// Each of the two ways to read makes its own CVizReader, so records gathered by a slice reader
// that gave up don't mix with those of the whole-document read. A cancelled read and a document
// without configuration both come out as false.
bool LoadVizArchitecture(IConfigDocument* document, const VizLoadControl& control) {
    IZAV_TRACE_FN("CFactoryRIV4100::LoadArchitecture");
    return LoadConfigurationArchive(
        document, control,
        [&](const pugi::xml_document& xml, const ConfigurationFiles& files) {
            CVizReader reader(*document, files, control);
            return reader.Read(xml) == CVizReader::Result::Loaded;
        },
        [&](const DocumentRead& next, std::uintmax_t bytes,
            const ConfigurationFiles& files) -> std::optional<bool> {
            CVizReader reader(*document, files, control);
            if (const std::optional<CVizReader::Result> result = reader.ReadInSlices(next, bytes))
                return *result == CVizReader::Result::Loaded;
            return std::nullopt;
        });
}

// Runs the load and turns the archive, file and memory exceptions caught below into a report and
// false. A null document returns at once, with the flag untouched.
bool LoadConfigurationArchive(IConfigDocument* document, const VizLoadControl& control,
                              const ConfigurationRead& read,
                              const SlicedConfigurationRead& sliced) {
    if (!document)
        return false;
    // Done before the archive is opened, so that the early returns below also leave the document
    // without folders.
    document->GetTopFolders()->RemoveAllFolders();

    // Opening and checking the archive and parsing can't be interrupted; the
    // flag stays set when the archive is refused, as the job ends right after.
    SetFlag(control.noCancel, true);
    const std::filesystem::path file = document->GetFileName();
    CArchiveReader archive;
    try {
        try {
            // A clash of names in the archive is told as the extraction into
            // the working folder would have told it.
            if (!archive.Open(file, WorkingFolder("DATA")))
                return false;
        } catch (const CFileException& e) {
            ReportFileException(e);
            NoteLoadFailure(e);
            return false;
        }
        if (ReadConfiguration(*document, archive, control, read, sliced)) {
            // Still inside the try: an exception from the entries not read so far makes the
            // finished load a failure, and the new folders are removed again below.
            archive.ReadTheRest();
            return true;
        }
    } catch (const CArchiveException& e) {
        // The exception may have come while `noCancel` was set, so each of these handlers clears
        // it.
        ArchiveDamaged(e, file.string(), "LoadConfigurationArchive: ");
        SetFlag(control.noCancel, false);
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("LoadConfigurationArchive: ") + e.what());
        ReportFileException(e);
        NoteLoadFailure(e);
        SetFlag(control.noCancel, false);
    } catch (const std::bad_alloc&) {
        // A document too large for memory ends the load like a damaged one.
        IZAV_TRACE(TRACE_ERROR, "ERROR: out of memory while loading the configuration");
        NoteLoadFailure("the configuration does not fit in the memory");
        SetFlag(control.noCancel, false);
    }
    // Reached after a false result and after the outer handlers; it removes whatever part of the
    // tree was already built.
    document->GetTopFolders()->RemoveAllFolders();
    return false;
}

CVizReader::CVizReader(IConfigDocument& document, ConfigurationFiles files,
                       const VizLoadControl& control)
    : m_document(document), m_files(std::move(files)), m_control(control) {}

// After a cancelled read the records still own what was not placed. CleanUp has already run after
// a complete one, and a second run finds only empty containers.
CVizReader::~CVizReader() {
    CleanUp();
}

bool CVizReader::Cancelled() const {
    return m_control.Cancelled();
}

void CVizReader::SetProgress(float value) {
    m_control.SetProgress(value);
}

void CVizReader::AddProgress(float step) {
    m_control.AddProgress(step);
}

// Walks each ConfigurationFile element at the top level into the same records and assembles them
// once at the end. Other top-level nodes, such as the declaration and comments, are skipped.
CVizReader::Result CVizReader::Read(const pugi::xml_document& xml) {
    bool found = false;
    for (pugi::xml_node node = xml.first_child(); node; node = node.next_sibling()) {
        if (!Is(node, "ConfigurationFile"))
            continue;
        found = true;
        if (!WalkCF(node))
            return Result::Cancelled;
    }
    if (!found) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the document holds no ConfigurationFile element");
        NoteLoadFailure("ConfigEdit.xml holds no ConfigurationFile element");
        return Result::NoConfiguration;
    }
    return Assemble();
}

CVizReader::Result CVizReader::Assemble() {
    if (!GetModule())
        return Result::Cancelled;
    // The steps added on the way are rounded floats, so the value is set outright at the end.
    SetProgress(90.0f);
    return Result::Loaded;
}

// ---------------------------------------------------------------------------
// Section walk

namespace {

// Walks the element children of `parent` in file order, spreading `share` of
// the progress over all its children and checking for cancel before each.
bool WalkChildSections(const pugi::xml_node& parent, const VizLoadControl& control, float share,
                       const std::function<void(const pugi::xml_node&)>& walk) {
    // Comments and text nodes count as children here and also add their step below, so the steps
    // sum up to `share`. With a share of 50 and 200 children, each adds 0.25.
    size_t children = 0;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        ++children;
    const float step = children ? share / static_cast<float>(children) : 0.0f;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (control.Cancelled())
            return false;
        control.AddProgress(step);
        if (child.type() == pugi::node_element)
            walk(child);
    }
    return true;
}

} // namespace

// Sets both ends of the range outright, so an element without children still reaches `to`. After a
// cancel the progress stays where it was.
bool WalkSections(const pugi::xml_node& cf, const VizLoadControl& control, float from, float to,
                  const std::function<void(const pugi::xml_node&)>& walk) {
    control.SetProgress(from);
    if (!WalkChildSections(cf, control, to - from, walk))
        return false;
    control.SetProgress(to);
    return true;
}

// Only adds its share and never sets the progress, as a slice is one part of a longer walk.
bool CVizReader::WalkSlice(const pugi::xml_node& slice, float share) {
    return WalkChildSections(slice, m_control, share,
                             [this](const pugi::xml_node& section) { WalkSection(section); });
}

bool CVizReader::WalkCF(const pugi::xml_node& cf) {
    return WalkSections(cf, m_control, 0.0f, 50.0f,
                        [this](const pugi::xml_node& section) { WalkSection(section); });
}

// Chooses the record reader by the section's name. A section with an unknown name is passed over
// without a message.
void CVizReader::WalkSection(const pugi::xml_node& section) {
    using Reader = void (CVizReader::*)(const pugi::xml_node&);
    // The entries without a reader, Items and CFRoots, are handled before the loop, which skips
    // them.
    static const struct {
        const char* name;
        Reader reader;
    } kSections[] = {
        {"Bitmaps", &CVizReader::WalkBitmap},
        {"Modules", &CVizReader::WalkModule},
        {"Pages", &CVizReader::WalkPage},
        {"Items", nullptr},
        {"Labels", &CVizReader::WalkLabel},
        {"ActionLists", &CVizReader::WalkActionlist},
        {"Actions", &CVizReader::WalkAction},
        {"ExtendedData", &CVizReader::WalkModuleExtData},
        {"CFRoots", nullptr},
        {"SegHeaders", &CVizReader::WalkSegHeader},
        {"Settings", &CVizReader::WalkSettings},
    };
    const char* const name = section.name();
    if (Is(name, "CFRoots")) {
        // Only the first child node is read as the root record; further ones are ignored.
        if (pugi::xml_node first = section.first_child())
            WalkCFRoot(first);
        return;
    }
    if (Is(name, "Items")) {
        // The first child node decides: "type" with the text F000 (any case)
        // is a panel, "type" with any other text a button or hard key; an
        // item that starts otherwise (a comment, another element) is not read.
        ForEachElement(section, [this](const pugi::xml_node& item) {
            const pugi::xml_node first = item.first_child();
            if (!first || first.type() != pugi::node_element || !Is(first, "type"))
                return;
            if (EqualsNoCase(XmlText(first), XmlTypeCodeText(XML_TYPE_ITEM_PANEL)))
                WalkItemPanel(item);
            else
                WalkItem(item);
        });
        return;
    }
    for (const auto& s : kSections) {
        if (s.reader && Is(name, s.name)) {
            ForEachElement(section,
                           [this, &s](const pugi::xml_node& record) { (this->*s.reader)(record); });
            return;
        }
    }
}

void CVizReader::WalkSegHeader(const pugi::xml_node& node) {
    ZODSegHeader header;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "version")) {
            header.SetVersionString(XmlText(child));
        } else if (Is(n, "toolsenable")) {
            // Only the exact text "0" turns the tools off; any other text leaves the header's
            // initial status. The loop narrows the pages read up to this point.
            if (XmlText(child) == "0") {
                header.SetToolsRadioStatus(0);
                m_pages.ForEach([](PageRecord& page) {
                    page.page->SetDimension(kPageWidthNoTools, kPageHeight, false);
                });
            }
        }
    });
    m_document.GetSystemProperties().SetZODSegHeader(header);
}

void CVizReader::WalkCFRoot(const pugi::xml_node& node) {
    CSysPropsZOR120& props = m_document.GetSystemProperties();
    // Starts from the stored header and changes only the slider values, so the version and tools
    // status of a SegHeaders section read earlier are kept.
    ZODSegHeader header = props.GetZODSegHeader();
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "Optimization_type")) {
            header.SetSliderPos(XmlDecimal(child));
        } else if (Is(n, "threshold_size")) {
            // The writer indexes its threshold table with this value.
            const int32_t index = XmlDecimal(child);
            // 0 and 8 are the outermost values taken. With -1 or 9 the header keeps the value it
            // had, and loading goes on.
            if (index >= 0 && index <= 8)
                header.SetSliderPosn(index);
            else
                IZAV_TRACE(TRACE_ERROR, "ERROR: threshold_size out of range ignored");
        }
    });
    props.SetZODSegHeader(header);
}

void CVizReader::WalkSettings(const pugi::xml_node& node) {
    // Starts from default settings, so a timeout missing from the section gets its default. Both
    // values are read as hexadecimal, unlike the decimal slider values.
    ZODSettings settings;
    ForEachElement(node, [&](const pugi::xml_node& child) {
        const char* const n = child.name();
        if (Is(n, "lcdtimeout"))
            settings.SetLCDTimeOut(XmlHex(child));
        else if (Is(n, "lcdbacklighttimeout"))
            settings.SetBackLightTimeOut(XmlHex(child));
    });
    m_document.GetSystemProperties().SetZODSettings(settings);
}

// ---------------------------------------------------------------------------
// Assembly

std::vector<CVizReader::PagePlan> CVizReader::PlanChain(const ModuleRecord& module) {
    // Follows the `next` numbers from the module's first page; 0 ends the chain, and a number
    // without a page record ends it silently with the pages found so far. Nothing is placed yet:
    // the plan points to records that must stay in place until GetPage has used them.
    std::vector<PagePlan> chain;
    std::unordered_set<int32_t> visited;
    int counter = 1;
    for (int32_t number = module.firstPage; number != 0;) {
        PageRecord* record = m_pages.Find(number);
        if (!record)
            break;
        // A chain 3, 5, 3 is cut to pages 3 and 5. This test comes before the next one because
        // this chain's own pages are in m_plannedPages too and would be reported as belonging to a
        // second chain.
        if (!visited.insert(number).second) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: page chain returns to page " + std::to_string(number) +
                                        "; the chain is cut there");
            break;
        }
        // A page can have only one parent. If one module has pages 1, 2, 3 and a later one 7, 2,
        // the later one keeps page 7 alone, as everything after the shared page is cut off with
        // it.
        if (m_plannedPages.count(record)) {
            IZAV_TRACE(TRACE_ERROR, "ERROR: page " + std::to_string(number) +
                                        " is named by a second chain and placed once");
            break;
        }
        m_plannedPages.insert(record);
        PagePlan plan;
        plan.record = record;
        plan.counter = counter;
        for (int32_t itemNumber : record->items) {
            ItemRecord* item = m_items.Find(itemNumber);
            if (!item)
                continue;
            // The type alone isn't enough: the record must also hold the object made for it. Other
            // items, hard keys among them, are not placed on pages.
            const bool button =
                (item->type == XML_TYPE_ITEM_BUTTON || item->type == XML_TYPE_ITEM_BUTTON_GID) &&
                item->button;
            const bool panel = item->type == XML_TYPE_ITEM_PANEL && item->panel;
            if (!button && !panel)
                continue;
            // The set covers all pages of all modules, so an item stays with the first page
            // planned that names it.
            if (!m_plannedItems.insert(item).second) {
                IZAV_TRACE(TRACE_ERROR, "ERROR: item " + std::to_string(itemNumber) +
                                            " is named twice and placed once");
                continue;
            }
            plan.items.push_back(item);
        }
        chain.push_back(std::move(plan));
        number = record->next;
        ++counter;
    }
    return chain;
}

void CVizReader::AddHomePage(CFolderDevice* home) {
    auto page = std::make_unique<CFolderPage>();
    page->SetFolderType(FOLDER_HOME_PAGE);
    page->SetFolderName("Home Page");
    page->SetPosition(0, 0);
    // The same choice of width as WalkSegHeader makes for pages read from the file.
    const bool tools =
        m_document.GetSystemProperties().GetZODSegHeader().GetToolsRadioStatus() != 0;
    page->SetDimension(tools ? kPageWidth : kPageWidthNoTools, kPageHeight, false);
    home->AddFolder(std::move(page));
}

// Builds the tree in a fixed order: root, home device, other devices, pages, hard keys. False
// means only that the user cancelled; the half-built tree is then left for the caller to remove.
bool CVizReader::GetModule() {
    auto root = std::make_unique<CFolderHome>();
    root->SetFolderType(FOLDER_ROOT);
    root->SetFolderName("Vevarud");
    root->SetDocument(&m_document);
    m_document.AddFolder(std::move(root), false);

    // Unknown module types are reported and dropped; the rest keep their file
    // order, except that the first home module goes first (index 1), as in a
    // new document. A later home module is kept as an ordinary device.
    for (auto it = m_modules.begin(); it != m_modules.end();) {
        if (it->type != XML_TYPE_MODULE_HOME && it->type != XML_TYPE_MODULE_DEVICE) {
            Notifier().MessageBox(IDS_VIZ_UNKNOWN_MODULE, MsgButtons::OK, MsgIcon::None);
            it = m_modules.erase(it);
        } else {
            ++it;
        }
    }
    // Points into m_modules, which is why the unknown modules are erased before and nothing is
    // added or removed until CleanUp.
    ModuleRecord* home = nullptr;
    for (ModuleRecord& m : m_modules) {
        if (m.type != XML_TYPE_MODULE_HOME)
            continue;
        if (!home) {
            home = &m;
        } else {
            IZAV_TRACE(TRACE_ERROR, "ERROR: a second home module is read as a device");
            m.type = XML_TYPE_MODULE_DEVICE;
        }
    }
    CFolderDevice* homeFolder = nullptr;
    if (!home) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: no home module; a home device is made");
        auto made = std::make_unique<CFolderDevice>();
        made->SetFolderType(FOLDER_HOME_DEVICE);
        made->SetFolderName("Home");
        made->SetDimension(kPageWidth, kPageHeight, false);
        made->SetDocument(&m_document);
        // The plain pointer is taken before the ownership moves to the document.
        homeFolder = made.get();
        m_document.AddFolder(std::move(made), false);
    }
    auto place = [&](ModuleRecord& m) {
        // `m.owned` is empty after the move below, while `m.device` goes on pointing to the folder
        // for the page and hard key passes.
        CFolderDevice* device = m.device;
        const bool isHome = m.type == XML_TYPE_MODULE_HOME;
        device->SetFolderType(isHome ? FOLDER_HOME_DEVICE : FOLDER_DEVICE);
        device->SetFolderName(GetLabel(m.nameLabel));
        device->SetExtendedData(GetExtData(m.extData));
        device->SetWatchDevice(m.watchDevice);
        // A second home module had its type changed above, so its hidden flag is applied like that
        // of a device.
        if (!isHome)
            device->SetHidden(m.hidden);
        device->SetDocument(&m_document);
        m_document.AddFolder(std::move(m.owned), false);
    };
    if (home) {
        place(*home);
        homeFolder = home->device;
    }
    for (ModuleRecord& m : m_modules) {
        if (&m != home)
            place(m);
    }

    AddProgress(5.0f);
    // The walk ends at 50; with the 5 just added and 35 spread over the modules this reaches 90.
    // Seven modules add 5 each.
    const float step = m_modules.empty() ? 0.0f : 35.0f / static_cast<float>(m_modules.size());

    // Decide first what goes where, so that alias targets are looked up only
    // among objects the document will hold.
    std::vector<std::vector<PagePlan>> chains;
    chains.reserve(m_modules.size());
    // chains[i] belongs to m_modules[i]. Planning goes in file order, so a page claimed twice goes
    // to the module that comes first in the file, even if the home module comes later.
    for (const ModuleRecord& m : m_modules)
        chains.push_back(PlanChain(m));

    for (size_t i = 0; i < m_modules.size(); ++i) {
        if (Cancelled())
            return false;
        AddProgress(step);
        GetPage(m_modules[i], chains[i]);
    }
    // Covers the home device made above as well as a home module whose chain gave no page.
    if (homeFolder && homeFolder->GetNrOfFolders() == 0) {
        IZAV_TRACE(TRACE_ERROR, "ERROR: the home device has no page; a home page is made");
        AddHomePage(homeFolder);
    }
    for (ModuleRecord& m : m_modules) {
        if (Cancelled())
            return false;
        // A separate pass, so that the pages of every module are in place before the first hard
        // key is handled.
        for (int32_t key : m.keys)
            GetHardkey(key, m.device);
    }
    CleanUp();
    return true;
}

void CVizReader::CleanUp() {
    // Unplaced objects go with their records. Every alias names placed
    // objects only, so deleting them leaves no alias dangling; the model's
    // back-references would catch one anyway.
    m_plannedPages.clear();
    // Like m_plannedPages, this set holds plain pointers to records, so both are emptied before
    // the records go.
    m_plannedItems.clear();
    m_items.Clear();
    m_pages.Clear();
    m_modules.clear();
    m_bitmaps.Clear();
    m_extData.Clear();
    m_actionLists.Clear();
    m_actions.Clear();
    m_labels.Clear();
    m_bitmapIndex.clear();
    m_bitmapFiles = CBitmapFileLoads();
    m_resourceIndex.clear();
}

} // namespace izav
