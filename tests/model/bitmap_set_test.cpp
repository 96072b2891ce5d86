/*
 * Tests the bitmap store: loading BMP, JPEG, PNG and resource pictures, sharing one slot among
 * identical ones, and saving them again. AddBitmap returns an index; a picture already held only
 * has its reference count raised, and a released slot stays empty so that other indexes do not
 * shift. Load values set from outside carry a JPEG flag and a one-shot size hint into the next
 * load, and the trace log records what happened. The bytes of a JPEG file are kept beside the
 * decoded picture until another image replaces it, so saving as JPEG can write them back
 * unchanged.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "editor/model/bitmap_set.h"
#include "editor/model/image_services.h"
#include "editor/model/trace_log.h"
#include "support/case_names.h"
#include "support/image_fixtures.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;
using izav::test::MakeBmp;
using izav::test::WriteBytes;

namespace {

// The cast comes before the multiplication, so the count is computed in size_t and not in int. The
// colour is 0xRRGGBB for BMP and JPEG fixtures and has alpha in the top byte for PNG.
std::vector<std::uint32_t> Solid(int w, int h, std::uint32_t c) {
    return std::vector<std::uint32_t>(std::size_t(w) * h, c);
}

// Serves resource bytes from a map, so a test decides which ids exist; an unknown id gives
// nullopt, which the store must turn into index -1.
class FakeResources : public IBitmapResources {
public:
    std::map<int, std::vector<std::uint8_t>> items;
    std::optional<std::vector<std::uint8_t>> GetBitmapResource(int id) const override {
        const auto it = items.find(id);
        if (it == items.end())
            return std::nullopt;
        return it->second;
    }
};

// A store over a folder of small fixture images, with fresh bitmap-load
// values and a trace log at the bitmap level.
class BitmapStore : public ::testing::Test {
protected:
    izav::test::TempHome home;
    fs::path dir = izav::test::MakeTempDir("bitmaps");
    CBitmapLoadValues values;
    // The values that were installed before the test. They are put back in TearDown, because the
    // installed pointer refers to a member of this fixture and would dangle afterwards.
    IBitmapLoadValues* oldValues = nullptr;
    CBitmapSet set;

    void SetUp() override {
        oldValues = SetBitmapLoadValues(&values);
        GetTraceLog().Open(dir / "trace.log", TRACE_BITMAPS);
        // 2 x 2, 24 bits.
        Write("a.bmp", MakeBmp(2, 2, 24, {0x102030, 0x405060, 0x708090, 0xA0B0C0}));
        // Holds the same pixels as a.bmp under another name, to show that the store compares
        // pictures and not paths.
        Write("a_copy.bmp", MakeBmp(2, 2, 24, {0x102030, 0x405060, 0x708090, 0xA0B0C0}));
        Write("b.bmp", MakeBmp(2, 2, 24, Solid(2, 2, 0x00FF00)));
        Write("c.bmp", MakeBmp(2, 2, 24, Solid(2, 2, 0x0000FF)));
        // Has the colour of c.bmp but other dimensions.
        Write("d.bmp", MakeBmp(3, 1, 24, Solid(3, 1, 0x0000FF)));
        // 4 bits, width 3 (row of 4 bytes).
        Write("four.bmp", MakeBmp(3, 2, 4, {0, 1, 15, 2, 3, 4}, izav::test::TestPalette(16)));
        // The first pixel is half-transparent red, the second opaque green. X.PNG repeats the
        // picture with an upper-case extension, and alpha2.png differs from it by a single step of
        // alpha, 0x81 instead of 0x80.
        Write("alpha.png", izav::test::MakePng(2, 1, {0x80FF0000, 0xFF00FF00}, true));
        Write("X.PNG", izav::test::MakePng(2, 1, {0x80FF0000, 0xFF00FF00}, true));
        Write("alpha2.png", izav::test::MakePng(2, 1, {0x81FF0000, 0xFF00FF00}, true));
        Write("photo.jpeg", izav::test::MakeJpeg(4, 4, Solid(4, 4, 0x336699)));
        Write("photo.JPG", izav::test::MakeJpeg(4, 4, Solid(4, 4, 0x336699)));
    }
    // The log is closed before the folder that contains it is removed, since an open file cannot
    // be deleted on some platforms.
    void TearDown() override {
        GetTraceLog().Close();
        SetBitmapLoadValues(oldValues);
        fs::remove_all(dir);
    }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        WriteBytes(dir / name, bytes);
    }
    fs::path P(const std::string& name) const { return dir / name; }
    // Reads the log while it is still open for writing, so it sees only text that the log has
    // already flushed.
    std::string Trace() const {
        std::ifstream in(dir / "trace.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::uint64_t Length(const std::string& name) const { return fs::file_size(P(name)); }
};

// ---- one table over the fixture formats -----------------------------------

struct FormatCase {
    const char* file;
    // 0 for a DIB and 1 for a PNG. A JPEG is decoded to a DIB and so reports kind 0 and extension
    // "bmp".
    int kind;
    const char* extension;
    int width, height;
};
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.file;
}

class StoredFormats : public BitmapStore, public ::testing::WithParamInterface<FormatCase> {};

// The second load of the same file must find the stored picture, raise its count to 2 and return
// the same index. Depending on the kind, either GetImage or GetDib is set, but not both, and only
// a DIB wants a device bitmap without being asked.
TEST_P(StoredFormats, SameFileTwiceIsOneSlotCountedTwice) {
    const FormatCase c = GetParam();
    const int first = set.AddBitmap(P(c.file));
    ASSERT_EQ(first, 0);
    EXPECT_EQ(set.AddBitmap(P(c.file)), 0);
    EXPECT_EQ(set.GetNrOfBitmaps(), 1);
    const CCeBitmap* b = set.GetBitmap(0);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetRef(), 2);
    EXPECT_EQ(b->GetKind(), c.kind);
    EXPECT_EQ(b->GetExtension(), c.extension);
    // BitmapDimension lists the height first, so a 3 x 2 picture compares equal to {2, 3}.
    EXPECT_EQ(set.GetDimension(0), (BitmapDimension{c.height, c.width}));
    EXPECT_EQ(b->GetImage() != nullptr, c.kind == BITMAP_KIND_PNG);
    EXPECT_EQ(b->GetDib() != nullptr, c.kind == BITMAP_KIND_DIB);
    EXPECT_EQ(b->WantsDeviceBitmap(), c.kind == BITMAP_KIND_DIB);
    EXPECT_EQ(b->GetBitmap(), nullptr); // made by the views, on demand
}

INSTANTIATE_TEST_SUITE_P(Fixtures, StoredFormats,
                         ::testing::Values(FormatCase{"a.bmp", 0, "bmp", 2, 2},
                                           FormatCase{"four.bmp", 0, "bmp", 3, 2},
                                           FormatCase{"alpha.png", 1, "png", 2, 1},
                                           FormatCase{"X.PNG", 1, "png", 2, 1},
                                           FormatCase{"photo.jpeg", 0, "bmp", 4, 4},
                                           FormatCase{"photo.JPG", 0, "bmp", 4, 4}),
                         izav::test::CaseName);

// ---- references and indexes -----------------------------------------------

TEST_F(BitmapStore, ReleaseOrderAndTheThirdReleaseFails) {
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    ASSERT_EQ(set.AddBitmap(P("a_copy.bmp")), 0); // another file, the same picture
    EXPECT_TRUE(set.RemoveBitmap(0));
    ASSERT_NE(set.GetBitmap(0), nullptr);
    EXPECT_EQ(set.GetBitmap(0)->GetRef(), 1);
    EXPECT_TRUE(set.RemoveBitmap(0));
    EXPECT_EQ(set.GetBitmap(0), nullptr);
    EXPECT_EQ(set.GetNrOfBitmaps(), 1);
    EXPECT_FALSE(set.RemoveBitmap(0));
    EXPECT_FALSE(set.RemoveBitmap(-1));
    EXPECT_FALSE(set.RemoveBitmap(1));
}

// Callers keep indexes, so a removal must neither move later bitmaps nor give the number to
// another picture. Even the picture that used to be in slot 1 gets the new index 4. Asking for the
// dimension of an empty slot or of an index past the end gives the default value.
TEST_F(BitmapStore, EmptiedSlotIsNeverReused) {
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    ASSERT_EQ(set.AddBitmap(P("b.bmp")), 1);
    ASSERT_EQ(set.AddBitmap(P("c.bmp")), 2);
    const CCeBitmap* third = set.GetBitmap(2);
    ASSERT_TRUE(set.RemoveBitmap(1));
    EXPECT_EQ(set.AddBitmap(P("d.bmp")), 3);
    EXPECT_EQ(set.GetBitmap(2), third);
    // The released picture comes back in a new slot.
    EXPECT_EQ(set.AddBitmap(P("b.bmp")), 4);
    EXPECT_EQ(set.GetDimension(1), BitmapDimension{});
    EXPECT_EQ(set.GetDimension(99), BitmapDimension{});
    EXPECT_EQ(set.GetBitmap(-1), nullptr);
}

TEST_F(BitmapStore, ARecordedReferenceTakenBackCanStillBeReleased) {
    // The import reader answers a use back with DecreaseRef; count 0 then
    // still deletes on release.
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    set.GetBitmap(0)->DecreaseRef();
    // The count is already 0 here, so a release that subtracts first and then tests for exactly 0
    // would miss the deletion.
    EXPECT_TRUE(set.RemoveBitmap(0));
    EXPECT_EQ(set.GetBitmap(0), nullptr);
}

TEST_F(BitmapStore, SetBitmapsToNullHandsTheBitmapsOver) {
    set.AddBitmap(P("a.bmp"));
    set.AddBitmap(P("b.bmp"));
    set.RemoveBitmap(0);
    auto taken = set.SetBitmapsToNULL();
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[0], nullptr);
    EXPECT_NE(taken[1], nullptr);
    EXPECT_EQ(set.GetNrOfBitmaps(), 0);
    EXPECT_EQ(set.AddBitmap(P("b.bmp")), 0); // no longer known to the store
}

// Unlike RemoveBitmap, this drops the slots themselves, so the next load starts again at index 0.
TEST_F(BitmapStore, RemoveAllEmptiesTheStore) {
    set.AddBitmap(P("a.bmp"));
    set.AddBitmap(P("alpha.png"));
    set.RemoveAllBitmaps();
    EXPECT_EQ(set.GetNrOfBitmaps(), 0);
    EXPECT_EQ(set.AddBitmap(P("alpha.png")), 0);
}

// ---- identity -------------------------------------------------------------

TEST_F(BitmapStore, PngsDifferingInOneAlphaValueGetTwoSlots) {
    EXPECT_EQ(set.AddBitmap(P("alpha.png")), 0);
    EXPECT_EQ(set.AddBitmap(P("alpha2.png")), 1);
    EXPECT_EQ(set.AddBitmap(P("X.PNG")), 0);
}

// The variants change two bottom rows by one step of blue, one bottom-right pixel, and one
// top-left pixel. A comparison that covered only part of the pixel data would merge some of them
// with base.bmp.
TEST_F(BitmapStore, ImagesDifferingOnlyInTheirLastRowsAreNotMerged) {
    // 120 x 60: the last quarter of the pixel bytes is rows 45 to 59, and
    // also the right quarter of every row.
    auto px = Solid(120, 60, 0x445566);
    Write("base.bmp", MakeBmp(120, 60, 24, px));
    auto lastRows = px;
    // Fixture pixels are listed from the top row down, so these 240 entries are rows 58 and 59,
    // which a bottom-up file stores first.
    for (int i = 120 * 58; i < 120 * 60; ++i)
        lastRows[std::size_t(i)] = 0x445567;
    Write("last_rows.bmp", MakeBmp(120, 60, 24, lastRows));
    auto lastPixel = px;
    lastPixel.back() = 0x000000;
    Write("last_pixel.bmp", MakeBmp(120, 60, 24, lastPixel));
    auto firstRowPixel = px;
    firstRowPixel[0] = 0; // the last bytes of a bottom-up file
    Write("top_left.bmp", MakeBmp(120, 60, 24, firstRowPixel));
    EXPECT_EQ(set.AddBitmap(P("base.bmp")), 0);
    EXPECT_EQ(set.AddBitmap(P("last_rows.bmp")), 1);
    EXPECT_EQ(set.AddBitmap(P("last_pixel.bmp")), 2);
    EXPECT_EQ(set.AddBitmap(P("top_left.bmp")), 3);
}

// Palette entries are written blue, green, red, so {0x30, 0x20, 0x10} is the colour 0x102030 of
// the 24-bit file. The comparison uses the visible colours, and the 8-bit original stays in the
// slot.
TEST_F(BitmapStore, PicturesThatLookTheSameAreOneWhateverTheirDepth) {
    const std::vector<izav::PaletteEntry> pal = {{0x30, 0x20, 0x10, 0}, {0x60, 0x50, 0x40, 0}};
    Write("eight.bmp", MakeBmp(2, 1, 8, {0, 1}, pal));
    Write("true.bmp", MakeBmp(2, 1, 24, {0x102030, 0x405060}));
    EXPECT_EQ(set.AddBitmap(P("eight.bmp")), 0);
    EXPECT_EQ(set.AddBitmap(P("true.bmp")), 0);
    EXPECT_EQ(set.GetBitmap(0)->GetDib()->GetBitCount(), 8); // the first one is kept
}

// Both files are 2 x 2 pixels of solid green. The kind takes part in the comparison, because a PNG
// and a DIB are held in different forms.
TEST_F(BitmapStore, APngAndADibOfOnePictureStaySeparate) {
    Write("opaque.png", izav::test::MakePng(2, 2, Solid(2, 2, 0xFF00FF00), false));
    EXPECT_EQ(set.AddBitmap(P("b.bmp")), 0);
    EXPECT_EQ(set.AddBitmap(P("opaque.png")), 1);
}

TEST_F(BitmapStore, FourBitBmpIsStoredAs24BitWithoutATemporaryFile) {
    // The number of folder entries is compared before and after the load, so an intermediate file
    // left beside the source would be noticed.
    const auto before = std::distance(fs::directory_iterator(dir), fs::directory_iterator());
    ASSERT_EQ(set.AddBitmap(P("four.bmp")), 0);
    const izav::Image* dib = set.GetBitmap(0)->GetDib();
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib->GetBitCount(), 24);
    const auto pal = izav::test::TestPalette(16);
    // Packs a palette entry as 0xRRGGBB, the form GetPixelRgb returns.
    const auto rgb = [](const izav::PaletteEntry& e) {
        return std::uint32_t(e.red) << 16 | std::uint32_t(e.green) << 8 | e.blue;
    };
    EXPECT_EQ(dib->GetPixelRgb(2, 0), rgb(pal[15]));
    EXPECT_EQ(dib->GetPixelRgb(0, 1), rgb(pal[2]));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), before);
    EXPECT_FALSE(fs::exists(home.Home() / "Temp.bmp"));
}

// ---- the JPEG flag and the size hint --------------------------------------

// One load: the values a bitmap page sets before it, then what the stored
// bitmap must carry. A size of -1 stands for the file's own length.
struct HintStep {
    const char* file;
    // The JPEG flag put into the load values before the load.
    int lastFlagBefore; // -1: leave
    std::int64_t hint;  // -1: none
    // The index AddBitmap must return, followed by the flag and size the stored bitmap must then
    // have.
    int index;
    int jpegFlag;
    std::int64_t size;
};
// The steps run in order on one store and one set of load values, so a later step shows whether
// anything leaked from an earlier one.
struct HintCase {
    const char* name;
    std::vector<HintStep> steps;
};
void PrintTo(const HintCase& c, std::ostream* os) {
    *os << c.name;
}

class JpegFlagAndHint : public BitmapStore, public ::testing::WithParamInterface<HintCase> {};

// With a size hint pending, a DIB takes its flag and size from the load values: a.bmp with flag 1
// and hint 4321 is stored as a JPEG of 4321 bytes. Without a hint the file itself decides, so
// b.bmp after it gets flag 0 and its own length.
TEST_P(JpegFlagAndHint, Sequence) {
    for (const HintStep& s : GetParam().steps) {
        SCOPED_TRACE(s.file);
        if (s.lastFlagBefore >= 0)
            values.SetLastJpegFlag(s.lastFlagBefore);
        if (s.hint >= 0)
            values.SetSizeHint(std::uint64_t(s.hint));
        ASSERT_EQ(set.AddBitmap(P(s.file)), s.index);
        // The hint is good for one load and has to be gone afterwards, even for a PNG, which does
        // not use it, or for a picture already stored. Otherwise the next file would get a size
        // that is not its own.
        EXPECT_FALSE(values.IsSizeHintPending());
        const CCeBitmap* b = set.GetBitmap(s.index);
        EXPECT_EQ(b->IsJpeg(), s.jpegFlag);
        // In the case of the identical picture, -1 means the length of a_copy.bmp, which equals
        // that of a.bmp because both were written from the same pixels.
        EXPECT_EQ(b->GetFileSize(), s.size < 0 ? Length(s.file) : std::uint64_t(s.size));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Loads, JpegFlagAndHint,
    ::testing::Values(HintCase{"JpegFileSetsTheFlag", {{"photo.jpeg", -1, -1, 0, 1, -1}}},
                      HintCase{"PageJpegImportThenAFileBmp",
                               {{"a.bmp", 1, 4321, 0, 1, 4321}, {"b.bmp", -1, -1, 1, 0, -1}}},
                      HintCase{"PageBmpImport", {{"a.bmp", 0, 777, 0, 0, 777}}},
                      HintCase{"PageJpegImportWithoutConversion",
                               {{"photo.jpeg", 1, 2222, 0, 1, 2222}, {"a.bmp", -1, -1, 1, 0, -1}}},
                      HintCase{"JpegFileThenBmpFile",
                               {{"photo.jpeg", -1, -1, 0, 1, -1}, {"a.bmp", -1, -1, 1, 0, -1}}},
                      HintCase{"PngTakesNeitherFlagNorSize", {{"alpha.png", 1, 55, 0, 0, 0}}},
                      HintCase{"IdenticalBitmapKeepsItsOwnFlagAndSize",
                               {{"a.bmp", -1, -1, 0, 0, -1}, {"a_copy.bmp", 1, 999, 0, 0, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A failed load must also use up the hint, or the next successful load would take the size 5. The
// last JPEG flag is not touched, and no slot is added.
TEST_F(BitmapStore, FailedLoadClearsTheHintAndChangesNothing) {
    values.SetLastJpegFlag(1);
    values.SetSizeHint(5);
    EXPECT_EQ(set.AddBitmap(P("missing.bmp")), -1);
    EXPECT_FALSE(values.IsSizeHintPending());
    EXPECT_EQ(values.GetLastJpegFlag(), 1);
    EXPECT_EQ(set.GetNrOfBitmaps(), 0);
}

// Saving changes the bitmap's own flag and size and the shared last JPEG flag together, following
// the format of the file just written: 0 after the BMP, 1 after the JPEG.
TEST_F(BitmapStore, SavingAsBmpClearsTheFlagAndRecordsTheSize) {
    ASSERT_EQ(set.AddBitmap(P("photo.jpeg")), 0);
    CCeBitmap* b = set.GetBitmap(0);
    ASSERT_TRUE(b->SaveBitmapToFile(P("out.bmp")));
    EXPECT_EQ(b->IsJpeg(), 0);
    EXPECT_EQ(b->GetFileSize(), Length("out.bmp"));
    EXPECT_EQ(values.GetLastJpegFlag(), 0);
    ASSERT_TRUE(b->SaveBitmapToFile(P("out.jpg")));
    EXPECT_EQ(b->IsJpeg(), 1);
    EXPECT_EQ(b->GetFileSize(), Length("out.jpg"));
    EXPECT_EQ(values.GetLastJpegFlag(), 1);
}

// The flag and size describe a file, and a bitmap copied from another store starts with both at 0.
// The picture itself is copied and compared as usual, so the second copy only raises the count.
TEST_F(BitmapStore, ACopyHasFlagAndSizeZero) {
    ASSERT_EQ(set.AddBitmap(P("photo.jpeg")), 0);
    CBitmapSet other;
    ASSERT_EQ(other.AddBitmap(set.GetBitmap(0)), 0);
    EXPECT_EQ(other.GetBitmap(0)->IsJpeg(), 0);
    EXPECT_EQ(other.GetBitmap(0)->GetFileSize(), 0u);
    EXPECT_EQ(other.GetBitmap(0)->GetKind(), BITMAP_KIND_DIB);
    // A second copy of the same picture is shared.
    EXPECT_EQ(other.AddBitmap(set.GetBitmap(0)), 0);
    EXPECT_EQ(other.GetBitmap(0)->GetRef(), 2);
}

// The request for a device bitmap, the true argument of the first load, is not passed on to the
// copy. A bitmap without a picture and a null pointer are both refused without adding a slot.
TEST_F(BitmapStore, CopyOfAPngIsAPngWithoutDeviceBitmap) {
    ASSERT_EQ(set.AddBitmap(P("alpha.png"), true), 0);
    EXPECT_TRUE(set.GetBitmap(0)->WantsDeviceBitmap());
    CBitmapSet other;
    ASSERT_EQ(other.AddBitmap(set.GetBitmap(0)), 0);
    EXPECT_EQ(other.GetBitmap(0)->GetKind(), BITMAP_KIND_PNG);
    EXPECT_FALSE(other.GetBitmap(0)->WantsDeviceBitmap());
    CCeBitmap empty;
    EXPECT_EQ(other.AddBitmap(&empty), -1);
    // The cast selects the overload that takes a bitmap pointer.
    EXPECT_EQ(other.AddBitmap(static_cast<const CCeBitmap*>(nullptr)), -1);
    EXPECT_EQ(other.GetNrOfBitmaps(), 1);
}

// ---- trace texts ----------------------------------------------------------

TEST_F(BitmapStore, TraceTextsOfTheThreeForms) {
    FakeResources res;
    res.items[464] = MakeBmp(2, 1, 24, {1, 2});
    const IBitmapResources* old = SetBitmapResources(&res);
    EXPECT_EQ(set.AddBitmap(464), 0);
    EXPECT_EQ(set.AddBitmap(464), 0);
    EXPECT_EQ(set.AddBitmap(465), -1);
    EXPECT_EQ(set.AddBitmap(P("a.bmp")), 1);
    EXPECT_EQ(set.AddBitmap(P("a.bmp")), 1);
    CBitmapSet other;
    EXPECT_EQ(other.AddBitmap(set.GetBitmap(1)), 0);
    EXPECT_EQ(other.AddBitmap(set.GetBitmap(1)), 0);
    // res is a local object, so the earlier resource provider has to be put back before the test
    // ends.
    SetBitmapResources(old);

    const std::string t = Trace();
    for (const std::string& line : {std::string(" - Bitmap ADDED: res_id 464\n"),
                                    std::string(" - Bitmap INCREASED: res_id 464\n"),
                                    " - Bitmap ADDED: " + P("a.bmp").string() + "\n",
                                    " - Bitmap INCREASED: " + P("a.bmp").string() + "\n",
                                    std::string(" - Bitmap ADDED: CCeBitmap\n"),
                                    std::string(" - Bitmap INCREASED: CCeBitmap\n")})
        EXPECT_NE(t.find(line), std::string::npos) << line;
    EXPECT_EQ(set.GetBitmap(0)->GetKind(), BITMAP_KIND_DIB);
}

// ---- hostile files --------------------------------------------------------

struct BadFile {
    const char* name;
    std::vector<std::uint8_t> bytes;
};
void PrintTo(const BadFile& c, std::ostream* os) {
    *os << c.name;
}

// The files are broken in different places: missing or short data, header fields, palette indexes,
// compression, and content that does not match the extension. The offset 0x7FFFFFF0 is far past
// the end of the file, and adding the 48 pixel bytes to it would overflow a signed 32-bit integer.
std::vector<BadFile> BadFiles() {
    const auto bmp = MakeBmp(4, 4, 24, Solid(4, 4, 0x123456));
    const auto png = izav::test::MakePng(8, 8, Solid(8, 8, 0x80123456), true);
    const auto jpg = izav::test::MakeJpeg(16, 16, Solid(16, 16, 0x123456));
    izav::test::BmpOptions far;
    far.offBits = 0x7FFFFFF0;
    izav::test::BmpOptions rle;
    rle.compression = 1;
    return {
        {"empty.bmp", {}},
        {"truncated_pixels.bmp", {bmp.begin(), bmp.end() - 3}},
        {"huge_offbits.bmp", MakeBmp(4, 4, 24, Solid(4, 4, 1), {}, far)},
        {"index_past_palette.bmp", MakeBmp(2, 1, 8, {0, 9}, izav::test::TestPalette(4))},
        {"rle8.bmp", MakeBmp(2, 1, 8, {0, 1}, izav::test::TestPalette(4), rle)},
        {"truncated.png", {png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2)}},
        {"truncated.jpg", {jpg.begin(), jpg.begin() + std::ptrdiff_t(jpg.size() / 2)}},
        {"png_named.bmp", png},
        {"bmp_named.png", bmp},
        {"garbage.jpeg", std::vector<std::uint8_t>(64, 0xFF)},
    };
}

class HostileFiles : public BitmapStore, public ::testing::WithParamInterface<BadFile> {};

// One good bitmap is loaded first, so the test can see that a refused file changes neither the
// number of slots nor the count of the stored picture. The refusal must also leave an ERROR line
// in the log.
TEST_P(HostileFiles, AreRefusedAndTheStoreIsUnchanged) {
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    Write(GetParam().name, GetParam().bytes);
    EXPECT_EQ(set.AddBitmap(P(GetParam().name)), -1);
    EXPECT_EQ(set.GetNrOfBitmaps(), 1);
    EXPECT_EQ(set.GetBitmap(0)->GetRef(), 1);
    EXPECT_NE(Trace().find("ERROR: "), std::string::npos);
    CCeBitmap b;
    EXPECT_FALSE(b.SetBitmap(P(GetParam().name)) && b.LoadPNG(P(GetParam().name), false));
}

INSTANTIATE_TEST_SUITE_P(Files, HostileFiles, ::testing::ValuesIn(BadFiles()),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in a
                             // parameter name, so the dot of the file name is replaced.
                             std::string n = info.param.name;
                             std::replace(n.begin(), n.end(), '.', '_');
                             return n;
                         });

TEST_F(BitmapStore, AFolderOrAMissingFileIsRefused) {
    EXPECT_EQ(set.AddBitmap(dir), -1);
    EXPECT_EQ(set.AddBitmap(P("nothing.png")), -1);
    EXPECT_EQ(set.GetNrOfBitmaps(), 0);
}

// ---- CCeBitmap on its own -------------------------------------------------

TEST_F(BitmapStore, SaveByExtension) {
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    ASSERT_EQ(set.AddBitmap(P("alpha.png")), 1);
    CCeBitmap* dib = set.GetBitmap(0);
    CCeBitmap* png = set.GetBitmap(1);
    EXPECT_TRUE(dib->SaveBitmapToFile(P("s1.BMP")));
    EXPECT_TRUE(dib->SaveBitmapToFile(P("s1.png")));
    EXPECT_FALSE(dib->SaveBitmapToFile(P("s1.gif")));
    EXPECT_FALSE(dib->SaveBitmapToFile(P("noext")));
    EXPECT_TRUE(png->SaveBitmapToFile(P("s2.png")));
    EXPECT_TRUE(png->SaveBitmapToFile(P("s2.bmp")));
    EXPECT_FALSE(fs::exists(P("s1.gif")));

    // The saved files load back as the same pictures.
    CBitmapSet again;
    // Equal indexes prove equality: a.bmp joins slot 0, already taken by s1.BMP, and alpha.png
    // joins slot 1 of s2.png, so no pixel or alpha value was lost in saving.
    EXPECT_EQ(again.AddBitmap(P("s1.BMP")), 0);
    EXPECT_EQ(again.AddBitmap(P("a.bmp")), 0);
    EXPECT_EQ(again.AddBitmap(P("s2.png")), 1);
    EXPECT_EQ(again.AddBitmap(P("alpha.png")), 1);
    CCeBitmap none;
    EXPECT_FALSE(none.SaveBitmapToFile(P("none.bmp")));
}

// The parent folder does not exist, so the file cannot be opened. The text comes back through the
// optional pointer, and the flag stays 0 because it follows only a save that worked.
TEST_F(BitmapStore, AFailedJpegSaveHandsTheMessageBack) {
    ASSERT_EQ(set.AddBitmap(P("a.bmp")), 0);
    std::string message;
    EXPECT_FALSE(set.GetBitmap(0)->SaveBitmapToFile(P("no/such/folder.jpg"), &message));
    EXPECT_EQ(message, "Could not Open the File");
    EXPECT_EQ(set.GetBitmap(0)->IsJpeg(), 0);
}

// The extension keeps its case and comes without the dot. Only the last dot of the file name
// counts: one in a folder name is ignored, and one at the very end gives an empty string.
TEST(CCeBitmap, FileExtension) {
    EXPECT_EQ(CCeBitmap::GetFileExtension("x.PNG"), "PNG");
    EXPECT_EQ(CCeBitmap::GetFileExtension("/a/b.c.jpeg"), "jpeg");
    EXPECT_EQ(CCeBitmap::GetFileExtension("/a.b/c"), "");
    EXPECT_EQ(CCeBitmap::GetFileExtension("noext"), "");
    EXPECT_EQ(CCeBitmap::GetFileExtension("dot."), "");
}

TEST(CCeBitmap, EmptyBitmap) {
    CCeBitmap b;
    EXPECT_EQ(b.GetKind(), BITMAP_KIND_NONE);
    EXPECT_EQ(b.GetRef(), 0);
    EXPECT_EQ(b.IsJpeg(), 0);
    EXPECT_EQ(b.GetFileSize(), 0u);
    EXPECT_EQ(b.GetExtension(), "");
    EXPECT_EQ(b.GetDimension(), BitmapDimension{});
    EXPECT_EQ(b.GetImage(), nullptr);
    EXPECT_FALSE(b.WantsDeviceBitmap());
}

// The header describes the 24-bit picture that is drawn, not the 8-bit one that was loaded: 3
// pixels make 9 bytes, padded to 12, and two rows make 24.
TEST_F(BitmapStore, InfoHeaderOfThePictureAsDrawn) {
    Write("three.bmp", MakeBmp(3, 2, 8, {0, 1, 1, 0, 1, 0}, izav::test::TestPalette(2)));
    ASSERT_EQ(set.AddBitmap(P("three.bmp")), 0);
    const izav::BmpInfoHeader h = set.GetBitmap(0)->GetBitmapInfoHeader();
    EXPECT_EQ(h.biSize, 40u);
    EXPECT_EQ(h.biWidth, 3);
    EXPECT_EQ(h.biHeight, 2);
    EXPECT_EQ(h.biPlanes, 1);
    EXPECT_EQ(h.biBitCount, 24);
    EXPECT_EQ(h.biSizeImage, 2u * 12);
    EXPECT_EQ(h.biCompression, 0u);
}

// A device image has no alpha, so the pixels are blended over white. Alpha 0x80 leaves 127 of 255
// for the white, so green and blue become 0x7F while red stays 0xFF.
TEST_F(BitmapStore, DeviceImageOfAPngIsDrawnOverWhite) {
    ASSERT_TRUE(set.AddBitmap(P("alpha.png"), true) == 0);
    const izav::Image img = set.GetBitmap(0)->MakeDeviceImage();
    EXPECT_EQ(img.GetBitCount(), 24);
    EXPECT_EQ(img.GetPixelRgb(0, 0), 0xFF7F7Fu); // half red over white
    EXPECT_EQ(img.GetPixelRgb(1, 0), 0x00FF00u);
}

// The two loaders can be used without a store. Each one accepts only its own formats, so the
// caller has to pick it by the kind of file.
TEST_F(BitmapStore, GalleryLoadsDirectly) {
    CCeBitmap b;
    ASSERT_TRUE(b.SetBitmap(P("a.bmp")));
    EXPECT_EQ(b.GetExtension(), "bmp");
    CCeBitmap p;
    ASSERT_TRUE(p.LoadPNG(P("alpha.png"), true));
    EXPECT_EQ(p.GetExtension(), "png");
    EXPECT_TRUE(p.WantsDeviceBitmap());
    EXPECT_FALSE(b.SetBitmap(P("alpha.png"))); // the DIB load takes BMP and JPEG only
    EXPECT_EQ(b.GetExtension(), "bmp");        // and a failed load keeps what was there
}

// ---- a JPEG file is kept, not encoded again --------------------------------

// A picture with detail, so that encoding it again would change it.
std::vector<std::uint8_t> DetailedJpeg() {
    std::vector<std::uint32_t> px;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            px.push_back(std::uint32_t((x * 37 + y * 11) & 0xFF) << 16 |
                         std::uint32_t((x * y * 5) & 0xFF) << 8 | std::uint32_t((y * 23) & 0xFF));
    return izav::test::MakeJpeg(32, 24, px, 60);
}

// JPEG is lossy, so a decode and a new encode would wear the picture down with each save. Two
// rounds of load and save must therefore give exactly the bytes of the first file.
TEST_F(BitmapStore, AnUnchangedJpegIsSavedAsTheFileItWasReadFrom) {
    const auto original = DetailedJpeg();
    Write("user.jpg", original);
    ASSERT_EQ(set.AddBitmap(P("user.jpg")), 0);
    ASSERT_TRUE(set.GetBitmap(0)->SaveBitmapToFile(P("save1.jpg")));
    EXPECT_EQ(izav::test::ReadBytes(P("save1.jpg")), original);
    EXPECT_EQ(set.GetBitmap(0)->GetFileSize(), original.size());
    EXPECT_EQ(set.GetBitmap(0)->IsJpeg(), 1);

    CBitmapSet next; // the configuration read back
    ASSERT_EQ(next.AddBitmap(P("save1.jpg")), 0);
    ASSERT_TRUE(next.GetBitmap(0)->SaveBitmapToFile(P("save2.JPEG")));
    EXPECT_EQ(izav::test::ReadBytes(P("save2.JPEG")), original);
}

// Writing a BMP clears the JPEG flag but does not alter the picture, so the kept bytes still match
// it. Whether they are used must depend on the bytes and not on the flag.
TEST_F(BitmapStore, SavingAsBmpInBetweenKeepsTheJpegFile) {
    const auto original = DetailedJpeg();
    Write("user.jpg", original);
    ASSERT_EQ(set.AddBitmap(P("user.jpg")), 0);
    CCeBitmap* b = set.GetBitmap(0);
    ASSERT_TRUE(b->SaveBitmapToFile(P("between.bmp")));
    EXPECT_EQ(b->IsJpeg(), 0);
    ASSERT_TRUE(b->SaveBitmapToFile(P("after.jpg")));
    EXPECT_EQ(izav::test::ReadBytes(P("after.jpg")), original);
}

// Comparing the pointers shows that both bitmaps refer to one buffer, so a copy costs no second
// JPEG file in memory. The flag and size still start at 0.
TEST_F(BitmapStore, ACopySharesTheKeptJpegFile) {
    Write("user.jpg", DetailedJpeg());
    ASSERT_EQ(set.AddBitmap(P("user.jpg")), 0);
    CBitmapSet history;
    ASSERT_EQ(history.AddBitmap(set.GetBitmap(0)), 0);
    const CCeBitmap* copy = history.GetBitmap(0);
    ASSERT_NE(copy->GetJpegFileBytes(), nullptr);
    EXPECT_EQ(copy->GetJpegFileBytes(), set.GetBitmap(0)->GetJpegFileBytes()); // not copied
    EXPECT_EQ(copy->IsJpeg(), 0);
    EXPECT_EQ(copy->GetFileSize(), 0u);
}

// The decoded JPEG is written as a BMP, which loses nothing, so both files hold the same picture.
// Loading the JPEG then finds slot 0 and only adds its file bytes there, which lets a later save
// write the original file.
TEST_F(BitmapStore, AJpegOfAStoredPictureGivesItsFileToTheStoredBitmap) {
    const auto original = DetailedJpeg();
    Write("user.jpg", original);
    izav::Image decoded;
    ASSERT_TRUE(izav::DecodeJpeg(original, decoded));
    std::vector<std::uint8_t> bmp;
    ASSERT_TRUE(izav::EncodeBmp(decoded, bmp));
    Write("same.bmp", bmp);
    ASSERT_EQ(set.AddBitmap(P("same.bmp")), 0);
    ASSERT_EQ(set.AddBitmap(P("user.jpg")), 0);
    EXPECT_EQ(set.GetBitmap(0)->IsJpeg(), 0); // the stored bitmap keeps its flag
    ASSERT_TRUE(set.GetBitmap(0)->SaveBitmapToFile(P("out.jpg")));
    EXPECT_EQ(izav::test::ReadBytes(P("out.jpg")), original);
}

// What gives a bitmap holding a JPEG file another image.
struct ChangeCase {
    const char* name;
    // A plain function pointer, to which only a lambda without captures converts; the folder is
    // therefore passed in as an argument.
    void (*change)(CCeBitmap&, const fs::path& dir);
};
void PrintTo(const ChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class ChangedJpeg : public BitmapStore, public ::testing::WithParamInterface<ChangeCase> {};

// Once another image has taken the place of the JPEG, the kept bytes no longer match it and must
// be dropped. Otherwise saving would write the old picture under the new name.
TEST_P(ChangedJpeg, IsEncodedAgain) {
    const auto original = DetailedJpeg();
    Write("user.jpg", original);
    FakeResources res;
    res.items[7] = MakeBmp(2, 2, 24, Solid(2, 2, 0x445566));
    const IBitmapResources* old = SetBitmapResources(&res);
    CCeBitmap b;
    ASSERT_TRUE(b.SetBitmap(P("user.jpg")));
    GetParam().change(b, dir);
    SetBitmapResources(old);
    EXPECT_EQ(b.GetJpegFileBytes(), nullptr);
    ASSERT_TRUE(b.SaveBitmapToFile(P("changed.jpg")));
    const auto written = izav::test::ReadBytes(P("changed.jpg"));
    EXPECT_NE(written, original);
    izav::Image img;
    ASSERT_TRUE(izav::DecodeJpeg(written, img));
    // The written file must have the dimensions of the new image, which shows that it was encoded
    // from that image.
    EXPECT_EQ((BitmapDimension{img.GetHeight(), img.GetWidth()}), b.GetDimension());
}

// A failed ASSERT_TRUE inside a lambda leaves only the lambda, and the body of the test goes on
// after it.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedJpeg,
    ::testing::Values(
        ChangeCase{"BmpFile",
                   [](CCeBitmap& b, const fs::path& d) { ASSERT_TRUE(b.SetBitmap(d / "b.bmp")); }},
        ChangeCase{"Resource", [](CCeBitmap& b, const fs::path&) { ASSERT_TRUE(b.SetBitmap(7)); }},
        ChangeCase{"PngFile",
                   [](CCeBitmap& b, const fs::path& d) {
                       ASSERT_TRUE(b.LoadPNG(d / "alpha.png", false));
                   }},
        ChangeCase{"CopyOfABmp",
                   [](CCeBitmap& b, const fs::path& d) {
                       CCeBitmap other;
                       ASSERT_TRUE(other.SetBitmap(d / "c.bmp"));
                       ASSERT_TRUE(b.SetBitmap(&other));
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return info.param.name; });

// A third of the file is not enough to decode. The earlier picture and its kept bytes must both
// survive the failed load, or the save would no longer match the original.
TEST_F(BitmapStore, AFailedLoadKeepsTheJpegFile) {
    const auto original = DetailedJpeg();
    Write("user.jpg", original);
    Write("broken.jpg", {original.begin(), original.begin() + std::ptrdiff_t(original.size() / 3)});
    CCeBitmap b;
    ASSERT_TRUE(b.SetBitmap(P("user.jpg")));
    EXPECT_FALSE(b.SetBitmap(P("broken.jpg")));
    ASSERT_TRUE(b.SaveBitmapToFile(P("out.jpg")));
    EXPECT_EQ(izav::test::ReadBytes(P("out.jpg")), original);
}

} // namespace
