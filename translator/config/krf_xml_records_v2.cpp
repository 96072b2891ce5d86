// The V_2_0 writers of the small records (bitmaps, strings, jumps), of
// actions and action lists, and the value helpers they share.
#include <sched.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/trace_hook.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/krf_xml_v2.h"
#include "translator/config/translate_app.h"

namespace {

// Longer pauses are cut here: a file can ask for 49 days, which would be
// written as 134,218 actions of 32 seconds.
constexpr uint32_t kMaxDelay = 3'600'000;
constexpr uint32_t kDelayPiece = 32'000;

// Said once a job: the second of two passes says nothing.
void Trace(const KRFXmlV2Job& job, const std::string& text) {
    if (!job.sink)
        izav::PlatformTrace("ZEVTranslate: " + text, 1);
}

bool IsPageTarget(const KRFJumpTarget& target) {
    return target.kind == KRFJumpTarget::kPage && target.page;
}

} // namespace

// ---------------------------------------------------------------------------
// Text helpers

void CKRFDoc::WriteLine(KRFXmlFile* file, std::string_view text) {
    if (file)
        file->Write(text);
}

bool CKRFDoc::IsPlainChar(unsigned char byte) {
    return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
           (byte >= '0' && byte <= '9') || byte == ' ';
}

std::string CKRFDoc::MaskName(std::string_view text) {
    std::string masked(text);
    for (char& c : masked)
        if (!IsPlainChar(static_cast<unsigned char>(c)))
            c = 'x';
    return masked;
}

std::string CKRFDoc::FormatPositionV2(int x, int y) {
    return KRFFormatText("<Position>\n\t<PosXPosY>%d %d</PosXPosY>\n</Position>\n", x, y);
}

std::string CKRFDoc::FormatDimensionV2(int height, int width) {
    return KRFFormatText("<Dimension>\n\t<WidthHeight>%d %d</WidthHeight>\n</Dimension>\n", width,
                         height);
}

std::string CKRFDoc::FormatRgbV2(int red, int green, int blue) {
    return KRFFormatText("<RGB>%d %d %d</RGB>\n", red, green, blue);
}

std::string CKRFDoc::FormatPositionV3(int x, int y) {
    return KRFFormatText("<Position>%d %d</Position>\n", x, y);
}

std::string CKRFDoc::FormatDimensionV3(int height, int width) {
    return KRFFormatText("<Dimension>%d %d</Dimension>\n", width, height);
}

std::string CKRFDoc::FormatRgbV3(int red, int green, int blue) {
    return KRFFormatText("%d %d %d", red, green, blue);
}

std::string CKRFDoc::RepeatDaysText(uint8_t days) {
    static constexpr const char* kDays[] = {"Monday ", "Tuesday ",  "Wednesday ", "Thursday ",
                                            "Friday ", "Saturday ", "Sunday"};
    std::string text;
    for (int day = 0; day < 7; ++day)
        if (days & (1u << day))
            text += kDays[day];
    return text;
}

int CKRFDoc::KeyIdOf(int slot) const {
    const bool vb370or520 = m_productIndex == 4 || m_productIndex == 5;
    const bool vb520 = m_productIndex == 5;
    if (slot == 25)
        return 25;
    if (slot < 0 || slot > 13)
        return 0;
    switch (slot) {
    case 0:
        return vb370or520 ? 4 : 5;
    case 1:
        return vb370or520 ? 5 : 6;
    default:
        break;
    }
    if (m_family) {
        static constexpr std::array<int, 14> kA01B01 = {0, 0,  17, 11, 10, 9,  8,
                                                        0, 24, 0,  12, 14, 15, 13};
        if (slot == 7)
            return vb520 ? 20 : 22;
        if (slot == 9)
            return vb520 ? 19 : 23;
        return kA01B01[static_cast<size_t>(slot)];
    }
    static constexpr std::array<int, 14> kOthers = {0, 0, 9, 8, 11, 10, 17, 0, 0, 1, 0, 0, 0, 0};
    if (slot == 7)
        return vb370or520 ? 0 : 4;
    if (slot == 8)
        return vb370or520 ? 0 : 7;
    return kOthers[static_cast<size_t>(slot)];
}

int CKRFDoc::FontSizeOf(int fontCode) {
    switch (fontCode) {
    case 0:
        return 0;
    case 1:
        return 8;
    case 2:
        return 10;
    case 3:
        return 12;
    case 4:
        return 14;
    case 5:
    case 6:
        return 16;
    default:
        return 10;
    }
}

int CKRFDoc::TopMargin() const {
    return m_productIndex == 4 ? 31 : m_productIndex == 5 ? 27 : 51;
}

// ---------------------------------------------------------------------------
// Bitmaps, strings, jumps

namespace {

// Renders `bitmap` into the file `target`; touches nothing but the bitmap
// and the file, so that several run side by side.
KRFXmlV2Job::BitmapFile RenderBitmapFile(CKRFBitmap& bitmap, const std::filesystem::path& target,
                                         bool colour) {
    using BitmapFile = KRFXmlV2Job::BitmapFile;
    try {
        const ZEVImage* image = bitmap.DeviceBitmap();
        if (!image)
            return BitmapFile::kNoImage;
        const bool written = ZEVWriteJobBmp(target, *image, colour);
        bitmap.ReleaseDeviceBitmap();
        return written ? BitmapFile::kWritten : BitmapFile::kFailed;
    } catch (const std::bad_alloc&) {
        bitmap.ReleaseDeviceBitmap();
        return BitmapFile::kFailed;
    }
}

} // namespace

KRFXmlV2Job::BitmapFile
KRFXmlV2Job::WriteBitmapFile(CKRFBitmap& bitmap, const std::filesystem::path& target, bool colour) {
    const BitmapFile made = RenderBitmapFile(bitmap, target, colour);
    if (made == BitmapFile::kFailed)
        failed = true;
    if (made == BitmapFile::kWritten) {
        writtenBitmapFiles.push_back(target);
        writtenBitmaps.insert(bitmap.Id());
    }
    return made;
}

namespace {

// The processors this process may run on (its affinity; a process started
// under taskset has fewer than the machine), at least 1.
size_t UsableProcessors() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<size_t>(CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

} // namespace

// The numbering pass's bitmap files, made by a few helpers while the
// numbering thread goes on with the records; it joins them at the end.
class KRFBitmapFiles {
public:
    using BitmapFile = KRFXmlV2Job::BitmapFile;
    KRFBitmapFiles(const std::vector<CKRFBitmap*>& bitmaps,
                   std::vector<std::filesystem::path> targets, bool colour)
        : m_bitmaps(bitmaps), m_targets(std::move(targets)), m_colour(colour),
          m_made(bitmaps.size(), BitmapFile::kFailed) {
        // A few helpers: the files go into one folder, whose entries the
        // file system adds one at a time anyway. No more than the processors
        // this process may run on leave beside the numbering thread: on two
        // of them one helper, on one none (the numbering thread makes them
        // all at the end). More would only take turns with the numbering
        // thread and the XML file's writer, and spin on the folder's lock.
        const size_t helpers = std::min<size_t>({3, UsableProcessors() - 1, bitmaps.size() / 16});
        for (size_t t = 0; t < helpers; ++t) {
            try {
                m_threads.emplace_back([this] { Help(); });
            } catch (const std::system_error&) {
                break; // fewer helpers: the numbering thread makes the rest
            }
        }
    }
    ~KRFBitmapFiles() { Finish(false); }
    KRFBitmapFiles(const KRFBitmapFiles&) = delete;
    KRFBitmapFiles& operator=(const KRFBitmapFiles&) = delete;

    // Makes the rest here with the helpers (`rest`), or lets every file no
    // helper has taken yet be (it stays kFailed), and waits for them.
    void Finish(bool rest) {
        if (rest)
            Help();
        else
            m_next.store(m_bitmaps.size(), std::memory_order_relaxed);
        for (std::thread& thread : m_threads)
            if (thread.joinable())
                thread.join();
    }
    // After Finish: what each bitmap became.
    size_t Count() const { return m_bitmaps.size(); }
    CKRFBitmap* Bitmap(size_t i) const { return m_bitmaps[i]; }
    const std::filesystem::path& Target(size_t i) const { return m_targets[i]; }
    BitmapFile Made(size_t i) const { return m_made[i]; }

private:
    void Help() {
        for (size_t i; (i = m_next.fetch_add(1, std::memory_order_relaxed)) < m_bitmaps.size();)
            m_made[i] = RenderBitmapFile(*m_bitmaps[i], m_targets[i], m_colour);
    }

    const std::vector<CKRFBitmap*> m_bitmaps;
    const std::vector<std::filesystem::path> m_targets;
    const bool m_colour;
    std::vector<BitmapFile> m_made;
    std::atomic<size_t> m_next{0};
    std::vector<std::thread> m_threads; // last: they start once the rest is made
};

KRFXmlV2Job::KRFXmlV2Job() {
    BeginListPass();
}
KRFXmlV2Job::~KRFXmlV2Job() = default;

void KRFXmlV2Job::StartBitmapFiles(const std::vector<CKRFBitmap*>& bitmaps, bool colour) {
    FinishBitmapFiles();
    std::vector<std::filesystem::path> targets;
    targets.reserve(bitmaps.size());
    for (CKRFBitmap* bitmap : bitmaps)
        targets.push_back(bitmapFolder / KRFFormatText("bitmap_id%d.bmp", bitmap->Id()));
    bitmapFiles = std::make_unique<KRFBitmapFiles>(bitmaps, std::move(targets), colour);
}

void KRFXmlV2Job::FinishBitmapFiles(bool rest) {
    if (!bitmapFiles)
        return;
    bitmapFiles->Finish(rest);
    for (size_t i = 0; i < bitmapFiles->Count(); ++i) {
        const BitmapFile made = bitmapFiles->Made(i);
        CKRFBitmap* bitmap = bitmapFiles->Bitmap(i);
        if (made == BitmapFile::kWritten) {
            writtenBitmapFiles.push_back(bitmapFiles->Target(i));
            writtenBitmaps.insert(bitmap->Id());
        }
        // The records were numbered as the bitmap would render: a file that
        // went otherwise would make the file wrong.
        if (rest && made != BitmapFile::kFailed &&
            (made == BitmapFile::kWritten) != bitmap->Renders())
            failed = true;
        madeBitmapFiles.emplace(bitmap, made);
    }
    bitmapFiles.reset();
}

bool KRFXmlV2Job::BitmapWritten(CKRFBitmap* bitmap) {
    // While the numbering pass's files are made, a bitmap that renders is
    // taken as written: the job fails if its file can't be.
    if (bitmapFiles)
        return bitmap->Renders();
    return writtenBitmaps.count(bitmap->Id());
}

void CKRFDoc::WriteBitmapV2(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!file || !bitmap || folder.empty() || !job)
        return;
    const uint32_t id = bitmap->Id();
    const std::string fileName = KRFFormatText("%s\\bitmap_id%d.bmp", std::string(folder), id);
    // The file goes into the job's folder beside the XML file; the record
    // names it relative to the XML file, as the folder text says.
    if (job->sink) {
        // The second pass: the first wrote the file, if there is one.
        if (!job->writtenBitmaps.count(id))
            return;
    } else {
        KRFXmlV2Job::BitmapFile written;
        if (const auto made = job->madeBitmapFiles.find(bitmap);
            made != job->madeBitmapFiles.end()) {
            written = made->second;
            job->madeBitmapFiles.erase(made);
            if (written == KRFXmlV2Job::BitmapFile::kFailed)
                job->failed = true;
        } else {
            const std::filesystem::path target =
                job->bitmapFolder / KRFFormatText("bitmap_id%d.bmp", id);
            written = job->WriteBitmapFile(*bitmap, target, TranslateApp().IsColourModel());
        }
        if (written == KRFXmlV2Job::BitmapFile::kNoImage) {
            // A record that can't be rendered has no file; items show nothing.
            Trace(*job, KRFFormatText("bitmap %d can't be rendered; left out", id));
            return;
        }
        if (written != KRFXmlV2Job::BitmapFile::kWritten)
            return;
    }
    KRFText& out = (*job)[KRFXmlV2Job::kBitmaps];
    KRFAppend<"\t\t\t<%s id=\"%d\">">(out, "BITMAP", id);
    KRFPut<"\n">(out);
    KRFAppend<"\t\t\t\t<FileName>%s</FileName>\n">(out, fileName);
    KRFAppend<"\t\t\t</%s>">(out, "BITMAP");
    KRFPut<"\n">(out);
}

int64_t CKRFDoc::WriteStringV2(KRFXmlFile* file, std::string_view text) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!file || !job)
        return -1;
    const uint32_t id = TranslateApp().NextId();
    KRFText& out = (*job)[KRFXmlV2Job::kStrings];
    KRFAppend<"\t\t\t<STRING id=\"%d\">\n\t\t\t\t<ReadOnly>false</ReadOnly>\n\t\t\t\t<Value>">(out,
                                                                                               id);
    // Plain characters as they are, every other byte as \x and two digits.
    static constexpr char kHex[] = "0123456789abcdef";
    char* d = out.Room(4 * text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsPlainChar(byte)) {
            *d++ = c;
        } else {
            *d++ = '\\';
            *d++ = 'x';
            *d++ = kHex[byte >> 4];
            *d++ = kHex[byte & 15];
        }
    }
    out.SetEnd(d);
    KRFPut<"</Value>\n\t\t\t</STRING>\n">(out);
    return id;
}

void CKRFDoc::WriteBitmapV3(KRFXmlFile* file, CKRFBitmap* bitmap, std::string_view folder) {
    WriteBitmapV2(file, bitmap, folder);
}

int64_t CKRFDoc::WriteStringV3(KRFXmlFile* file, std::string_view text) {
    return WriteStringV2(file, text);
}

void CKRFDoc::WriteJumpAliasV3(KRFXmlFile* file, CKRFPanel* page) {
    WriteJumpAliasV2(file, page);
}

void CKRFDoc::WriteJumpAliasV2(KRFXmlFile* file, CKRFPanel* page) {
    KRFXmlV2Job* job = m_xmlJob.get();
    CKRFModule* module = ModuleOfPage(page);
    if (!file || !page || !job || !module)
        return;
    KRFText& out = (*job)[KRFXmlV2Job::kActions];
    KRFAppend<"\t\t\t<%s>">(out, "JUMPALIAS");
    KRFAppend<"\t\t\t\t<ModuleRef id=\"%d\"/>\n">(out, module->Id());
    KRFAppend<"\t\t\t\t<PageRef id=\"%d\"/>\n">(out, page->Id());
    KRFAppend<"\t\t\t</%s>">(out, "JUMPALIAS");
}

CKRFModule* CKRFDoc::ModuleOfPage(const CKRFPanel* page) const {
    if (!m_xmlJob || !page)
        return nullptr;
    const auto it = m_xmlJob->pageModules.find(page);
    return it == m_xmlJob->pageModules.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------
// Actions and action lists

uint32_t CKRFDoc::WriteActionListV2(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific) {
    return WriteActionListOf(file, list, forceSpecific, false);
}

uint32_t CKRFDoc::WriteActionListV3(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific,
                                    bool timerList) {
    return WriteActionListOf(file, list, forceSpecific, timerList && m_xmlJob && m_xmlJob->V3());
}

uint32_t CKRFDoc::WriteActionListOf(KRFXmlFile* file, CKRFActionList* list, bool forceSpecific,
                                    bool timerList) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!file || !list || !job)
        return 0;
    uint32_t listId = list->Id();
    if (!timerList) {
        // A list shared by several owners is one record: the reader adds the
        // actions of every record it meets to the list of that id, so a
        // second record under the same id would run each action twice. (A
        // timer's list is its own, made for it and deleted after.)
        if (const std::optional<uint32_t> written = job->WrittenList(list, forceSpecific))
            return *written;
        if (job->usedListIds.count(listId)) // the same list, read with another identity
            listId = TranslateApp().NextId();
        job->AddWrittenList(list, forceSpecific, listId);
    }
    job->usedListIds.insert(listId);

    KRFText& lists = (*job)[timerList ? KRFXmlV2Job::kTimerLists : KRFXmlV2Job::kActionLists];
    KRFAppend<"\t\t\t<ACTIONLIST id=\"%d\">">(lists, listId);
    for (int i = 0; i < list->Count(); ++i)
        WriteActionV2(file, list->At(i), forceSpecific, lists);
    const KRFJumpTarget target = list->JumpTarget();
    if (IsPageTarget(target) && ModuleOfPage(target.page)) {
        const uint32_t id = TranslateApp().NextId();
        KRFText& actions = (*job)[KRFXmlV2Job::kActions];
        KRFAppend<"\t\t\t<ACTION id=\"%d\">">(actions, id);
        WriteJumpAliasV2(file, target.page);
        KRFPut<"\t\t\t</ACTION>">(actions);
        KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, id);
    }
    KRFPut<"\t\t\t</ACTIONLIST>">(lists);
    return listId;
}

void CKRFDoc::WriteActionV2(KRFXmlFile* file, CKRFAction* action, bool forceSpecific,
                            KRFText& lists) {
    KRFXmlV2Job& job = *m_xmlJob;
    auto& app = TranslateApp();
    if (!action)
        return;
    uint32_t id = action->Id();
    if (!job.writtenActions.insert(id))
        id = app.NextId();

    KRFText& actions = job[KRFXmlV2Job::kActions];
    const bool v3 = job.V3();
    const auto open = [&](uint32_t elementId) {
        KRFAppend<"\t\t\t<ACTION id=\"%d\">\n">(actions, elementId);
    };
    const auto close = [&](uint32_t elementId) {
        KRFPut<"\t\t\t</ACTION>\n">(actions);
        KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, elementId);
    };

    switch (action->Type()) {
    case ACTION_DELAY: {
        uint32_t value = static_cast<const CKRFActionDelay*>(action)->Delay();
        if (value > kMaxDelay) {
            Trace(job, KRFFormatText("a delay of %u ms is cut to one hour", value));
            value = kMaxDelay;
        }
        const uint32_t whole = value / kDelayPiece, rest = value % kDelayPiece;
        const auto piece = [&](uint32_t elementId, uint32_t delay) {
            KRFAppend<"\t\t\t<ACTION id=\"%d\">\n\t\t\t\t<Delay>%d</Delay>\n\t\t\t</ACTION>\n">(
                actions, elementId, delay);
            KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, elementId);
        };
        for (uint32_t n = 0; n < whole; ++n) {
            piece(id, kDelayPiece);
            id = app.NextId();
        }
        if (rest != 0)
            piece(id, rest);
        break;
    }
    case ACTION_BEEP: {
        const auto* beep = static_cast<const CKRFActionBeep*>(action);
        // The record and its end in one piece: actions are the bulk of a file.
        KRFAppend<
            "\t\t\t<ACTION id=\"%d\">\n\t\t\t\t<Beep>\t\t\t\t\t<DurationFrequencyVolume>%d %d "
            "%d</DurationFrequencyVolume>\n\t\t\t\t</Beep>\n\t\t\t</ACTION>\n">(
            actions, id, beep->Duration() == 0 ? 100u : beep->Duration(), beep->Frequency(),
            beep->Volume());
        KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, id);
        break;
    }
    case ACTION_IRCODE: {
        const auto* code = static_cast<const CKRFActionIRCode*>(action);
        static constexpr krf_detail::Literal kDuration =
            "\t\t\t\t\t<Duration>\n\t\t\t\t\t\t<WhilePressed/>\t\t\t\t\t</Duration>\n";
        auto [cached, fresh] = job.sifCache.try_emplace(code);
        KRFXmlV2Job::SifForm& sif = cached->second;
        if (fresh) {
            uint16_t n = 0;
            sif.basic = code->ToSIF(sif.bytes, n);
            sif.bytes.resize(sif.basic ? n : 0);
        }
        const bool basic = sif.basic;
        // What goes to other sections first (the name's STRING, the
        // MODULEEXTDATA), then the action itself, written in place.
        int64_t nameId = -1;
        bool database = false;
        if (basic) {
            if (!code->Text(1).empty())
                nameId = WriteStringV2(file, code->Text(1));
        } else if (!forceSpecific && code->CodeSetId() == job.identity.codeSet &&
                   code->DeviceId() == job.identity.device &&
                   code->BrandId() == job.identity.brand) {
            database = true;
        } else {
            if (code->CodeSetId() == 0 && code->DeviceId() == 0 && code->BrandId() == 0)
                Trace(job,
                      KRFFormatText("IR code %d has no SIF form and no database identity", id));
            KRFAppend<"\t\t\t<MODULEEXTDATA id=\"%d\">\n"
                      "\t\t\t\t<UDP_TRXDeviceID>%X</UDP_TRXDeviceID>\n"
                      "\t\t\t\t<UDP_TRXCodeSetID>%X</UDP_TRXCodeSetID>\n"
                      "\t\t\t\t<UDP_TRXBrandID>%X</UDP_TRXBrandID>\n\t\t\t</MODULEEXTDATA>">(
                job[KRFXmlV2Job::kModuleExtDatas], id, unsigned{code->DeviceId()},
                unsigned{code->CodeSetId()}, unsigned{code->BrandId()});
        }
        if (basic) {
            // A few pieces, each as large as it can be: actions are the bulk
            // of a file.
            if (!v3 && nameId >= 0)
                KRFAppend<"\t\t\t<ACTION id=\"%d\">\n\t\t\t\t<IRCODE>\t\t\t\t<BASICIRCODE>"
                          "\t\t\t\t\t<Name id=\"%d\"/>\n"
                          "\t\t\t\t\t<Duration>\n\t\t\t\t\t\t<WhilePressed/>\t\t\t\t\t</Duration>\n"
                          "\t\t\t\t\t<Code>">(actions, id, nameId);
            else
                KRFAppend<"\t\t\t<ACTION id=\"%d\">\n\t\t\t\t<IRCODE>\t\t\t\t<BASICIRCODE>"
                          "\t\t\t\t\t<Duration>\n\t\t\t\t\t\t<WhilePressed/>\t\t\t\t\t</Duration>\n"
                          "\t\t\t\t\t<Code>">(actions, id);
            if (sif.codeText.empty()) {
                // The count, then each byte in hexadecimal without a leading zero.
                static constexpr char kHex[] = "0123456789abcdef";
                KRFAppend(sif.codeText, "%d", sif.bytes.size());
                for (const uint8_t byte : sif.bytes) {
                    sif.codeText += ' ';
                    if (byte >= 16)
                        sif.codeText += kHex[byte >> 4];
                    sif.codeText += kHex[byte & 15];
                }
            }
            char* d = actions.Room(sif.codeText.size()); // no line feed in it
            std::memcpy(d, sif.codeText.data(), sif.codeText.size());
            actions.SetEnd(d + sif.codeText.size());
            if (v3 && nameId >= 0) // V_3_0 names the code after it
                KRFAppend<"</Code>\n\t\t\t\t\t<Name id=\"%d\"/>\n\t\t\t\t</BASICIRCODE>"
                          "\t\t\t\t</IRCODE>\t\t\t</ACTION>\n">(actions, nameId);
            else
                KRFPut<"</Code>\n\t\t\t\t</BASICIRCODE>\t\t\t\t</IRCODE>\t\t\t</ACTION>\n">(
                    actions);
            KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, id);
            break;
        }
        KRFAppend<"\t\t\t<ACTION id=\"%d\">\n\t\t\t\t<IRCODE>">(actions, id);
        if (database) {
            KRFPut<"\t\t\t\t<DBCODE>">(actions);
            KRFPut<kDuration>(actions);
            KRFPut<"\t\t\t\t</DBCODE>">(actions);
        } else {
            KRFAppend<"\t\t\t\t<SPECIFICDBCODE>\t\t\t\t\t<UDP_FunctionID>%X</UDP_FunctionID>\n"
                      "\t\t\t\t<ModuleExtData id=\"%d\"/>\n">(actions, unsigned{code->FunctionId()},
                                                              id);
            KRFPut<kDuration>(actions);
            KRFPut<"\t\t\t\t</SPECIFICDBCODE>">(actions);
        }
        KRFPut<"\t\t\t\t</IRCODE>">(actions);
        close(id);
        break;
    }
    case ACTION_KEYALIAS: {
        const auto* alias = static_cast<const CKRFActionAlias*>(action);
        // A module the document doesn't write has no key to name.
        const auto target = job.writtenModules.find(alias->TargetModule());
        if (!alias->TargetModule() || target == job.writtenModules.end())
            break;
        const int keyId = KeyIdOf(alias->KeyNumber());
        open(id);
        if (keyId != 0) {
            KRFPut<"\t\t\t\t<KEYALIAS>">(actions);
            KRFAppend<"\t\t\t\t\t<ModuleRef id=\"%d\"/>">(actions, target->second->Id());
            if (v3)
                KRFAppend<"\t\t\t\t\t<KeyId>%d</KeyId>">(actions, keyId);
            else
                KRFAppend<"\t\t\t\t\t<KeyRef id=\"%d\"/>">(actions, keyId);
            KRFPut<"\t\t\t\t</KEYALIAS>">(actions);
        }
        close(id);
        break;
    }
    case ACTION_BUTTONALIAS: {
        const auto* alias = static_cast<const CKRFActionAlias*>(action);
        CKRFButton* button = alias->TargetButton();
        CKRFModule* module = button ? ModuleOfPage(alias->TargetPage()) : nullptr;
        if (button && !module) {
            // The page that placed it last isn't written (a page the home-page
            // rule leaves out); another written page may hold it.
            for (int chain = 0; chain < kChains && !module; ++chain)
                for (const auto& m : m_modules.Chain(chain))
                    for (const CKRFPanel* page : m->Pages())
                        if (!module && page->Contains(button))
                            module = ModuleOfPage(page);
        }
        if (!module)
            break; // a button on no page of the document
        open(id);
        KRFPut<"\t\t\t\t<BUTTONALIAS>">(actions);
        KRFAppend<"\t\t\t\t<ModuleRef id=\"%d\"/>\n">(actions, module->Id());
        KRFAppend<"\t\t\t\t<ButtonRef id=\"%d\"/>\n">(actions, button->Id());
        KRFPut<"\t\t\t\t</BUTTONALIAS>">(actions);
        close(id);
        break;
    }
    case ACTION_JUMP: {
        const KRFJumpTarget target = static_cast<const CKRFActionJump*>(action)->Target();
        if (!IsPageTarget(target) || !ModuleOfPage(target.page))
            break;
        KRFAppend<"\t\t\t<ACTION id=\"%d\">">(actions, id);
        WriteJumpAliasV2(file, target.page);
        KRFPut<"\t\t\t</ACTION>">(actions);
        KRFAppend<"\t\t\t\t<Action id=\"%d\"/>\n">(lists, id);
        break;
    }
    case ACTION_TIMER: {
        if (!v3)
            break; // only V_3_0 has user timers
        if (job.inTimer) {
            Trace(job, "a timer inside a timer is left out");
            break;
        }
        // The first timer is written under its own id, every later one under
        // the id its predecessor named as Next. The list gets no reference.
        UserTimerState(2) += 1;
        int64_t timerId = UserTimerState(1);
        if (UserTimerState(0) == -1) {
            UserTimerState(0) = static_cast<int32_t>(id);
            timerId = id;
        }
        WriteUserTimerV3(file, static_cast<CKRFActionTimer*>(action), timerId);
        break;
    }
    default: // device aliases have no form in these dialects
        break;
    }
}

void CKRFDoc::WriteUserTimerV3(KRFXmlFile* file, CKRFActionTimer* timer, int64_t id) {
    KRFXmlV2Job* job = m_xmlJob.get();
    if (!timer || !job)
        return;
    KRFText& out = (*job)[KRFXmlV2Job::kUserTimers];
    if (id != UserTimerState(0)) {
        KRFAppend<"\t\t\t\t<Next id=\"%d\"/>\n">(out, id);
        KRFAppend<"\t\t\t</%s>">(out, "USERTIMER");
    }
    KRFAppend<"\t\t\t<%s id=\"%d\">">(out, "USERTIMER", id);
    const auto time = [](uint16_t stored) {
        const int minutes = static_cast<int16_t>(stored); // minutes after midnight, signed
        return KRFFormatText("%d:%d:00", minutes / 60, minutes % 60);
    };
    KRFAppend<"\t\t\t\t<StartTime>%s</StartTime>">(out, time(timer->Start().minutes));
    KRFAppend<"\t\t\t\t<StopTime>%s</StopTime>">(out, time(timer->Stop().minutes));
    // One date for the job: both passes must write the same text.
    if (!job->today)
        job->today = Now();
    const std::tm today = *job->today;
    const std::string date =
        KRFFormatText("000;%d/%d/%d", today.tm_year + 1900, today.tm_mon + 1, today.tm_mday);
    KRFAppend<"\t\t\t\t<StartDate>%s</StartDate>">(out, date);
    KRFAppend<"\t\t\t\t<RepeatEndDate>%s</RepeatEndDate>">(out, date);
    KRFPut<"\t\t\t\t<RepeatEndDateUsed>false</RepeatEndDateUsed>">(out);
    const uint8_t days = timer->Start().days;
    out.Append(days == 0      ? "\t\t\t\t<RepeatRate>NONE</RepeatRate>"
               : days == 0xFF ? "\t\t\t\t<RepeatRate>DAILY</RepeatRate>"
                              : "\t\t\t\t<RepeatRate>WEEKLY</RepeatRate>");
    KRFAppend<"\t\t\t\t<RepeatDays>%s</RepeatDays>">(out, RepeatDaysText(days));
    const int64_t label = WriteStringV3(file, KRFFormatText("Timer %d", UserTimerState(2)));
    if (label >= 0)
        KRFAppend<"\t\t\t\t<Label id=\"%d\"/>">(out, label);

    job->inTimer = true;
    const auto entryList = [&](const CKRFActionTimer::Entry& entry, KRFFormat piece) {
        if (!entry.action)
            return;
        // The timer's own list, holding a copy of the entry's action.
        auto* list = new CKRFActionList();
        list->AddUse();
        list->Add(entry.action->Clone());
        const uint32_t listId = WriteActionListV3(file, list, false, true);
        list->Release();
        if (listId != 0)
            KRFAppend(out, piece, listId);
    };
    entryList(timer->Start(), "\t\t\t\t<StartActionList id=\"%d\"/>");
    entryList(timer->Stop(), "\t\t\t\t<StopActionList id=\"%d\"/>");
    job->inTimer = false;
    KRFPut<"\t\t\t\t<Active>false</Active>">(out);
    UserTimerState(1) = static_cast<int32_t>(TranslateApp().NextId());
}
