// The record model: actions, IR codes, action lists, widgets, modules and
// the document, with their shared records counted by use.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <numeric>
#include <vector>

#include "support/case_names.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"
#include "translator/ircode/ircode_api.h"

namespace {

// Exercises the records from single packed words up to whole documents, and above all who keeps a
// shared record alive. A record starts with no use; a Held, list, widget or module that takes it
// adds one, and the last release deletes it. Tests therefore wrap what they must outlive in a Held
// and hand bare `new` objects to a container that takes the use. The model chosen through
// TranslateApp() is process-wide state that steers defaults, size limits and copying, so the
// fixtures select kGrey before each test and a test for another family selects its own before it
// creates records.
constexpr uint32_t kGrey = 0x00060001;   // LZK1400: grey, screen 219
constexpr uint32_t kOlder = 0x00000001;  // VB260i: grey, older family
constexpr uint32_t kColour = 0x00060301; // LZK2900: colour

// A use held for the test's lifetime on a shared record.
template <class T> struct Held {
    explicit Held(T* p) : ptr(p) { ptr->AddUse(); }
    ~Held() { ptr->Release(); }
    // A copied Held would release twice for a single AddUse and could delete the record under its
    // other users.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return ptr; }
    T* ptr;
};

// --- beep -----------------------------------------------------------------

struct BeepCase {
    // The top byte holds the duration in tens, the middle 16 bits the frequency and the low byte
    // the volume. In 0x0A03E880 these are 0x0A = 10, so 100, then 0x03E8 = 1000 and 0x80 = 128.
    uint32_t word;
    uint32_t volume, frequency, duration;
};
class KRFBeep : public ::testing::TestWithParam<BeepCase> {};
TEST_P(KRFBeep, UnpacksAndPacksAgain) {
    const auto c = GetParam();
    const auto beep = CKRFActionBeep::FromWord(c.word);
    EXPECT_EQ(beep->Volume(), c.volume);
    EXPECT_EQ(beep->Frequency(), c.frequency);
    EXPECT_EQ(beep->Duration(), c.duration);
    // The constructor takes frequency, duration, volume, which is not the order of the fields in
    // BeepCase.
    EXPECT_EQ(CKRFActionBeep(c.frequency, c.duration, c.volume).Word(), c.word);
}
INSTANTIATE_TEST_SUITE_P(Words, KRFBeep,
                         ::testing::Values(BeepCase{0x0A03E880, 128, 1000, 100},
                                           BeepCase{0xFF000000, 0, 0, 2550},
                                           BeepCase{0x00FFFFFF, 255, 0xFFFF, 0}),
                         izav::test::CaseName);

TEST(KRFBeep, DurationKeepsTensOnly) {
    // 2555 / 10 is cut to 255, the largest value the top byte can hold.
    EXPECT_EQ(CKRFActionBeep(1000, 2555, 128).Word() >> 24, 255u);
    // Excess high bits are dropped rather than clamped: 0x12345 becomes 0x2345 and 0x1FF becomes
    // 0xFF, so neither spills into the field next to it.
    EXPECT_EQ(CKRFActionBeep(0x12345, 0, 0x1FF).Word(), 0x002345FFu);
}

// --- IR codes -------------------------------------------------------------

std::unique_ptr<CKRFActionIRCode> Code(std::vector<uint16_t> words, const std::string& label = "") {
    // The words are in host order, which is what the final false says. The result is null when the
    // words are refused.
    return CKRFActionIRCode::Create(words, label, false);
}

struct ProtocolCase {
    std::vector<uint16_t> words;
    const char* protocol;
    const char* description;
};
class KRFIRCodeProtocol : public ::testing::TestWithParam<ProtocolCase> {};
TEST_P(KRFIRCodeProtocol, NamesFollowTheTypeWord) {
    const auto code = Code(GetParam().words, "My label");
    // The label is passed in each case but shows only for type 0x0000; the protocol types build
    // their texts from the words. RCA shows just the second of its two words, so 7, 9 gives "RCA
    // 9", and RC6A returns its full description as the protocol name too.
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Text(0), GetParam().protocol);
    EXPECT_EQ(code->Text(1), GetParam().description);
}
INSTANTIATE_TEST_SUITE_P(
    Types, KRFIRCodeProtocol,
    ::testing::Values(
        ProtocolCase{{0x5000, 0x0072, 1, 0, 0, 1}, "RC5", "RC5 0 1"},
        ProtocolCase{{0x5001, 0x0072, 1, 1, 4, 65535, 6, 0}, "RC5x", "RC5x 4 65535 6"},
        ProtocolCase{{0x6000, 0x0073, 1, 0, 12, 34}, "RC6", "RC6 12 34"},
        ProtocolCase{{0x4000, 0x0073, 1, 0, 7, 9}, "RCA", "RCA 9"},
        ProtocolCase{{0x6001, 0x0073, 2, 0, 5, 0, 12, 0}, "RC6A 5 0 12", "RC6A 5 0 12"},
        // Protocol fields beyond the counted words read as 0.
        ProtocolCase{{0x5001, 0x0072, 1, 0, 4, 5}, "RC5x", "RC5x 4 5 0"},
        ProtocolCase{{0x0000, 0x006D, 1, 0, 16, 32}, "My label", "My label"}),
    izav::test::CaseName);

// Half-bit levels of an RC6A frame as the remote sends it.
std::vector<int> RC6ALevels(unsigned customer, int customerBits, unsigned system,
                            unsigned command) {
    // The fixed start of the frame, in half bits: six on and two off for the leader, the start bit
    // 1 as 1 0, the mode bits 1 1 0 as 1 0 1 0 0 1, and the double-width toggle bit 0 as 0 0 1 1.
    // That makes 20 half bits.
    std::vector<int> l = {1, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 0, 1, 0, 0, 1, 0, 0, 1, 1};
    // Appends the bits with the most significant first, a 1 as on-off and a 0 as off-on. The value
    // 5 in 8 bits gives five pairs of 0 1, then 1 0, 0 1, 1 0.
    const auto add = [&l](unsigned v, int n) {
        for (int b = n - 1; b >= 0; --b)
            l.insert(l.end(), ((v >> b) & 1) ? std::initializer_list<int>{1, 0}
                                             : std::initializer_list<int>{0, 1});
    };
    add(customer, customerBits);
    add(system, 8);
    add(command, 8);
    return l;
}

// `customerBits` is the width the customer code takes in the frame: 8 bits for values up to 127
// and 16 above. The whole frame is then 20 + 2 * (8 + 16) = 68 or 20 + 2 * (16 + 16) = 84 half
// bits.
struct RC6ACase {
    uint16_t customer, system, command;
    int customerBits;
};
class KRFIRCodeRC6A : public ::testing::TestWithParam<RC6ACase> {};
TEST_P(KRFIRCodeRC6A, BecomesATimedCodeOf3840Periods) {
    const auto c = GetParam();
    const auto code = Code({0x6001, 0x0073, 2, 0, c.customer, c.system, c.command, 0});
    ASSERT_TRUE(code);
    // Create has already replaced the 0x6001 form by plain timings of type 0x0000: nothing in the
    // once part, everything in the repeat part, whose pair count is Word(3).
    EXPECT_EQ(code->Word(0), 0x0000);
    EXPECT_EQ(code->Word(1), 0x0073);
    EXPECT_EQ(code->Word(2), 0);
    const int n = 2 * code->Word(3);
    std::vector<uint32_t> durations;
    for (int i = 0; i < n; ++i)
        durations.push_back(code->Word(4 + i));
    // The sum includes the closing gap, so the gap shrinks as the frame grows and the code repeats
    // at the same rate whatever the customer.
    EXPECT_EQ(std::accumulate(durations.begin(), durations.end(), 0u), 3840u);
    // Six half bits of 16 periods each: the on part of the leader.
    EXPECT_EQ(durations.front(), 96u);

    // Every duration but the last is one run of equal half bits.
    const auto levels = RC6ALevels(c.customer, c.customerBits, c.system, c.command);
    std::vector<int> expanded;
    // Even positions are on and odd ones off. 96 periods unfold to six ones and the next 32 to two
    // zeros. The last duration is left out because it holds the gap.
    for (int i = 0; i + 1 < n; ++i)
        expanded.insert(expanded.end(), durations[i] / 16, i % 2 == 0 ? 1 : 0);
    // The unfolded frame may be shorter than the expected one. Command 1 ends in a 1 bit, sent as
    // on-off, and that last off half bit merges into the gap; command 12 ends in off-on and loses
    // nothing.
    ASSERT_LE(expanded.size(), levels.size());
    EXPECT_TRUE(std::equal(expanded.begin(), expanded.end(), levels.begin()));
    // Two bytes for each duration, plus 8 for the four header words.
    EXPECT_EQ(code->Size(), static_cast<uint32_t>(n * 2 + 8));
}
INSTANTIATE_TEST_SUITE_P(Customers, KRFIRCodeRC6A,
                         ::testing::Values(RC6ACase{5, 0, 12, 8}, RC6ACase{127, 255, 1, 8},
                                           RC6ACase{200, 0, 12, 16}, RC6ACase{65535, 1, 2, 16}),
                         izav::test::CaseName);

// Customer 5 fits the 8-bit form while 200 needs the 16-bit form, which is 16 half bits longer and
// therefore has more on-off pairs.
TEST(KRFIRCode, CustomerAbove127TakesMoreHalfBits) {
    const auto small = Code({0x6001, 0x0073, 2, 0, 5, 0, 12, 0});
    const auto large = Code({0x6001, 0x0073, 2, 0, 200, 0, 12, 0});
    EXPECT_GT(large->Word(3), small->Word(3));
}

TEST(KRFIRCode, FileOrderAndHostOrderAgree) {
    const std::vector<uint16_t> host = {0x0000, 0x006D, 1, 1, 0x0102, 0x0304, 0x0506, 0x0708};
    std::vector<uint16_t> file;
    for (uint16_t w : host) {
        // The two bytes are laid out high byte first and copied back unchanged, so `file` holds
        // what reading a big-endian file straight into memory would give, on a host of either byte
        // order. The flag true tells Create to convert it.
        const uint8_t b[2] = {static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
        uint16_t v;
        std::memcpy(&v, b, 2);
        file.push_back(v);
    }
    const auto a = CKRFActionIRCode::Create(host, "x", false);
    const auto b = CKRFActionIRCode::Create(file, "x", true);
    ASSERT_TRUE(a && b);
    EXPECT_TRUE(a->Equals(*b));
    EXPECT_EQ(b->Word(7), 0x0708);
    // Four header words and one pair in each of the two parts make 8 words, or 16 bytes.
    EXPECT_EQ(a->Size(), 16u);
}

struct BadCodeCase {
    const char* what;
    std::vector<uint16_t> words;
};
class KRFIRCodeRefused : public ::testing::TestWithParam<BadCodeCase> {};
TEST_P(KRFIRCodeRefused, DoesNotFit) {
    // A code needs its four header words and two words for each counted pair, at most 256 pairs.
    // Counts of 2 and 1 ask for 4 + 2 * 3 = 10 words, but that case has 8.
    EXPECT_FALSE(Code(GetParam().words));
}
INSTANTIATE_TEST_SUITE_P(
    Records, KRFIRCodeRefused,
    ::testing::Values(BadCodeCase{"no words", {}}, BadCodeCase{"three words", {0, 0x6D, 0}},
                      BadCodeCase{"counts beyond the words", {0, 0x6D, 2, 1, 1, 2, 3, 4}},
                      BadCodeCase{"more pairs than the store",
                                  [] {
                                      // The words for 257 pairs are really there, so it is the
                                      // total of 200 + 57, one above the store's 256, that gets
                                      // the record refused. Neither count is too large by itself.
                                      std::vector<uint16_t> w(4 + 2 * 257, 1);
                                      w[2] = 200;
                                      w[3] = 57;
                                      return w;
                                  }()},
                      BadCodeCase{"counts that wrap 16 bits", {0, 0x6D, 0xFFFF, 1}}),
    izav::test::CaseName);

TEST(KRFIRCode, LongRecordIsCutToTheStore) {
    // 600 words are more than the store of 4 + 2 * 256 = 516, but the counted 256 pairs fit
    // exactly, so the surplus is dropped instead of the record being refused.
    std::vector<uint16_t> w(600, 7);
    w[0] = 0;
    w[2] = 256;
    w[3] = 0;
    const auto code = Code(w);
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Size(), 1032u);
    EXPECT_EQ(code->Word(515), 7);
    // Index 515 is the last stored word. Reading past it yields 0, although the input held a 7
    // there.
    EXPECT_EQ(code->Word(516), 0);
}

TEST(KRFIRCode, SizeEqualsAndCloneStayWithinTheCounts) {
    // A 10-word record: size, sum and comparison read 3 pairs, no more.
    const auto a = Code({0, 0x6D, 2, 1, 1, 2, 3, 4, 5, 6}, "A");
    const auto b = Code({0, 0x6D, 2, 1, 1, 2, 3, 4, 5, 6}, "B");
    const auto c = Code({0, 0x6D, 2, 1, 1, 2, 3, 4, 5, 7}, "A");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->Size(), 20u);
    // `a` and `b` differ in their label alone, which the comparison leaves out; `c` has the same
    // label as `a` but another last word.
    EXPECT_TRUE(a->Equals(*b));
    EXPECT_FALSE(a->Equals(*c));
    const auto clone = a->Clone();
    auto* copy = static_cast<CKRFActionIRCode*>(clone.get());
    EXPECT_TRUE(copy->Equals(*a));
    EXPECT_EQ(copy->Text(0), "A");
}

TEST(KRFIRCode, CloneKeepsDatabaseValuesAndTakesTheDescription) {
    // The four numbers are brand, code set, function and device, in that order. FirstCodeIds hands
    // them back with device before function.
    const auto a = CKRFActionIRCode::Create(std::vector<uint16_t>{0x6000, 0x73, 1, 0, 1, 2},
                                            "label", false, 11, 22, 33, 44);
    const auto clone = a->Clone();
    auto* copy = static_cast<CKRFActionIRCode*>(clone.get());
    EXPECT_EQ(copy->BrandId(), 11);
    EXPECT_EQ(copy->CodeSetId(), 22);
    EXPECT_EQ(copy->FunctionId(), 33);
    EXPECT_EQ(copy->DeviceId(), 44);
    EXPECT_EQ(copy->Text(1), "RC6 1 2");
    // The clone starts without a use of its own, however many the source has; whoever takes it
    // adds the first.
    EXPECT_EQ(copy->UseCount(), 0);
}

TEST(KRFIRCode, CreateFromBytesReadsBigEndianWords) {
    // Thirteen bytes: six whole words and one odd byte. The 0xAB has no partner and is dropped,
    // which is why Word(6) reads 0 below.
    const std::vector<uint8_t> bytes = {0x50, 0x00, 0x00, 0x72, 0x00, 0x01, 0x00,
                                        0x00, 0x00, 0x00, 0x00, 0x01, 0xAB};
    const auto code = CKRFActionIRCode::CreateFromBytes(bytes, "");
    ASSERT_TRUE(code);
    EXPECT_EQ(code->Text(1), "RC5 0 1");
    EXPECT_EQ(code->Word(6), 0);
}

TEST(KRFIRCode, ToSIFGivesWhatHex2SIFGives) {
    const auto code = Code({0x5000, 0x0072, 1, 0, 3, 12});
    std::vector<uint8_t> sif;
    uint16_t length = 0;
    ASSERT_TRUE(code->ToSIF(sif, length));
    // The buffer is 5000 bytes whatever the result; `length` tells how many of them count, and the
    // comparison below stops there.
    EXPECT_EQ(sif.size(), 5000u);
    uint16_t block[KPS_IRDCB_WORDS] = {0x5000, 0x0072, 1, 0, 3, 12};
    unsigned char direct[5000];
    uint16_t directLength = sizeof direct;
    ASSERT_EQ(Hex2SIF(block, direct, &directLength), 1);
    ASSERT_EQ(length, directLength);
    EXPECT_TRUE(std::equal(direct, direct + length, sif.begin()));
}

TEST(KRFIRCode, ToSIFFailureStillHandsOutTheBuffer) {
    // An RC5 system beyond its 5 bits cannot be encoded.
    const auto code = Code({0x5000, 0x0072, 1, 0, 0xFF, 0xFF});
    std::vector<uint8_t> sif;
    // Starts at 7 so that the 0 expected below shows that a failed conversion resets it.
    uint16_t length = 7;
    EXPECT_FALSE(code->ToSIF(sif, length));
    EXPECT_EQ(sif.size(), 5000u);
    EXPECT_EQ(length, 0);
}

// --- action lists ---------------------------------------------------------

class KRFRecords : public ::testing::Test {
protected:
    void SetUp() override { TranslateApp().SelectModel(kGrey); }
};

using KRFActionListTest = KRFRecords;

TEST_F(KRFActionListTest, AddRefusesNullAndA256thAction) {
    Held list(new CKRFActionList());
    // The cast picks the overload for a bare pointer; a plain nullptr would fit the unique_ptr
    // overload just as well.
    EXPECT_FALSE(list->Add(static_cast<CKRFAction*>(nullptr)));
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(list->Add(std::make_unique<CKRFActionDelay>(i)));
    // A list holds 255 actions. The refused one leaves the count as it was.
    EXPECT_FALSE(list->Add(std::make_unique<CKRFActionDelay>(999)));
    EXPECT_EQ(list->Count(), 255);
}

TEST_F(KRFActionListTest, AddBeforeIterationAndLast) {
    Held list(new CKRFActionList());
    EXPECT_FALSE(list->IsUsed());
    auto* a = new CKRFActionDelay(1);
    auto* b = new CKRFActionDelay(2);
    auto* c = new CKRFActionDelay(3);
    ASSERT_TRUE(list->Add(a));
    ASSERT_TRUE(list->Add(c));
    // Goes in front of `c`, which gives 1, 2, 3.
    ASSERT_TRUE(list->Add(b, c));
    CKRFActionDelay stranger(9);
    // `stranger` is not in the list, so there is no place to insert before and the new action goes
    // to the end.
    ASSERT_TRUE(list->Add(std::make_unique<CKRFActionDelay>(4), &stranger));
    std::vector<uint32_t> order;
    // The list keeps the position between Begin and Next, so a second walk started inside this one
    // would disturb it.
    for (CKRFAction* x = list->Begin(); x; x = list->Next())
        order.push_back(static_cast<CKRFActionDelay*>(x)->Delay());
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 4}));
    EXPECT_TRUE(list->IsLast(list->At(3)));
    EXPECT_FALSE(list->IsLast(c));
    EXPECT_TRUE(list->IsUsed());
}

TEST_F(KRFActionListTest, JumpTargetAloneMakesTheListUsed) {
    Held list(new CKRFActionList());
    // Even the special target kNoTarget counts as a target that has been set, so a list without a
    // single action is used.
    list->SetJumpTarget(KRFJumpTarget::Special(KRFJumpTarget::kNoTarget));
    EXPECT_TRUE(list->IsUsed());
}

TEST_F(KRFActionListTest, IRCodesAreSharedByUse) {
    // Released from the unique_ptr because the lists own the code by use count; a unique_ptr that
    // kept it would delete it a second time.
    auto* code = Code({0x5000, 0x72, 1, 0, 0, 1}).release();
    {
        Held a(new CKRFActionList());
        {
            Held b(new CKRFActionList());
            a->Add(code);
            b->Add(code);
            EXPECT_EQ(code->UseCount(), 2);
        }
        // The end of `b` gave back its use and no more, so `a` still holds a live code.
        EXPECT_EQ(code->UseCount(), 1);
    }
    // The last list took the code with it; the leak checker sees the rest.
}

TEST_F(KRFActionListTest, RemapJumpsRetargetsMappedJumps) {
    Held list(new CKRFActionList());
    Held p1(new CKRFPanel()), p2(new CKRFPanel());
    list->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Page(p1.ptr)));
    list->Add(std::make_unique<CKRFActionJump>(KRFJumpTarget::Special(KRFJumpTarget::kGoBack)));
    // The map leads from old target to new. The jump to the first page finds its entry and moves
    // to the second; the go-back jump has no entry and stays.
    list->RemapJumps({{KRFJumpTarget::Page(p1.ptr), KRFJumpTarget::Page(p2.ptr)}});
    EXPECT_EQ(static_cast<CKRFActionJump*>(list->At(0))->Target().page, p2.ptr);
    EXPECT_EQ(static_cast<CKRFActionJump*>(list->At(1))->Target().kind, KRFJumpTarget::kGoBack);
}

// A document of one home module and one device module with a page each; the
// device page holds a button, the home page a frame with a button inside.
class KRFDocFixture : public KRFRecords {
protected:
    // Each test calls this itself, after SelectModel if it needs another model. The bare pointers
    // kept here are not uses: they hold as long as the document keeps its modules, so they must
    // not be followed after DeleteContents or the removal of their module.
    void Build(bool deviceIsTemplate = false) {
        auto home = std::make_unique<CKRFModule>();
        auto device = std::make_unique<CKRFModule>();
        homePage = new CKRFPanel();
        homePage->SetName("home");
        devicePage = new CKRFPanel();
        frame = new CKRFFrame();
        homeButton = new CKRFButton();
        deviceButton = new CKRFButton();
        frame->AddChild(homeButton, 0, 0);
        homePage->AddChild(frame, 10, 10);
        devicePage->AddChild(deviceButton, 5, 5);
        home->AddPage(homePage);
        device->AddPage(devicePage);
        device->SetFlag(CKRFModule::kTemplate, deviceIsTemplate);
        homeModule = home.get();
        deviceModule = device.get();
        // Module list 0 is the home list and list 1 the device list.
        doc.AddModule(0, std::move(home));
        doc.AddModule(1, std::move(device));
    }
    std::vector<uint32_t> CopiedTypes(CKRFActionList& list) {
        // CopyFor returns a list without a use, so this Held deletes it on return. The types and
        // the jump target are therefore taken out before that.
        Held copy(list.CopyFor(&doc));
        std::vector<uint32_t> types;
        for (CKRFAction* a = copy->Begin(); a; a = copy->Next())
            types.push_back(a->Type());
        lastTarget = copy->JumpTarget();
        return types;
    }

    CKRFDoc doc;
    CKRFModule *homeModule = nullptr, *deviceModule = nullptr;
    CKRFPanel *homePage = nullptr, *devicePage = nullptr;
    CKRFFrame* frame = nullptr;
    CKRFButton *homeButton = nullptr, *deviceButton = nullptr;
    KRFJumpTarget lastTarget;
};

TEST_F(KRFDocFixture, ContainsModulesPagesAndNestedWidgets) {
    Build();
    EXPECT_TRUE(doc.ContainsModule(deviceModule));
    EXPECT_TRUE(doc.ContainsPage(homePage));
    // This button lies two levels down, in a frame on the home page, so the search has to descend
    // into frames.
    EXPECT_TRUE(doc.ContainsWidget(homeButton));
    EXPECT_TRUE(doc.ContainsWidget(deviceButton));
    Held loose(new CKRFButton());
    EXPECT_FALSE(doc.ContainsWidget(loose.ptr));
    EXPECT_FALSE(doc.ContainsWidget(nullptr));
    EXPECT_EQ(doc.ModuleCount(), 2);
    CKRFActionAlias alias(homeButton);
    // The alias finds the page at the top of the parents, not the frame that directly holds the
    // button.
    EXPECT_EQ(alias.TargetPage(), homePage);
}

TEST_F(KRFDocFixture, ModuleListsAndTheirLimits) {
    Build();
    // List numbers outside the range and a null module are refused, and BeginModules answers null
    // for such a list.
    EXPECT_FALSE(doc.AddModule(3, std::make_unique<CKRFModule>()));
    EXPECT_FALSE(doc.AddModule(-1, std::make_unique<CKRFModule>()));
    EXPECT_FALSE(doc.AddModule(1, nullptr));
    EXPECT_EQ(doc.BeginModules(3), nullptr);
    EXPECT_EQ(doc.BeginModules(1), deviceModule);
    EXPECT_EQ(doc.NextModule(1), nullptr);
    CKRFModule stranger;
    // A module that is not in the list removes nothing, so the count stays at 2.
    doc.RemoveModule(1, &stranger);
    EXPECT_EQ(doc.ModuleCount(), 2);
    doc.RemoveModule(1, deviceModule);
    EXPECT_EQ(doc.ModuleCount(), 1);
    doc.DeleteContents();
    EXPECT_EQ(doc.ModuleCount(), 0);
    EXPECT_EQ(doc.BeginModules(0), nullptr);
}

TEST_F(KRFDocFixture, HomePageRuleNeedsTheFlagAndTheExactName) {
    Build();
    EXPECT_FALSE(doc.HomePageRuleApplies());
    // The third flag switches the rule on. The page must also be named exactly "home", which Build
    // sets; "Home" differs in one letter's case and is enough to switch the rule off.
    doc.SetHeaderFlags(false, false, true);
    EXPECT_TRUE(doc.HomePageRuleApplies());
    homePage->SetName("Home");
    EXPECT_FALSE(doc.HomePageRuleApplies());
}

TEST_F(KRFDocFixture, FirstCodeIdsOfAList) {
    Build();
    Held list(new CKRFActionList());
    // All four start at 9 so that the zero sum below proves that a list without a code clears
    // them.
    uint16_t brand = 9, codeSet = 9;
    uint8_t device = 9, function = 9;
    EXPECT_FALSE(CKRFDoc::FirstCodeIds(list.ptr, brand, codeSet, device, function));
    EXPECT_EQ(brand + codeSet + device + function, 0);
    list->Add(std::make_unique<CKRFActionDelay>(5));
    list->Add(CKRFActionIRCode::Create(std::vector<uint16_t>{0x5000, 0x72, 1, 0, 0, 1}, "", false,
                                       1, 2, 3, 4));
    list->Add(CKRFActionIRCode::Create(std::vector<uint16_t>{0x5000, 0x72, 1, 0, 0, 2}, "", false,
                                       5, 6, 7, 8));
    // The delay in front is skipped and the ids come from the first of the two codes. The outputs
    // pass device before function, so 4 lands in `device` and 3 in `function`.
    EXPECT_TRUE(CKRFDoc::FirstCodeIds(list.ptr, brand, codeSet, device, function));
    EXPECT_EQ(brand, 1);
    EXPECT_EQ(codeSet, 2);
    EXPECT_EQ(function, 3);
    EXPECT_EQ(device, 4);
}

struct CopyCase {
    const char* what;
    bool older;
    bool deviceIsTemplate;
    bool homeRule;
    std::vector<uint32_t> types;
};
class KRFCopyFor : public KRFDocFixture, public ::testing::WithParamInterface<CopyCase> {};

TEST_P(KRFCopyFor, KeepsWhatStillMakesSense) {
    const auto c = GetParam();
    TranslateApp().SelectModel(c.older ? kOlder : kGrey);
    Build(c.deviceIsTemplate);
    doc.SetHeaderFlags(false, false, c.homeRule);
    Held list(new CKRFActionList());
    Held loose(new CKRFButton());
    CKRFModule outsider;
    // The source reads 4, 2, 2, 2, 5, 5, 8 by type. The aliases to the loose button and to the
    // outside module are always dropped, as their targets are not in the document, which leaves 4,
    // 2, 2, 5, 8. A template device also loses the aliases to its button and to itself, giving 4,
    // 2, 8. The home page rule drops the alias to the home button, giving 4, 2, 5, 8.
    list->Add(std::make_unique<CKRFActionDelay>(1));
    list->Add(std::make_unique<CKRFActionAlias>(deviceButton));
    list->Add(std::make_unique<CKRFActionAlias>(homeButton));
    list->Add(std::make_unique<CKRFActionAlias>(loose.ptr));
    list->Add(std::make_unique<CKRFActionAlias>(deviceModule, 3));
    list->Add(std::make_unique<CKRFActionAlias>(&outsider));
    list->Add(std::make_unique<CKRFActionBeep>(1000, 100, 128));
    list->SetJumpTarget(KRFJumpTarget::Special(KRFJumpTarget::kNextPage));
    EXPECT_EQ(CopiedTypes(*list.ptr), c.types);
    // For the older family the jump becomes the last action, type 9 in the expected list, so the
    // copy carries no separate target. The newer model keeps the target beside the actions.
    if (c.older) {
        EXPECT_FALSE(lastTarget.IsSet());
    } else {
        EXPECT_EQ(lastTarget.kind, KRFJumpTarget::kNextPage);
    }
}
INSTANTIATE_TEST_SUITE_P(
    Cases, KRFCopyFor,
    ::testing::Values(
        CopyCase{"newer model", false, false, false, {4, 2, 2, 5, 8}},
        CopyCase{"older family appends the jump", true, false, false, {4, 2, 2, 5, 8, 9}},
        CopyCase{"template device", false, true, false, {4, 2, 8}},
        CopyCase{"home page rule drops home aliases", false, false, true, {4, 2, 5, 8}}),
    izav::test::CaseName);

TEST_F(KRFDocFixture, CopyForWithoutADocumentIsEmpty) {
    Build();
    Held list(new CKRFActionList());
    list->Add(std::make_unique<CKRFActionDelay>(1));
    list->SetJumpTarget(KRFJumpTarget::Special(KRFJumpTarget::kGoBack));
    // Without a document even the delay, which refers to nothing, is left behind, and so is the
    // jump target.
    Held copy(list->CopyFor(nullptr));
    EXPECT_EQ(copy->Count(), 0);
    EXPECT_FALSE(copy->JumpTarget().IsSet());
}

TEST_F(KRFDocFixture, CopyForAFullOlderListDropsTheJump) {
    TranslateApp().SelectModel(kOlder);
    Build();
    Held list(new CKRFActionList());
    // The list is filled to its limit, so the jump that the older family appends would be action
    // 256. It is dropped and the delay at index 254 stays last.
    for (int i = 0; i < 255; ++i)
        list->Add(std::make_unique<CKRFActionDelay>(i));
    list->SetJumpTarget(KRFJumpTarget::Special(KRFJumpTarget::kNextPage));
    Held copy(list->CopyFor(&doc));
    EXPECT_EQ(copy->Count(), 255);
    EXPECT_EQ(copy->At(254)->Type(), ACTION_DELAY);
}

TEST_F(KRFDocFixture, TimerCloneCopiesBothEntries) {
    CKRFActionTimer timer;
    timer.SetStart(0x81, 480);
    timer.SetStop(0x01, 1320);
    timer.SetStartAction(new CKRFActionBeep(1000, 100, 128));
    auto* code = Code({0x5000, 0x72, 1, 0, 0, 1}).release();
    timer.SetStopAction(code);
    // The timer took the one use, so the code must not be deleted here.
    EXPECT_EQ(code->UseCount(), 1);
    const auto clone = timer.Clone();
    auto* copy = static_cast<CKRFActionTimer*>(clone.get());
    EXPECT_EQ(copy->Start().days, 0x81);
    EXPECT_EQ(copy->Stop().minutes, 1320);
    ASSERT_TRUE(copy->Stop().action);
    // The clone holds its own copy of the action, not another use of the same one.
    EXPECT_NE(copy->Stop().action, code);
    EXPECT_EQ(copy->Start().action->Type(), ACTION_BEEP);
}

// --- widgets --------------------------------------------------------------

using KRFWidgets = KRFRecords;

struct SizeCase {
    int width, height, outWidth, outHeight;
};
// Each side is limited by itself, to 1 to 240 across and 1 to 219 down on the model the fixture
// selects. A size of 0 by 400 becomes 1 by 219, and negative sizes become 1.
class KRFWidgetSize : public KRFRecords, public ::testing::WithParamInterface<SizeCase> {};
TEST_P(KRFWidgetSize, ClampsToTheScreen) {
    const auto c = GetParam();
    Held button(new CKRFButton());
    button->SetSize(c.width, c.height);
    EXPECT_EQ(button->Width(), c.outWidth);
    EXPECT_EQ(button->Height(), c.outHeight);
}
INSTANTIATE_TEST_SUITE_P(Sizes, KRFWidgetSize,
                         ::testing::Values(SizeCase{0, 400, 1, 219}, SizeCase{300, 10, 240, 10},
                                           SizeCase{-5, -5, 1, 1}, SizeCase{240, 219, 240, 219}),
                         izav::test::CaseName);

TEST_F(KRFWidgets, DrawingOrderIsTopToBottomThenLeftToRight) {
    Held frame(new CKRFFrame());
    Held a(new CKRFButton()), b(new CKRFButton()), c(new CKRFButton()), d(new CKRFButton());
    // AddChild answers the number of children there were before, not the drawing position: `c`
    // gets 2 here and is still drawn first. ChildAt goes by y, then x, then order of adding, which
    // gives c, b, d, a.
    EXPECT_EQ(frame->AddChild(a.ptr, 10, 20), 0);
    EXPECT_EQ(frame->AddChild(b.ptr, 5, 20), 1);
    EXPECT_EQ(frame->AddChild(c.ptr, 0, 0), 2);
    EXPECT_EQ(frame->AddChild(d.ptr, 5, 20), 3); // same place as b: after it
    int32_t x = 0, y = 0;
    EXPECT_EQ(frame->ChildAt(0, &x, &y), c.ptr);
    EXPECT_EQ(frame->ChildAt(1), b.ptr);
    EXPECT_EQ(frame->ChildAt(2), d.ptr);
    EXPECT_EQ(frame->ChildAt(3, &x, &y), a.ptr);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 20);
    EXPECT_EQ(frame->ChildAt(4), nullptr);
    EXPECT_EQ(frame->ChildAt(-1), nullptr);
    // One use from the Held and one from the frame.
    EXPECT_EQ(a->UseCount(), 2);
    EXPECT_EQ(a->Parent(), frame.ptr);
}

TEST_F(KRFWidgets, ExtremePlacesSortWithoutOverflow) {
    Held frame(new CKRFFrame());
    Held a(new CKRFButton()), b(new CKRFButton());
    frame->AddChild(a.ptr, 0, 0);
    // The lowest 16-bit place must sort in front of 0, 0. Comparing by a 16-bit difference would
    // fail here, as 0 - (-32768) = 32768 does not fit and turns negative.
    frame->AddChild(b.ptr, -32768, -32768);
    EXPECT_EQ(frame->ChildAt(0), b.ptr);
}

TEST_F(KRFWidgets, AFrameHoldsAtMost255Children) {
    Held frame(new CKRFFrame());
    Held child(new CKRFButton());
    for (int i = 0; i < 255; ++i)
        ASSERT_EQ(frame->AddChild(child.ptr, i, 0), i);
    EXPECT_EQ(frame->AddChild(child.ptr, 0, 0), -1);
    EXPECT_EQ(frame->AddChild(nullptr, 0, 0), -1);
    EXPECT_EQ(frame->FreeSlots(), 0);
    // The same button was added 255 times and each place counts as a use; the Held makes 256. The
    // refused calls added none.
    EXPECT_EQ(child->UseCount(), 256);
}

TEST_F(KRFWidgets, AFrameCannotHoldItself) {
    Held outer(new CKRFFrame());
    Held inner(new CKRFFrame());
    EXPECT_EQ(outer->AddChild(outer.ptr, 0, 0), -1);
    ASSERT_EQ(outer->AddChild(inner.ptr, 0, 0), 0);
    // The check has to look through the nesting: `inner` already lies in `outer`, so this would
    // close a ring of frames whose uses keep one another alive for good.
    EXPECT_EQ(inner->AddChild(outer.ptr, 0, 0), -1);
    // The refused calls took no use, which leaves the one of the Held.
    EXPECT_EQ(outer->UseCount(), 1);
}

TEST_F(KRFWidgets, DefaultColoursOnGreyAndColourModels) {
    {
        Held b(new CKRFButton());
        EXPECT_EQ(b->Colour(0, 0, 3), 1u);
        EXPECT_EQ(b->Colour(1, 1, 2), 3u);
        Held f(new CKRFFrame());
        Held p(new CKRFPanel());
        EXPECT_EQ(f->Colour(0), 1u);
        EXPECT_EQ(p->Colour(1), 3u);
        // The same entry in two forms: its index is 3 and Colour16 gives 15 for it. On the colour
        // model further down, index 230 comes out as 1 from Colour16 and as 0 from Colour4.
        EXPECT_EQ(b->Colour16(1, 0, 1), 15);
        EXPECT_EQ(b->ColourIndex(1, 0, 1), 3);
        EXPECT_EQ(b->Colour4(0, 1, 0), 1);
        EXPECT_EQ(b->FontSizeCode(), 3);
    }
    TranslateApp().SelectModel(kColour);
    Held b(new CKRFButton());
    EXPECT_EQ(b->Colour(0, 0, 0), 172u);
    EXPECT_EQ(b->Colour(1, 0, 1), 215u);
    EXPECT_EQ(b->Colour(1, 1, 3), 215u);
    Held f(new CKRFFrame());
    Held p(new CKRFPanel());
    EXPECT_EQ(f->Colour(0), 86u);
    EXPECT_EQ(p->Colour(3), 215u);
    b->SetColour(0, 0, 4, 230); // entry 4 is entry 0
    EXPECT_EQ(b->ColourIndex(0, 0, 0), 230);
    EXPECT_EQ(b->Colour16(0, 0, 0), 1);
    EXPECT_EQ(b->Colour4(0, 0, 0), 0);
}

std::vector<uint8_t> SolidRecord(int width, int height) {
    // The first two bytes give the record's length of 8, then come width and height in two bytes
    // each. Their high bytes are fixed at 0, so sizes up to 255 can be expressed.
    return {0, 8, 0, static_cast<uint8_t>(width), 0, static_cast<uint8_t>(height), 0x1F, 0};
}

TEST_F(KRFWidgets, BitmapsBoundTheSize) {
    Held button(new CKRFButton());
    button->SetSize(200, 200);
    auto* bitmap = new CKRFBitmap(SolidRecord(40, 20));
    // A bitmap caps the size its widget already has: 200 by 200 shrinks to 40 by 20 as soon as
    // this one is set.
    button->SetBitmap(1, 0, bitmap);
    EXPECT_EQ(button->Width(), 40);
    EXPECT_EQ(button->Height(), 20);
    EXPECT_EQ(bitmap->UseCount(), 1);
    Held frame(new CKRFFrame());
    frame->SetSize(100, 100);
    frame->SetBitmap(bitmap);
    EXPECT_EQ(frame->Width(), 40);
    // Button and frame share one bitmap, each with a use of its own.
    EXPECT_EQ(bitmap->UseCount(), 2);
}

TEST_F(KRFWidgets, ButtonCloneCopiesContent) {
    CKRFDoc doc;
    Held button(new CKRFButton());
    button->SetSize(50, 30);
    button->SetLabel("Play");
    button->SetSecondText("second");
    button->SetFontSizeCode(5);
    button->SetColour(1, 1, 2, 0);
    button->SetStatusFieldProperties(1, 2, 3);
    // At 60 by 60 the bitmap is larger than the button, so the 50 by 30 set above stays.
    button->SetBitmap(0, 0, new CKRFBitmap(SolidRecord(60, 60)));
    auto* list = new CKRFActionList();
    list->Add(std::make_unique<CKRFActionDelay>(1));
    button->SetActionList(list);
    Held copy(static_cast<CKRFButton*>(button->Clone(&doc)));
    EXPECT_EQ(copy->Width(), 50);
    EXPECT_EQ(copy->Label(), "Play");
    EXPECT_EQ(copy->SecondText(), "second");
    EXPECT_EQ(copy->FontSizeCode(), 5);
    EXPECT_EQ(copy->Colour(1, 1, 2), 0u);
    EXPECT_EQ(copy->Gid(), 2u);
    // The clone shares the bitmap but gets an action list of its own, so a change to one button's
    // actions does not reach the other.
    EXPECT_EQ(copy->Bitmap(0, 0), button->Bitmap(0, 0));
    ASSERT_TRUE(copy->ActionList());
    EXPECT_NE(copy->ActionList(), list);
    EXPECT_EQ(copy->ActionList()->Count(), 1);
}

TEST_F(KRFWidgets, PanelCloneHasNoModuleAndClonedChildren) {
    CKRFModule module;
    auto* page = new CKRFPanel();
    page->SetName("Main");
    page->SetHidden(true);
    Held child(new CKRFButton());
    page->AddChild(child.ptr, 3, 4);
    module.AddPage(page);
    EXPECT_EQ(page->Module(), &module);
    Held copy(static_cast<CKRFPanel*>(page->Clone(nullptr)));
    // The source page belongs to `module`; its clone belongs to none until a module takes it. The
    // name, the hidden flag and the page state come along, and the child is cloned rather than
    // shared.
    EXPECT_EQ(copy->Module(), nullptr);
    EXPECT_EQ(copy->PageName(), "Main");
    EXPECT_TRUE(copy->IsHidden());
    EXPECT_TRUE(copy->IsPage());
    ASSERT_EQ(copy->ChildCount(), 1);
    EXPECT_NE(copy->ChildAt(0), child.ptr);
}

TEST_F(KRFWidgets, PageOutlivingItsModuleForgetsIt) {
    auto* page = new CKRFPanel();
    Held held(page);
    {
        CKRFModule module;
        module.AddPage(page);
    }
    // The Held keeps the page alive past the module, so the module has to clear the page's pointer
    // to it while ending, or this would read a dangling one. It also gives back its use, leaving
    // 1.
    EXPECT_EQ(page->Module(), nullptr);
    EXPECT_EQ(page->UseCount(), 1);
}

// --- modules --------------------------------------------------------------

using KRFModuleTest = KRFRecords;

TEST_F(KRFModuleTest, PagesGoInFrontOfBefore) {
    CKRFModule module;
    auto *a = new CKRFPanel(), *b = new CKRFPanel(), *c = new CKRFPanel();
    module.AddPage(a);
    module.AddPage(c);
    module.AddPage(b, c);
    // A null page is ignored and leaves no gap: the walk below meets three pages and then the end.
    module.AddPage(nullptr);
    EXPECT_EQ(module.BeginPages(), a);
    EXPECT_EQ(module.NextPage(), b);
    EXPECT_EQ(module.NextPage(), c);
    EXPECT_EQ(module.NextPage(), nullptr);
    EXPECT_TRUE(module.Contains(b));
}

TEST_F(KRFModuleTest, KeySlotsOutsideTheTableAreIgnored) {
    CKRFModule module;
    auto* list = new CKRFActionList();
    module.SetKeyActionList(20, list);
    module.SetKeyActionList(21, list);
    module.SetKeyActionList(-1, list);
    // Key slots run from 0 to 20. The calls for 21 and -1 stored nothing and took no use, so slot
    // 20 holds the only one.
    EXPECT_EQ(list->UseCount(), 1);
    EXPECT_EQ(module.KeyActionList(20), list);
    EXPECT_EQ(module.KeyActionList(21), nullptr);
    module.SetKeyLabel(21, "x");
    module.SetKeyLabel(0, "Power");
    EXPECT_EQ(module.KeyLabel(0), "Power");
    EXPECT_EQ(module.KeyLabel(21), "");
    EXPECT_EQ(module.KeyGid(3), 0);
    module.SetKeyActionList(20, nullptr); // releases and deletes the list
    // Index 3 lands in slot 1 and leaves slot 0 empty.
    module.SetBitmap(3, new CKRFBitmap(SolidRecord(1, 1)));
    EXPECT_NE(module.Bitmap(1), nullptr);
    EXPECT_EQ(module.Bitmap(0), nullptr);
}

TEST_F(KRFModuleTest, LazyIdsDrawFromTheCounterOnce) {
    // The counter is shared by the whole process, so it is reset before exact ids can be expected.
    TranslateApp().ResetIds();
    CKRFModule m;
    Held list(new CKRFActionList());
    // An id is drawn when it is first asked for, not on construction: the module was created first
    // but is asked second and gets 2. Asking the list again returns the id it already has.
    EXPECT_EQ(list->Id(), 1u);
    EXPECT_EQ(m.Id(), 2u);
    EXPECT_EQ(list->Id(), 1u);
}

// --- bitmaps --------------------------------------------------------------

using KRFBitmapTest = KRFRecords;

TEST_F(KRFBitmapTest, RegistryKeepsFirstRegistrationOrder) {
    auto& app = TranslateApp();
    auto* a = new CKRFBitmap(SolidRecord(1, 1));
    auto* b = new CKRFBitmap(SolidRecord(2, 2));
    auto* c = new CKRFBitmap(SolidRecord(3, 3));
    // A bitmap registers with its first use, so the order is c, a, b and not the order of
    // creation.
    for (CKRFBitmap* x : {c, a, b})
        x->AddUse();
    a->AddUse(); // a second use registers nothing new
    EXPECT_EQ(app.RegisteredBitmaps(), (std::vector<CKRFBitmap*>{c, a, b}));
    ASSERT_TRUE(app.MapBitmap(b, c));
    EXPECT_EQ(app.MappedBitmap(b), c);
    // This was the last use of `c`, so the bitmap is deleted and leaves the registry, and the
    // mapping that led to it goes too.
    c->Release(); // gone: b stands for itself again
    EXPECT_EQ(app.MappedBitmap(b), b);
    EXPECT_EQ(app.RegisteredBitmaps(), (std::vector<CKRFBitmap*>{a, b}));
    a->Release();
    // `a` had two uses, so one release keeps it registered; the next removes it.
    EXPECT_EQ(app.RegisteredBitmapCount(), 2u);
    a->Release();
    b->Release();
    EXPECT_EQ(app.RegisteredBitmapCount(), 0u);
}

TEST_F(KRFBitmapTest, DiscardKeepsABitmapInUse) {
    auto* bitmap = new CKRFBitmap(SolidRecord(1, 1));
    bitmap->AddUse();
    // A bitmap in use is refused and left alone, as the width read below shows. One without a use
    // is deleted.
    EXPECT_FALSE(CKRFBitmap::Discard(bitmap));
    EXPECT_EQ(bitmap->Width(), 1);
    bitmap->Release();
    EXPECT_TRUE(CKRFBitmap::Discard(new CKRFBitmap(SolidRecord(1, 1))));
}

TEST_F(KRFBitmapTest, RefusedRecordKeepsItsStatus) {
    auto* bitmap = new CKRFBitmap(std::vector<uint8_t>{0, 8, 0, 1, 0, 1, 0x07, 2});
    EXPECT_EQ(bitmap->DecodeStatus(), ZEVDecodeStatus::kUnsupported);
    EXPECT_EQ(bitmap->DeviceBitmap(), nullptr);
    EXPECT_EQ(bitmap->Size(), 0u);
    // The refused bitmap still exists as an object and never had a use, so it is discarded instead
    // of released.
    CKRFBitmap::Discard(bitmap);
}

TEST_F(KRFBitmapTest, ARecordInAFileIsViewedThereAndKeepsTheFile) {
    const std::vector<uint8_t> solid = SolidRecord(4, 4);
    // Three filler bytes, the 8-byte record and one more filler byte. The record starts at offset
    // 3 and its own length has to end it, since the file goes on behind it.
    auto file = std::make_shared<std::vector<uint8_t>>(3 + solid.size() + 1, uint8_t{0xEE});
    std::copy(solid.begin(), solid.end(), file->begin() + 3);
    // A weak pointer sees whether the file is still held without holding it itself.
    const std::weak_ptr<std::vector<uint8_t>> watch = file;
    auto* bitmap = new CKRFBitmap(std::shared_ptr<const std::vector<uint8_t>>(file), 3);
    const uint8_t* start = file->data() + 3;
    file.reset();
    bitmap->AddUse();
    ASSERT_TRUE(bitmap->IsValid());
    EXPECT_FALSE(watch.expired());
    // The same address as in the file shows that the record was not copied; the bitmap became the
    // file's sole owner with the reset above.
    EXPECT_EQ(bitmap->Data().data(), start);
    EXPECT_EQ(bitmap->Size(), solid.size());
    Held copy(new CKRFBitmap(solid));
    EXPECT_TRUE(bitmap->Equals(*copy.ptr));
    bitmap->Release();
    EXPECT_TRUE(watch.expired());

    // A refused record, or one past the file's end, keeps nothing.
    auto bad = std::make_shared<const std::vector<uint8_t>>(
        std::vector<uint8_t>{0, 8, 0, 1, 0, 1, 0x07, 2});
    const std::weak_ptr<const std::vector<uint8_t>> badWatch = bad;
    auto* refused = new CKRFBitmap(bad, 0);
    // Offset 9 lies beyond the 8 bytes of this file, which reads as a short record.
    auto* past = new CKRFBitmap(bad, 9);
    bad.reset();
    EXPECT_EQ(refused->DecodeStatus(), ZEVDecodeStatus::kUnsupported);
    EXPECT_EQ(past->DecodeStatus(), ZEVDecodeStatus::kShortRead);
    // The file is already gone while both bitmaps still exist, so neither kept a share of it.
    EXPECT_TRUE(badWatch.expired());
    CKRFBitmap::Discard(refused);
    CKRFBitmap::Discard(past);
}

TEST_F(KRFBitmapTest, EqualsComparesTheStoredRecord) {
    Held a(new CKRFBitmap(SolidRecord(4, 4)));
    Held b(new CKRFBitmap(SolidRecord(4, 4)));
    Held c(new CKRFBitmap(SolidRecord(4, 5)));
    EXPECT_TRUE(a->Equals(*b.ptr));
    EXPECT_FALSE(a->Equals(*c.ptr));
    EXPECT_EQ(a->Checksum(), b->Checksum());
}

TEST_F(KRFBitmapTest, DeviceBitmapFollowsTheModel) {
    const std::vector<uint8_t> colour = {0, 10, 0, 2, 0, 1, 0x07, 1, 86, 230};
    Held onGrey(new CKRFBitmap(colour));
    const ZEVImage* grey = onGrey->DeviceBitmap();
    // The same ten bytes are read according to the selected model, here as a solid image and on
    // the colour model as two pixels taken from the last two bytes, 86 and 230.
    ASSERT_TRUE(grey);
    EXPECT_FALSE(grey->colour); // a colour record on a grey model reads as solid
    TranslateApp().SelectModel(kColour);
    // A new bitmap is made after the model change, as the image is kept once it has been built.
    Held onColour(new CKRFBitmap(colour));
    const ZEVImage* image = onColour->DeviceBitmap();
    ASSERT_TRUE(image);
    EXPECT_TRUE(image->colour);
    EXPECT_EQ(image->pixels, (std::vector<uint8_t>{86, 230}));
    EXPECT_EQ(onColour->DeviceBitmap(), image); // cached
    // This ends the cached image, so `image` must not be used from here on; the next call builds
    // another.
    onColour->ReleaseDeviceBitmap();
    ASSERT_TRUE(onColour->DeviceBitmap());
}

} // namespace
