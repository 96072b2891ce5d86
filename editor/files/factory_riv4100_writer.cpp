/*
 * Saves a network document by walking its folders twice. GenerateJumps gives modules, pages and
 * items their numbers and exports the bitmaps; WriteModules then repeats the walk in the same
 * order and emits the records, so both walks must select and count alike. BuildDocument runs these
 * steps and hands the text to Drain, which passes it to an open file or a deflater, or leaves it
 * in memory for MakeXMLStream. SavePacked then has the archive take the deflated document and
 * encode the queued bitmaps, while an unpacked save leaves its files in the working folder.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "editor/files/archive_comment.h"
#include "editor/files/compression.h"
#include "editor/files/config_document.h"
#include "editor/files/factory_riv4100.h"
#include "editor/files/file_error.h"
#include "editor/files/xml_reading.h"
#include "editor/model/model.h"
#include "editor/model/trace_log.h"
#include "platform/app_paths.h"
#include "platform/exceptions.h"
#include "platform/file_write.h"
#include "platform/message_ids.h"
#include "platform/notifier.h"
#include "platform/string_table.h"

namespace fs = std::filesystem;
using namespace izav::viz;

std::atomic<float> CFactoryRIV4100::s_progress{0.0f};

namespace {

// Module text goes to the file whenever this much of it is waiting.
constexpr size_t kDrainBytes = 1 << 20;

int CountActions(const CActionSet& actions) {
    int n = 0;
    for (int i = 0; i < actions.GetNrOfActions(); ++i)
        n += actions.GetAction(i) != nullptr;
    return n;
}

bool HasGID(int gid) {
    return gid != -1;
}

// A hard key is written when it is programmable and has an action or a GID.
bool IsWrittenHardkey(const CHardkey* key) {
    // Both walks ask this, the first to count the keys and the second to write them. A different
    // answer in one of them would shift the number of each later item.
    return key && key->IsProgrammable() &&
           (CountActions(key->GetActionSet()) > 0 || HasGID(key->GetGID()));
}

// Leaves out empty entries and the root. As the root is entry 0 and modules are numbered by index,
// real numbers start at 1 and 0 stays free to mean no module.
bool IsModule(const CFolder* folder) {
    return folder && folder->GetFolderType() != FOLDER_ROOT;
}

// The pages of a module in order; a sub-folder that is not a page is skipped.
std::vector<CFolderPage*> PagesOf(const CFolder* folder) {
    std::vector<CFolderPage*> pages;
    for (int p = 0; p < folder->GetNrOfFolders(); ++p) {
        CFolder* sub = folder->GetFolder(p);
        if (!sub)
            continue;
        if (auto* page = dynamic_cast<CFolderPage*>(sub))
            pages.push_back(page);
        else
            IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100: sub-folder " + sub->GetFolderName() +
                                        " is not a page and is not written");
    }
    return pages;
}

std::tm LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

} // namespace

CFactoryRIV4100::CFactoryRIV4100() : m_clock(LocalNow), m_documentLimit(izav::kMaxDocumentBytes) {}

CFactoryRIV4100::~CFactoryRIV4100() = default;

izav::viz::BitmapForm CFactoryRIV4100::ChooseDibForm(int optimisationType, int thresholdIndex,
                                                     std::uint64_t fileSize, bool jpegFlag) {
    static constexpr long long kThresholdKiB[ZODSegHeader::kNrOfThresholds] = {
        -1, 5, 10, 20, 50, 100, 200, 500, 0};
    if (optimisationType != 1)
        return jpegFlag ? BitmapForm::JPEG : BitmapForm::BMP;
    if (!ZODSegHeader::IsValidThresholdIndex(thresholdIndex))
        thresholdIndex = 4;
    // Index 4 gives 50 * 1024 = 51200: a file of 51200 bytes becomes JPEG, one of 51199 only if
    // its JPEG flag is set.
    const long long threshold = kThresholdKiB[thresholdIndex] * 1024;
    if (threshold == 0)
        return BitmapForm::BMP;
    // Has to be tested before the cast below: -1024 turned into an unsigned 64-bit number would be
    // huge, and bitmaps meant to be JPEG would come out as BMP.
    if (threshold < 0)
        return BitmapForm::JPEG;
    return fileSize >= static_cast<std::uint64_t>(threshold) || jpegFlag ? BitmapForm::JPEG
                                                                         : BitmapForm::BMP;
}

// The caller picks the value for a target that has no number: a jump passes 1 and so falls back to
// module 1, while an alias passes 0 and recognises the gap.
int CFactoryRIV4100::ModuleNumber(const CFolder* folder, int missing) const {
    const auto it = m_moduleNumbers.find(folder);
    return folder && it != m_moduleNumbers.end() ? it->second : missing;
}

int CFactoryRIV4100::PageNumber(const CFolder* page, int missing) const {
    const auto it = m_pageNumbers.find(page);
    return page && it != m_pageNumbers.end() ? it->second : missing;
}

int CFactoryRIV4100::ItemNumber(const CWidget* item, int missing) const {
    const auto it = m_itemNumbers.find(item);
    return item && it != m_itemNumbers.end() ? it->second : missing;
}

// ---- Saving ----------------------------------------------------------------

bool CFactoryRIV4100::SaveArchitecture(IConfigDocument* document, bool compress,
                                       std::optional<fs::path> target) {
    IZAV_TRACE_FN("CFactoryRIV4100::SaveArchitecture");
    s_progress.store(0.0f);
    if (!document)
        return false;
    m_pDocument = document;
    // Sets the progress to 100 on each way out from here, early returns and exceptions included,
    // so whoever polls it sees the job end. A null document returns before this and leaves it at
    // 0.
    struct Done {
        ~Done() { s_progress.store(100.0f); }
    } done;
    // A packed save goes straight into its target: the working folder is
    // neither used nor looked at, so its state cannot fail the user's save.
    if (compress) {
        m_workingFolder.clear(); // bitmaps are named by their place in the archive
        s_progress.store(20.0f);
        return SavePacked(target ? *target : document->GetFileName());
    }
    m_workingFolder = izav::WorkingFolder("DATA");
    if (m_workingFolder.empty()) {
        IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100::SaveArchitecture: no working folder");
        return false;
    }
    // Files left from an earlier run must not be mixed with this one's.
    errno = 0;
    if (!izav::CleanUpDir(m_workingFolder)) {
        // Copied at once, since tracing and building the message may change errno. It was cleared
        // before the call, so a failure without a system cause does not report an older one.
        const int error = errno;
        IZAV_TRACE(TRACE_ERROR,
                   "CFactoryRIV4100::SaveArchitecture: cannot empty " + m_workingFolder.string());
        // The folder that failed is named, not the user's file.
        izav::ReportFileException(izav::MakeFileException(error, m_workingFolder.string()));
        return false;
    }
    s_progress.store(20.0f);

    // Stays false if the document file cannot be created, because BuildDocument is then not
    // reached. A bitmap that fails does not stop the document from being written, but the save
    // still returns false.
    bool bitmapsWritten = false;
    const fs::path documentFile = m_workingFolder / kDocumentName;
    const bool documentWritten = WriteDocumentFile(documentFile, bitmapsWritten);
    // A full working folder is named with its cause, not blamed on the target.
    if (!documentWritten && m_documentErrno != 0)
        izav::ReportFileException(izav::MakeFileException(m_documentErrno, documentFile.string()));
    s_progress.store(70.0f);
    return documentWritten && bitmapsWritten;
}

bool CFactoryRIV4100::SavePacked(const fs::path& archive) {
    // The requirement is this save's, whether or not it gets as far as the
    // target: what it puts there is what a later save finds.
    std::optional<std::optional<izav::FileIdentity>> required;
    // Taking the flag clears it, so a later save by this object is unconditional unless asked
    // again. The outer optional says whether there is a requirement; an inner one without a value
    // requires that no file is there.
    if (std::exchange(m_requireTarget, false))
        required.emplace(m_required);
    // The document is deflated as it is written, so only its packed form is
    // held; the bitmaps are encoded one at a time as the archive takes them.
    izav::CDeflater deflater;
    m_deflater = &deflater;
    m_packing = true;
    DocumentParts parts;
    BuildDocument(parts);
    m_deflater = nullptr;
    // With a deflater, passing the size limit is the one way the document can fail, so no other
    // flag has to be tested.
    if (m_documentTooLarge) {
        TellDocumentTooLarge();
        return false;
    }
    s_progress.store(70.0f);
    if (archive.empty()) {
        IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100::SaveArchitecture: no target file");
        return false;
    }

    std::vector<izav::PackedEntry> entries;
    entries.reserve(m_packedBitmaps.size() + 1);
    entries.push_back(
        {kDocumentName, [document = deflater.Finish()](izav::PackedEntryBytes& out) mutable {
             out = std::move(document);
             return true;
         }});
    // In the order the packing of a folder takes its files: by name.
    std::sort(m_packedBitmaps.begin(), m_packedBitmaps.end(),
              [](const PackedBitmap& a, const PackedBitmap& b) { return a.entry < b.entry; });
    // The bitmaps share the last 30 percent: with four of them each adds 7.5, from 70 up to 100.
    // The test for an empty list avoids a division by zero.
    const float step = m_packedBitmaps.empty() ? 0.0f : 30.0f / float(m_packedBitmaps.size());
    // The entries refer to the elements of m_packedBitmaps instead of copying them, so the sort
    // has to come first and the vector must stay unchanged until Pack returns.
    for (const PackedBitmap& bitmap : m_packedBitmaps) {
        entries.push_back({bitmap.entry, [this, &bitmap, step](izav::PackedEntryBytes& out) {
                               s_progress.store(s_progress.load() + step);
                               if (EncodeBitmapFile(*bitmap.bitmap, bitmap.file, out.data))
                                   return true;
                               IZAV_TRACE(TRACE_ERROR,
                                          "CFactoryRIV4100::ExportBitmap: cannot write " +
                                              bitmap.entry);
                               return false;
                           }});
    }
    m_targetChanged = false;
    m_targetLocked = false;
    try {
        std::string why;
        izav::CCompression compression;
        if (required)
            compression.RequireTarget(*required);
        if (compression.Pack(entries, archive, izav::MakeArchiveComment(CONFIG_DOC_RIV4100), &why))
            return true;
        m_targetChanged = compression.TargetChanged();
        m_targetLocked = compression.TargetLocked();
        // An archive the readers would refuse never replaces the target.
        if (!why.empty()) {
            IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100::SaveArchitecture: " + why);
            izav::Notifier().MessageBox(
                izav::CMessageText::Formatted(izav::IDS_SAVE_TOO_LARGE, why), izav::MsgButtons::OK,
                izav::MsgIcon::Error);
        }
    } catch (const CFileException& e) {
        IZAV_TRACE(TRACE_ERROR, std::string("CFactoryRIV4100::SaveArchitecture: ") + e.what());
        izav::ReportFileException(e);
    }
    return false;
}

// Builds the document with neither an open file nor a deflater, so Drain leaves the three parts
// alone and they can be joined here. The size limit is therefore not applied to this text, and
// unlike a packed save it writes the bitmap files.
std::string CFactoryRIV4100::MakeXMLStream(IConfigDocument* document, bool* complete) {
    IZAV_TRACE_FN("CFactoryRIV4100::MakeXMLStream");
    m_pDocument = document;
    if (m_workingFolder.empty())
        m_workingFolder = izav::WorkingFolder("DATA");
    DocumentParts parts;
    const bool ok = BuildDocument(parts);
    if (complete)
        *complete = ok;
    std::string text;
    text.reserve(parts.head.size() + parts.modules.size() + parts.tail.size());
    text += parts.head;
    text += parts.modules;
    text += parts.tail;
    return text;
}

bool CFactoryRIV4100::BuildDocument(DocumentParts& parts) {
    // Bitmap files are written during GenerateJumps, so their folder has to exist before it. A
    // packed save writes none.
    if (!m_packing) {
        std::error_code ec;
        fs::create_directories(m_workingFolder / kBitmapFolder, ec);
    }

    WriteDocumentStart(parts.head);
    const ZODSegHeader header = m_pDocument->GetSystemProperties().GetZODSegHeader();
    m_optimisationType = header.GetOptimisationType();
    m_thresholdIndex = header.GetCheckedThresholdIndex();
    // Numbers every module, page, item and bitmap, writing the bitmap files,
    // so the bitmaps section can go out before the modules that refer to it.
    GenerateJumps();
    WriteBitmapsSection(parts.head, m_bitmapRecords);
    Drain(parts.head, true);
    s_progress.store(35.0f);
    WriteModules(parts.modules);
    Drain(parts.modules, true);
    s_progress.store(45.0f);
    WriteSegHeader(parts.tail);
    WriteSettings(parts.tail);
    // Needs the home module and the device flag that WriteModules has collected, so it cannot move
    // ahead of it.
    WriteCFRoots(parts.tail);
    WriteDocumentEnd(parts.tail);
    Drain(parts.tail, true);
    return m_bitmapsComplete;
}

void CFactoryRIV4100::Drain(std::string& out, bool all) {
    // Without a file or a deflater the text stays where it is. Otherwise a call without `all`
    // waits for 1048576 bytes, which avoids many small writes while keeping the buffer small.
    if ((m_documentFd < 0 && !m_deflater) || (!all && out.size() < kDrainBytes))
        return;
    if (!m_documentFailed) {
        m_documentBytes += out.size();
        if (m_documentBytes > m_documentLimit) {
            m_documentTooLarge = true;
            m_documentFailed = true;
        } else if (m_deflater) {
            m_deflater->Add(out.data(), out.size());
        } else if (!izav::WriteAll(m_documentFd, out.data(), out.size())) {
            m_documentErrno = errno;
            IZAV_TRACE(TRACE_ERROR, std::string("CFactoryRIV4100: cannot write ") + kDocumentName +
                                        ": " + std::strerror(errno));
            m_documentFailed = true;
        }
    }
    // Emptied after a failure too, so the rest of the build cannot pile up text that has nowhere
    // to go.
    out.clear();
}

bool CFactoryRIV4100::WriteDocumentFile(const fs::path& file, bool& bitmapsWritten) {
    // O_TRUNC drops what an older file of this name held, and O_NOFOLLOW makes the call fail if
    // the name is a symbolic link instead of writing to the file it points to.
    m_documentFd =
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (m_documentFd < 0) {
        m_documentErrno = errno;
        IZAV_TRACE(TRACE_ERROR,
                   "CFactoryRIV4100: cannot create " + file.string() + ": " + std::strerror(errno));
        return false;
    }
    DocumentParts parts;
    bitmapsWritten = BuildDocument(parts);
    bool ok = !m_documentFailed;
    // The file is closed whatever happened before. A close error counts as a failed write, as the
    // system may report a late one here, but it does not replace an earlier cause.
    if (::close(m_documentFd) != 0 && ok) {
        m_documentErrno = errno;
        ok = false;
    }
    m_documentFd = -1;
    if (m_documentTooLarge)
        TellDocumentTooLarge();
    if (!ok)
        ::unlink(file.c_str()); // a half-written document must not be packed or read
    return ok;
}

void CFactoryRIV4100::TellDocumentTooLarge() {
    IZAV_TRACE(TRACE_ERROR, "CFactoryRIV4100: the document exceeds " +
                                std::to_string(m_documentLimit) + " bytes");
    izav::Notifier().MessageBox(
        izav::CMessageText::Formatted(izav::IDS_DOCUMENT_TOO_LARGE,
                                      std::to_string(izav::kMaxDocumentBytes >> 20)),
        izav::MsgButtons::OK, izav::MsgIcon::Error);
}

// ---- Numbering -------------------------------------------------------------

void CFactoryRIV4100::GenerateJumps() {
    // The first walk. It has to run ahead of the writing because a jump or alias may refer to a
    // module, page or item that comes later in the file, and its number must be known by then.
    IZAV_TRACE_FN("CFactoryRIV4100::GenerateJumps");
    CFolderSet* top = m_pDocument->GetTopFolders();
    int page = 1;
    int item = 1;
    for (int i = 0; i < top->GetNrOfFolders(); ++i) {
        CFolder* folder = top->GetFolder(i);
        if (!IsModule(folder))
            continue;
        // Modules are numbered by their place in the folder list, exactly as
        // their records are.
        m_moduleNumbers[folder] = i;
        // Hard keys share the item count and come before the page items of their module: with two
        // written keys in the first module, its first button or panel is item 3. Their numbers are
        // not kept, as aliases name a hard key by its position.
        for (int k = 0; k < folder->GetNrOfHardkeys(); ++k)
            if (IsWrittenHardkey(folder->GetHardkey(k)))
                ++item;
        for (CFolderPage* p : PagesOf(folder)) {
            m_pageNumbers[p] = page++;
            for (int w = 0; w < p->GetNrOfWidgets(); ++w) {
                CWidget* widget = p->GetWidget(w);
                // The order of the items' writing, so bitmaps get the
                // numbers of their first use.
                if (auto* button = dynamic_cast<CWidgetButton*>(widget)) {
                    m_itemNumbers[widget] = item++;
                    // Released before pressed, as in WriteItem. A negative index means the state
                    // has no bitmap. A bitmap used by both states is exported once.
                    for (int state : {BUTTON_ACTIVE_RELEASED, BUTTON_ACTIVE_PRESSED})
                        if (button->GetBitmap(state) >= 0)
                            ExportBitmap(button->GetBitmap(state));
                } else if (auto* panel = dynamic_cast<CWidgetPanel*>(widget)) {
                    m_itemNumbers[widget] = item++;
                    if (panel->GetPanelBitmap() >= 0)
                        ExportBitmap(panel->GetPanelBitmap());
                }
            }
        }
    }
}

// ---- Modules, pages and items ------------------------------------------------

void CFactoryRIV4100::WriteModules(std::string& out) {
    IZAV_TRACE_FN("CFactoryRIV4100::WriteModules");
    CFolderSet* top = m_pDocument->GetTopFolders();
    for (int i = 0; i < top->GetNrOfFolders(); ++i) {
        CFolder* folder = top->GetFolder(i);
        if (!IsModule(folder))
            continue;
        m_module = i;
        const int type = folder->GetFolderType();
        // Noted for WriteCFRoots, which runs after the modules; the value stays 0 if there is no
        // home device.
        if (type == FOLDER_HOME_DEVICE)
            m_homeModule = i;
        if (type == FOLDER_DEVICE && !m_deviceModuleMet) {
            m_firstDeviceModule = i;
            m_deviceModuleMet = true;
        }
        WriteModuleStart(out);

        ModuleFields record;
        std::string keysText;
        // Called ahead of the pages so that the keys take their item numbers first, as
        // GenerateJumps counted them. The text waits in keysText because it goes out after the
        // pages and the module's name label.
        WriteHardkeys(folder, keysText, record.keys);

        const std::vector<CFolderPage*> pages = PagesOf(folder);
        for (size_t p = 0; p < pages.size(); ++p) {
            if (p == 0)
                record.firstPage = m_page;
            PageFields page;
            page.number = m_page;
            WritePage(pages[p], out, page.items);
            page.nameLabel = WriteLabel(pages[p]->GetFolderName(), out);
            // Pages are numbered without gaps across the document, so the following page is m_page
            // + 1. The last page of a module leaves the field at its default, though the next
            // module's first page may have that number.
            if (p + 1 < pages.size())
                page.next = m_page + 1;
            WritePageRecord(out, page);
            ++m_page;
            // Everything in `out` is finished text by now; module fields still to come are kept in
            // `record`, so the buffer may be emptied in the middle of a module.
            Drain(out, false);
        }

        auto* device = dynamic_cast<CFolderDevice*>(folder);
        if (device && (type == FOLDER_DEVICE || type == FOLDER_HOME_DEVICE)) {
            const CExtendedData data = device->GetExtendedData();
            if (data.IsValid()) {
                ExtDataFields ext;
                ext.number = m_actionExt;
                ext.codeSet = data.GetCodeSetId().GetCodeSetId();
                ext.device = data.GetDeviceId().GetDeviceId();
                ext.brand = data.GetBrandId().GetBrandId();
                ext.viaExtender = data.GetSignalType() == 1;
                ext.hostName = data.GetHostName();
                WriteExtDataRecord(out, ext);
                record.extData = m_actionExt++;
            }
        }

        record.nameLabel = WriteLabel(folder->GetFolderName(), out);
        out += keysText;

        record.number = i;
        record.home = type == FOLDER_HOME_DEVICE;
        const CPoint position = folder->GetPosition();
        const CDimension size = folder->GetDimension(false);
        record.x = position.x;
        record.y = position.y;
        record.width = size.GetWidth();
        record.height = size.GetHeight();
        record.watchDevice = device && device->GetWatchDevice();
        record.hidden = device && device->IsHidden();
        if (top->GetFolder(i + 1))
            record.next = i + 1;
        WriteModuleRecord(out, record);
        WriteModuleEnd(out);
        Drain(out, false);
        if (m_documentFailed)
            return; // nothing more reaches the file
    }
}

void CFactoryRIV4100::WriteHardkeys(CFolder* module, std::string& out, std::vector<int>& keyItems) {
    IZAV_TRACE_FN("CFactoryRIV4100::WriteHardkeys");
    for (int k = 0; k < module->GetNrOfHardkeys(); ++k) {
        CHardkey* key = module->GetHardkey(k);
        if (!IsWrittenHardkey(key))
            continue;
        // Numbers are taken in the order label, item, actions; the text goes
        // out as actions, label, item.
        std::string labelText;
        HardkeyItemFields record;
        // A key with an ID of 0x3600 or more gets no label and takes no number here;
        // `record.label` keeps its default.
        if (key->GetHardkeyID() < 0x3600)
            record.label = WriteLabel(key->GetHardkeyLabel(), labelText);
        record.number = m_item;
        record.keyId = key->GetHardkeyID();
        record.name = key->GetHardkeyName();
        // The two are alternatives: a key with a GID is written without its function and its
        // actions, even when it has some.
        if (HasGID(key->GetGID())) {
            record.gid = key->GetGID();
        } else {
            record.functionId = key->GetFunctionID().GetFunctionId();
            record.actionList = WriteActionList(key->GetActionSet(), out);
        }
        out += labelText;
        WriteHardkeyItem(out, record);
        keyItems.push_back(m_item);
        // With labels starting at 1, a first key with a label takes 1 and a second one 3. The step
        // is taken for a key without a label too.
        ++m_label; // a number is passed over after every hard key
        ++m_item;
    }
}

void CFactoryRIV4100::WritePage(CFolderPage* page, std::string& out,
                                std::vector<PageItemRef>& items) {
    IZAV_TRACE_FN("CFactoryRIV4100::WritePage");
    for (int w = 0; w < page->GetNrOfWidgets(); ++w) {
        CWidget* widget = page->GetWidget(w);
        // Other widgets take no number, just as in GenerateJumps. WriteItem reads m_item for the
        // record, so the counter moves on only after it returns; the flag tells a panel from a
        // button.
        if (auto* button = dynamic_cast<CWidgetButton*>(widget)) {
            WriteItem(button, out);
            items.push_back({m_item++, false});
        } else if (auto* panel = dynamic_cast<CWidgetPanel*>(widget)) {
            WriteItem(panel, out);
            items.push_back({m_item++, true});
        }
        // Status fields and frames are not part of the file.
    }
}

void CFactoryRIV4100::WriteItem(CWidgetButton* button, std::string& out) {
    ButtonItemFields record;
    record.number = m_item;
    record.textNormal = button->GetColorText(BUTTON_ACTIVE_RELEASED);
    record.textPressed = button->GetColorText(BUTTON_ACTIVE_PRESSED);
    record.backNormal = button->GetColor(BUTTON_ACTIVE_RELEASED);
    record.backPressed = button->GetColor(BUTTON_ACTIVE_PRESSED);
    // The bitmap was exported in the first walk, so this only looks up its number; the bitmaps
    // section is already made and could not take a new record.
    if (button->GetBitmap(BUTTON_ACTIVE_RELEASED) >= 0)
        record.bitmapNormal = ExportBitmap(button->GetBitmap(BUTTON_ACTIVE_RELEASED));
    if (button->GetBitmap(BUTTON_ACTIVE_PRESSED) >= 0)
        record.bitmapPressed = ExportBitmap(button->GetBitmap(BUTTON_ACTIVE_PRESSED));
    record.font = button->GetFontSize();
    const CPoint position = button->GetPosition(false);
    const CDimension size = button->GetDimension(false);
    record.x = position.x;
    record.y = position.y;
    record.width = size.GetWidth();
    record.height = size.GetHeight();
    record.label = WriteLabel(button->GetLabel(), out);
    record.functionId = button->GetFunctionID().GetFunctionId();
    // A GID takes the place of the action list, but unlike a hard key the button still writes its
    // function ID.
    if (HasGID(button->GetGID()))
        record.gid = button->GetGID();
    else
        record.actionList = WriteActionList(button->GetActionSet(), out);
    WriteButtonItem(out, record);
}

void CFactoryRIV4100::WriteItem(CWidgetPanel* panel, std::string& out) {
    PanelItemFields record;
    record.number = m_item;
    record.background = panel->GetColor();
    record.text = panel->GetColorText();
    if (panel->GetPanelBitmap() >= 0)
        record.bitmap = ExportBitmap(panel->GetPanelBitmap());
    record.font = panel->GetFontSize();
    const CPoint position = panel->GetPosition(false);
    const CDimension size = panel->GetDimension(false);
    record.x = position.x;
    record.y = position.y;
    record.width = size.GetWidth();
    record.height = size.GetHeight();
    record.label = WriteLabel(panel->GetLabel(), out);
    WritePanelItem(out, record);
}

int CFactoryRIV4100::WriteLabel(const std::string& text, std::string& out) {
    const int number = m_label++;
    WriteLabelRecord(out, number, text);
    return number;
}

// ---- Actions -----------------------------------------------------------------

int CFactoryRIV4100::WriteActionList(const CActionSet& actions, std::string& out) {
    // The list takes its number first, but its record follows those of its actions, since it needs
    // the numbers they were given. With no action written, the list still goes out, empty.
    const int number = m_actionList++;
    std::vector<int> written;
    for (int i = 0; i < actions.GetNrOfActions(); ++i)
        if (CAction* action = actions.GetAction(i))
            if (const int n = WriteAction(action, out))
                written.push_back(n);
    WriteActionListRecord(out, number, written);
    return number;
}

// Ends in one of three ways. A written action returns its number and moves the counter on; an
// unsupported one returns 0 but uses up a number; an alias whose target is gone returns 0 and uses
// none. The caller lists the numbers that are not 0.
int CFactoryRIV4100::WriteAction(CAction* action, std::string& out) {
    switch (action->GetActionType()) {
    case ACTION_IRCODE:
        if (const CActionIRCode* ir = izav::AsIRCode(action)) {
            IrForm form;
            switch (ir->GetIRCodeType()) {
            case IRCODE_NORMAL:
                form = IrForm::Database;
                break;
            case IRCODE_SPECIFIC:
                form = IrForm::Specific;
                break;
            case IRCODE_LEARNED:
                form = IrForm::Learned;
                break;
            default:
                ++m_actionExt;
                return 0;
            }
            WriteIrAction(out, m_actionExt, form, ir->GetDurationType(), ir->GetDuration(),
                          ir->GetCode().Bytes());
            return m_actionExt++;
        }
        break;
    case ACTION_ALIAS:
        if (const CActionAlias* alias = izav::AsAlias(action)) {
            switch (alias->GetAliasType()) {
            case ALIAS_JUMP:
                // A jump is kept even if its target is not written: the missing module or page
                // becomes number 1.
                WriteJumpAction(out, m_actionExt, ModuleNumber(alias->GetFolderDevice(), 1),
                                PageNumber(alias->GetFolderPage(), 1));
                return m_actionExt++;
            case ALIAS_BUTTON: {
                const int module = ModuleNumber(alias->GetFolderDevice(), 0);
                const int page = PageNumber(alias->GetFolderPage(), 0);
                const int button = ItemNumber(alias->GetWidgetButton(), 0);
                if (module == 0 || page == 0 || button == 0)
                    return 0; // the target is gone: the alias is dropped
                WriteButtonAliasAction(out, m_actionExt, module, page, button);
                return m_actionExt++;
            }
            case ALIAS_HARDKEY: {
                const CFolderDevice* device = alias->GetFolderDevice();
                const int module = ModuleNumber(device, 0);
                const int position = device && alias->GetHardkey()
                                         ? device->GetHardkeySet().FindHardkey(alias->GetHardkey())
                                         : -1;
                if (module == 0 || position < 0)
                    return 0;
                // The position counts from 0 and the record from 1, so the key found at position 0
                // is written as 1.
                WriteHardkeyAliasAction(out, m_actionExt, module, position + 1);
                return m_actionExt++;
            }
            default:
                break;
            }
        }
        break;
    case ACTION_BEEP:
        if (const CActionBeep* beep = izav::AsBeep(action)) {
            WriteBeepAction(out, m_actionExt, beep->GetFrequency(),
                            izav::TruncToInt(beep->GetVolume()),
                            izav::TruncToInt(beep->GetDuration()));
            return m_actionExt++;
        }
        break;
    case ACTION_DELAY:
        // A delay of 1.25 is written as 1250.
        if (const CActionDelay* delay = izav::AsDelay(action)) {
            // Seconds to milliseconds in single precision, as the value is kept.
            WriteDelayAction(out, m_actionExt, izav::TruncToInt(delay->GetDelay() * 1000.0f));
            return m_actionExt++;
        }
        break;
    default:
        break;
    }
    // A delay, an unsupported action and a beep met at counts 1, 2 and 3 give a list of 1 and 3.
    ++m_actionExt; // an action of another kind is not written but takes its number
    return 0;
}

// ---- System records ------------------------------------------------------------

void CFactoryRIV4100::WriteSegHeader(std::string& out) {
    const ZODSegHeader header = m_pDocument->GetSystemProperties().GetZODSegHeader();
    WriteSegHeaderSection(out, header.GetVersionString(), m_clock(), header.GetToolsRadioStatus());
}

void CFactoryRIV4100::WriteSettings(std::string& out) {
    const ZODSettings settings = m_pDocument->GetSystemProperties().GetZODSettings();
    WriteSettingsSection(out, settings.GetLCDTimeOut(), settings.GetBackLightTimeOut());
}

void CFactoryRIV4100::WriteCFRoots(std::string& out) {
    // A home module of 0 means there is no home device, and the last argument is true when the
    // document has no device module. The optimisation values are the ones BuildDocument read, so
    // they match the forms the bitmaps were given.
    WriteCFRootsSection(out, m_homeModule, m_optimisationType, m_thresholdIndex,
                        !m_deviceModuleMet);
}
