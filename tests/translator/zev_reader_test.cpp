// The record readers on small files: the layouts' edge cases, the sharing
// rules, the jump rules of both model families, the header checks with their
// messages and the progress of the chain walk.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeinfo>

#include "support/case_names.h"
#include "support/temp_home.h"
#include "support/translator/zev_builder.h"
#include "support/translator/zev_load.h"
#include "translator/config/krf_action_list.h"
#include "translator/config/krf_bitmap.h"
#include "translator/config/krf_doc.h"
#include "translator/config/krf_ircode.h"
#include "translator/config/krf_load_context.h"
#include "translator/config/krf_module.h"
#include "translator/config/krf_reader_versions.h"
#include "translator/config/krf_widgets.h"
#include "translator/config/translate_app.h"

namespace {

using namespace izav::test::zev;

constexpr uint32_t kOlder = 0x00000001; // older page-jump rules
// Bit 17 is set here. Such versions carry one more header word at 60, so the builder's first
// record starts at 64.
constexpr uint32_t kNewer = 0x00020001;

// A file of one home module, built by `fill`, which returns the module
// record to add; the module is the head of chain 0.
std::vector<uint8_t> HomeFile(uint32_t version,
                              const std::function<ModuleRecord(ZevBuilder&)>& fill) {
    // The order matters because records refer to each other by file position. `fill` adds the
    // records the module needs and puts their positions into the ModuleRecord, then the module is
    // written, and only then is its own position known for the head of chain 0. Chains other than
    // 0 keep no module.
    ZevBuilder b(version);
    const ModuleRecord m = fill(b);
    b.SetChain(0, b.AddModule(m));
    return b.Bytes();
}

// A home module whose own action list holds `entries` (added by `fill`).
std::vector<uint8_t> ListFile(uint32_t version,
                              const std::function<std::vector<Entry>(ZevBuilder&)>& fill) {
    // `fill` runs before AddActionList, so timers, codes or modules that the entries name already
    // have positions. An empty vector still writes a list record, which is how a test gets a list
    // of count zero instead of no list.
    return HomeFile(version, [&](ZevBuilder& b) {
        ModuleRecord m;
        const auto entries = fill(b);
        m.actionList = b.AddActionList(entries);
        return m;
    });
}

// A home module with one page of the children that `fill` adds.
std::vector<uint8_t> PageFile(uint32_t version,
                              const std::function<std::vector<Child>(ZevBuilder&)>& fill) {
    // The four panel values are the position of the next panel, the position of the name, the
    // hidden flag and the children. The two zeros therefore give a single page without a name.
    return HomeFile(version, [&](ZevBuilder& b) {
        ModuleRecord m;
        const auto children = fill(b);
        m.firstPanel = b.AddPanel({0, 0, false, children});
        return m;
    });
}

// Loads the bytes once, on construction, and keeps the document alive for the checks. The pointers
// the accessors hand out belong to objects of the loaded document, so they must not be used after
// the Loaded object is gone.
class Loaded {
public:
    // The load runs in the body, after `ok` and `error` have had their initial values. Starting it
    // from an earlier member's initialiser would let those initial values overwrite the result.
    explicit Loaded(const std::vector<uint8_t>& bytes) { ok = LoadZevBytes(doc, bytes, &error); }
    // The accessors build on one another and give null when the load left no module, so a test
    // should assert `ok` before it follows them. List() is also null for a module without an
    // action list.
    CKRFModule* Home() const { return doc.FirstModule(0); }
    CKRFActionList* List() const { return Home() ? Home()->ActionList() : nullptr; }
    CKRFPanel* Page() const { return Home() ? Home()->FirstPage() : nullptr; }

    // The tests reach the document directly for questions about membership, such as ContainsModule
    // and ContainsPage.
    CKRFDoc doc;
    bool ok = false;
    std::string error;
};

// --- strings ----------------------------------------------------------------

struct StringCase {
    // Written as it stands, independent of how many characters `bytes` has, so a case can claim a
    // length that its text does not match.
    uint8_t lengthByte;
    std::string bytes;
    std::string expected;
};
class ZevStrings : public ::testing::TestWithParam<StringCase> {};
// The module name serves as the probe, since it is a plain string position in the record. A reader
// that took 0x80 as 128 characters would run on into the string "after" and show up in the
// comparison.
TEST_P(ZevStrings, LengthByteDecidesTheText) {
    const auto c = GetParam();
    Loaded l(HomeFile(kNewer, [&](ZevBuilder& b) {
        ModuleRecord m;
        m.name = b.AddRawString(c.lengthByte, c.bytes);
        b.AddString("after"); // the characters that follow are no part of it
        return m;
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.Home()->Name(), c.expected);
}
// A length byte with its top bit set gives no text: 0x80 is empty although "abc" follows, and so
// is 0xFF. 127 is therefore the longest string. Zero bytes inside the text are kept, which is why
// that case is built with an explicit size of 5; from the bare literal, std::string would stop
// after "a".
INSTANTIATE_TEST_SUITE_P(
    Bytes, ZevStrings,
    ::testing::Values(StringCase{0x80, "abc", ""}, StringCase{0xFF, "", ""},
                      StringCase{0x00, "", ""}, StringCase{3, "abc", "abc"},
                      StringCase{5, std::string("a\0b\0c", 5), std::string("a\0b\0c", 5)},
                      StringCase{127, std::string(127, 'x'), std::string(127, 'x')}),
    izav::test::CaseName);

// --- action lists and entries ----------------------------------------------

TEST(ZevActionList, CountZeroIsAnEmptyList) {
    // A list record with no entries must still produce a list object. Null stands for a holder
    // without a list, and callers tell the two apart.
    Loaded l(ListFile(kNewer, [](ZevBuilder&) { return std::vector<Entry>{}; }));
    ASSERT_TRUE(l.ok);
    ASSERT_NE(l.List(), nullptr);
    EXPECT_EQ(l.List()->Count(), 0);
    EXPECT_FALSE(l.List()->IsUsed());
}

// Flag bit 0x80 marks a module record that is not built. Both kinds of alias to it are dropped
// without failing the load, and the entry after them is still read, so the list ends with the
// delay as entry 0.
TEST(ZevActionList, AliasesOfAModuleNotBuiltYieldNothing) {
    Loaded l(ListFile(kNewer, [](ZevBuilder& b) {
        ModuleRecord unbuilt;
        unbuilt.flags = 0x80;
        const uint32_t m = b.AddModule(unbuilt);
        return std::vector<Entry>{KeyAliasEntry(m, 1), DeviceAliasEntry(m), DelayEntry(7)};
    }));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.List()->Count(), 1);
    EXPECT_EQ(l.List()->At(0)->Type(), ACTION_DELAY);
}

// The valid delay placed first shows that the failure is not limited to the bad entry: the whole
// load is refused and no module is kept. 10 is the first value past the last known type, 9, and
// 0xFF the largest a byte can hold.
TEST(ZevActionList, AnActionTypeAboveNineFailsTheLoad) {
    for (uint8_t type : {10, 11, 0xFF}) {
        Loaded l(ListFile(kNewer, [&](ZevBuilder&) {
            return std::vector<Entry>{DelayEntry(1), Entry{type, 0, 0}};
        }));
        EXPECT_FALSE(l.ok) << int(type);
        EXPECT_EQ(l.error, "") << "a failed record read sets no message";
        EXPECT_EQ(l.doc.ModuleCount(), 0);
    }
}

// The second module is written first because its position goes into both the link and the alias of
// the first. Its place in the file is thus the reverse of its place in the chain, and the alias
// must lead to it by position alone.
TEST(ZevActionList, AliasOfAModuleLaterInItsChainIsThatModule) {
    ZevBuilder b(kNewer);
    ModuleRecord first, second;
    second.name = b.AddString("second");
    const uint32_t secondAt = b.AddModule(second);
    first.next = secondAt;
    first.actionList = b.AddActionList({DeviceAliasEntry(secondAt)});
    b.SetChain(0, b.AddModule(first));
    b.SetChain(1, b.AddModule({}));
    Loaded l(b.Bytes());
    ASSERT_TRUE(l.ok);
    // The second module of the home chain is not listed, yet stays alive.
    auto* alias = static_cast<CKRFActionAlias*>(l.List()->At(0));
    // Reading the name proves that the target is a built module and not just a pointer that
    // differs from null. The document does not count it among its modules, so ContainsModule is no
    // test of whether an alias target may be used.
    ASSERT_NE(alias->TargetModule(), nullptr);
    EXPECT_FALSE(l.doc.ContainsModule(alias->TargetModule()));
    EXPECT_EQ(alias->TargetModule()->Name(), "second");
}

// Jumps: (entry type, target) x model family.
enum class Result { kNothing, kTargetSet, kJumpAction };
// One jump entry and what it should become. The value 1 for `target` is replaced by the page's
// position once the builder has assigned it, because that position is not known when the cases are
// listed.
struct JumpCase {
    uint8_t type;
    uint32_t target; // 1: the page
    bool older;
    Result result;
};
class ZevJumps : public ::testing::TestWithParam<JumpCase> {};
// Each case puts one jump entry into the home module's list and checks both places a jump can end
// up: the list's own jump target, or an action in the list. Checking the other place as well makes
// sure that the jump is not recorded twice.
TEST_P(ZevJumps, SetTheTargetOrBecomeAnAction) {
    const auto c = GetParam();
    uint32_t pageAt = 0;
    Loaded l(HomeFile(c.older ? kOlder : kNewer, [&](ZevBuilder& b) {
        ModuleRecord m;
        pageAt = b.AddPanel({});
        m.firstPanel = pageAt;
        // The page is added before the list, so `pageAt` already holds its position here.
        m.actionList = b.AddActionList({JumpEntry(c.type, c.target == 1 ? pageAt : c.target)});
        return m;
    }));
    ASSERT_TRUE(l.ok);
    // The special targets are cast straight from the file's word to KRFJumpTarget::Kind, so this
    // relies on the enum having the same values as the words in the file. Renumbering the enum
    // would break these cases. For kNothing the value is computed but not compared.
    const KRFJumpTarget expected = c.target == 1
                                       ? KRFJumpTarget::Page(l.Page())
                                       : KRFJumpTarget::Special(KRFJumpTarget::Kind(c.target));
    CKRFActionList* list = l.List();
    switch (c.result) {
    case Result::kNothing:
        EXPECT_EQ(list->Count(), 0);
        EXPECT_FALSE(list->JumpTarget().IsSet());
        break;
    case Result::kTargetSet:
        EXPECT_EQ(list->Count(), 0);
        EXPECT_EQ(list->JumpTarget(), expected);
        break;
    case Result::kJumpAction:
        ASSERT_EQ(list->Count(), 1);
        ASSERT_EQ(list->At(0)->Type(), ACTION_JUMP);
        EXPECT_EQ(static_cast<CKRFActionJump*>(list->At(0))->Target(), expected);
        EXPECT_FALSE(list->JumpTarget().IsSet());
        break;
    }
}
// On newer models types 3 and 9 act alike: both set the list's target, and back and forward are
// dropped. On older models type 3 sets the target, back and forward included, while type 9 becomes
// a jump action in the list and leaves the target unset.
INSTANTIATE_TEST_SUITE_P(TypesTargetsFamilies, ZevJumps,
                         ::testing::Values(JumpCase{3, kNoTarget, false, Result::kTargetSet},
                                           JumpCase{3, kNextPage, false, Result::kTargetSet},
                                           JumpCase{3, kPreviousPage, false, Result::kTargetSet},
                                           JumpCase{3, kGoBack, false, Result::kNothing},
                                           JumpCase{3, kGoForward, false, Result::kNothing},
                                           JumpCase{3, 1, false, Result::kTargetSet},
                                           JumpCase{3, kNoTarget, true, Result::kTargetSet},
                                           JumpCase{3, kGoBack, true, Result::kTargetSet},
                                           JumpCase{3, kGoForward, true, Result::kTargetSet},
                                           JumpCase{3, 1, true, Result::kTargetSet},
                                           JumpCase{9, kNextPage, false, Result::kTargetSet},
                                           JumpCase{9, kGoBack, false, Result::kNothing},
                                           JumpCase{9, 1, false, Result::kTargetSet},
                                           JumpCase{9, kNoTarget, true, Result::kJumpAction},
                                           JumpCase{9, kGoBack, true, Result::kJumpAction},
                                           JumpCase{9, kPreviousPage, true, Result::kJumpAction},
                                           JumpCase{9, 1, true, Result::kJumpAction}),
                         izav::test::CaseName);

// A list has one target, which types 3 and 9 both write. Next page is replaced by previous page,
// and the final entry, go back, yields nothing on these models, so it neither sets nor clears the
// target. The result is previous page, the last entry that counts.
TEST(ZevJumps, TheLastJumpEntryWinsOnNewerModels) {
    Loaded l(ListFile(kNewer, [](ZevBuilder&) {
        return std::vector<Entry>{JumpEntry(3, kNextPage), JumpEntry(9, kPreviousPage),
                                  JumpEntry(3, kGoBack)};
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.List()->JumpTarget().kind, KRFJumpTarget::kPreviousPage);
}

// Actions add up where a target would be overwritten, so the second jump does not replace the
// first.
TEST(ZevJumps, TwoTypeNineEntriesAreTwoActionsOnOlderModels) {
    Loaded l(ListFile(kOlder, [](ZevBuilder&) {
        return std::vector<Entry>{JumpEntry(9, kNextPage), JumpEntry(9, kGoForward)};
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.List()->Count(), 2);
}

// The module's list jumps to the second page, which the page chain also reaches through the first
// page's link. Comparing pointers shows that both ways lead to one object; a second copy made for
// the jump would pass a check by name but fail here.
TEST(ZevJumps, APageFirstReachedByAJumpIsTheModulesPage) {
    Loaded l(HomeFile(kNewer, [](ZevBuilder& b) {
        ModuleRecord m;
        const uint32_t second = b.AddPanel({0, b.AddString("second"), false, {}});
        m.firstPanel = b.AddPanel({second, b.AddString("first"), false, {}});
        m.actionList = b.AddActionList({JumpEntry(3, second)});
        return m;
    }));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.Home()->PageCount(), 2);
    EXPECT_EQ(l.List()->JumpTarget().page, l.Home()->Pages()[1]);
}

// No module's page chain leads to this panel, so it has no module and is not among the document's
// pages. It must still be readable through the jump target, so code that follows a jump has to
// allow for a null Module().
TEST(ZevJumps, APageReachedOnlyByAJumpLivesWithTheDocument) {
    Loaded l(ListFile(kNewer, [](ZevBuilder& b) {
        const uint32_t page = b.AddPanel({0, b.AddString("lone"), false, {}});
        return std::vector<Entry>{JumpEntry(3, page)};
    }));
    ASSERT_TRUE(l.ok);
    CKRFPanel* page = l.List()->JumpTarget().page;
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->PageName(), "lone");
    EXPECT_EQ(page->Module(), nullptr);
    EXPECT_FALSE(l.doc.ContainsPage(page));
}

// --- timers -----------------------------------------------------------------

struct TimerEntryCase {
    // The version matters because a type 9 jump is an action of its own on older models only.
    uint32_t version;
    Entry entry; // second word 1: the timer itself
    // Whether the start entry gives the timer an action. The timer itself is kept in either case.
    bool yields;
};
class ZevTimerEntries : public ::testing::TestWithParam<TimerEntryCase> {};
// The entry under test is the timer's start and a beep is its stop. The beep must survive each
// time, which shows that a dropped start entry ends neither the reading of the timer nor the load.
TEST_P(ZevTimerEntries, EntriesThatNeedAListOrNestATimerYieldNothing) {
    const auto c = GetParam();
    Loaded l(ListFile(c.version, [&](ZevBuilder& b) {
        // Position() is where AddTimer will write next, so it is the timer's own position as long
        // as nothing is added in between. A timer that names itself can be made in no other way
        // here, since its entry is needed before the record exists.
        const uint32_t timer = b.Position();
        Entry e = c.entry;
        if (e.second == 1)
            e.second = timer;
        b.AddTimer({1, 2, 3, 4, e, BeepEntry(0x0A0FA064)});
        return std::vector<Entry>{TimerEntry(timer)};
    }));
    ASSERT_TRUE(l.ok);
    ASSERT_EQ(l.List()->Count(), 1);
    auto* timer = static_cast<CKRFActionTimer*>(l.List()->At(0));
    EXPECT_EQ(timer->Start().action != nullptr, c.yields);
    EXPECT_NE(timer->Stop().action, nullptr);
    EXPECT_FALSE(l.List()->JumpTarget().IsSet()) << "a timer's entry touches no list";
}
// A start entry must be able to stand alone as an action. A type 3 jump, and type 9 on newer
// models, would only set the target of a list, and a timer entry has none. A timer inside a timer
// is refused, which also ends the self reference that would otherwise recurse without end.
INSTANTIATE_TEST_SUITE_P(Entries, ZevTimerEntries,
                         ::testing::Values(TimerEntryCase{kNewer, TimerEntry(1), false},
                                           TimerEntryCase{kOlder, TimerEntry(1), false},
                                           TimerEntryCase{kNewer, JumpEntry(3, kNextPage), false},
                                           TimerEntryCase{kOlder, JumpEntry(3, kNextPage), false},
                                           TimerEntryCase{kNewer, JumpEntry(9, kNextPage), false},
                                           TimerEntryCase{kOlder, JumpEntry(9, kNextPage), true},
                                           TimerEntryCase{kNewer, DelayEntry(5), true}),
                         izav::test::CaseName);

// --- IR codes ---------------------------------------------------------------

TEST(ZevIRCode, WordsPastTheStoreAreCut) {
    // The record holds 600 words and the store 516, so index 515 is the last one kept and index
    // 516 reads as zero although the file has 0x1234 there. Size() gives 12 and not the 1032 bytes
    // of the stored words, so it must not be used to tell how much was stored. Both versions are
    // run because each has its own reader.
    for (uint32_t version : {kNewer, 0x00060001u}) {
        Loaded l(ListFile(version, [](ZevBuilder& b) {
            std::vector<uint16_t> words(600, 0x1234);
            words[0] = 0x0000;
            words[1] = 0x0073;
            words[2] = 0;
            words[3] = 1;
            return std::vector<Entry>{IRCodeEntry(b.AddIRCode({0, 0, 0, 0, 0, words}))};
        }));
        ASSERT_TRUE(l.ok) << std::hex << version;
        auto* code = static_cast<CKRFActionIRCode*>(l.List()->At(0));
        EXPECT_EQ(code->Word(515), 0x1234);
        EXPECT_EQ(code->Word(516), 0);
        EXPECT_EQ(code->Size(), 12u);
    }
}

// The same code of six words under a length that may not fit it; `length` is handed to the builder
// in place of a length worked out from the words.
struct ShortCodeCase {
    uint32_t version;
    int length;
    bool loads;
};
class ZevIRCodeLength : public ::testing::TestWithParam<ShortCodeCase> {};
// A length too small for the record's fixed fields must fail the load. If it were accepted, taking
// the fields off the length would leave a negative rest for the words.
TEST_P(ZevIRCodeLength, RecordsTooShortForTheirFieldsAreRefused) {
    const auto c = GetParam();
    Loaded l(ListFile(c.version, [&](ZevBuilder& b) {
        const uint32_t at = b.AddIRCode({0, 0, 0, 0, 0, {0x5000, 0x0072, 1, 0, 0, 1}, c.length});
        return std::vector<Entry>{IRCodeEntry(at)};
    }));
    EXPECT_EQ(l.ok, c.loads);
}
INSTANTIATE_TEST_SUITE_P(
    Lengths, ZevIRCodeLength,
    ::testing::Values(ShortCodeCase{kNewer, 0, false}, ShortCodeCase{kNewer, 1, false},
                      ShortCodeCase{kNewer, 5, false}, ShortCodeCase{kNewer, 18, true},
                      ShortCodeCase{0x00060001, 11, false}, ShortCodeCase{0x00060001, 24, true}),
    izav::test::CaseName);

// Two separate list records name the same code record. The reader makes one code object for it,
// and UseCount() is 2 because two lists hold it. This differs from two holders of one list record,
// where the count stays 1.
TEST(ZevIRCode, DatabaseIdsAndSharingInA60201File) {
    Loaded l(HomeFile(0x00060201, [](ZevBuilder& b) {
        ModuleRecord m;
        const uint32_t code = b.AddIRCode({0, 0x0102, 0x0304, 5, 6, {0x5000, 0x0072, 1, 0, 0, 1}});
        m.actionList = b.AddActionList({IRCodeEntry(code)});
        m.keyLists = {{0, b.AddActionList({IRCodeEntry(code)})}};
        return m;
    }));
    ASSERT_TRUE(l.ok);
    auto* code = static_cast<CKRFActionIRCode*>(l.List()->At(0));
    EXPECT_EQ(l.Home()->KeyActionList(0)->At(0), code);
    EXPECT_EQ(code->UseCount(), 2);
    uint16_t brand = 0, set = 0;
    uint8_t device = 0, function = 0;
    // FirstCodeIds fills its four output arguments from the list's code. The ids were given
    // different values, so two that were swapped or read at the wrong offset would be noticed.
    ASSERT_TRUE(CKRFDoc::FirstCodeIds(l.List(), brand, set, device, function));
    EXPECT_EQ(brand, 0x0102);
    EXPECT_EQ(set, 0x0304);
    EXPECT_EQ(device, 5);
    EXPECT_EQ(function, 6);
}

// Holders of one list record hold lists of their own (each is a record of
// its own in the XML) that share the record's actions; a list changed first
// takes a copy. A list that jumps is read anew for each holder.
TEST(ZevActionList, HoldersOfOneRecordShareItsActions) {
    uint32_t pageAt = 0;
    Loaded l(HomeFile(kNewer, [&](ZevBuilder& b) {
        ModuleRecord m;
        const uint32_t code = b.AddIRCode({0, 0x1A, 0x200, 5, 9, {0x5000, 0x0072, 1, 0, 0, 1}});
        // One record for both the module's own list and key 0. It mixes a delay and a beep with an
        // IR code, because a copy treats the code differently from the delay.
        const uint32_t plain =
            b.AddActionList({DelayEntry(300), IRCodeEntry(code), BeepEntry(0x0A03E880)});
        pageAt = b.AddPanel({0, 0, false, {}});
        const uint32_t jumping = b.AddActionList({DelayEntry(1), JumpEntry(3, pageAt)});
        m.firstPanel = pageAt;
        m.actionList = plain;
        m.keyLists = {{0, plain}, {1, jumping}, {2, jumping}};
        return m;
    }));
    ASSERT_TRUE(l.ok) << l.error;
    // The two lists are different objects, yet each of their three actions is the same pointer.
    CKRFActionList* own = l.List();
    CKRFActionList* key = l.Home()->KeyActionList(0);
    ASSERT_NE(own, key);
    ASSERT_EQ(key->Count(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(own->At(i), key->At(i)) << i;
    EXPECT_TRUE(own->SharesActions());
    // Still 1 although two lists show the code, because they share a single set of actions and the
    // set counts as one user.
    EXPECT_EQ(static_cast<CKRFActionIRCode*>(own->At(1))->UseCount(), 1);
    // Keys 1 and 2 name one record that contains a jump, so each list has a delay of its own and
    // nothing is shared.
    EXPECT_NE(l.Home()->KeyActionList(1)->At(0), l.Home()->KeyActionList(2)->At(0));
    EXPECT_FALSE(l.Home()->KeyActionList(1)->SharesActions());

    // The change that forces the copy. Afterwards the key's list has 4 actions and the module's
    // still has 3, the delay exists twice with the value 300 in the key's copy, and the IR code is
    // one object now used by two sets, so its count rises from 1 to 2. Action pointers taken from
    // a list before such a change may no longer be the ones it holds.
    key->Add(std::make_unique<CKRFActionDelay>(7));
    EXPECT_FALSE(own->SharesActions());
    EXPECT_EQ(own->Count(), 3);
    EXPECT_EQ(key->Count(), 4);
    EXPECT_NE(own->At(0), key->At(0));
    EXPECT_EQ(static_cast<const CKRFActionDelay*>(key->At(0))->Delay(), 300u);
    EXPECT_EQ(own->At(1), key->At(1)); // IR codes are shared anyway
    EXPECT_EQ(static_cast<CKRFActionIRCode*>(own->At(1))->UseCount(), 2);
}

// --- widgets ----------------------------------------------------------------

struct ChildKindCase {
    // The child's kind byte as it stands in the file.
    uint8_t kind;
    int widgetKind; // 0: skipped
};
class ZevChildKinds : public ::testing::TestWithParam<ChildKindCase> {};
// The second child is a plain button that is read in each case. It shows that a skipped child does
// not end the list: 2 children are expected where the first is kept and 1 where it is skipped.
TEST_P(ZevChildKinds, KindByteChoosesTheRecord) {
    const auto c = GetParam();
    Loaded l(PageFile(kNewer, [&](ZevBuilder& b) {
        const uint32_t record = c.kind == 1 ? b.AddButton({}) : b.AddFrame({});
        return std::vector<Child>{{3, 4, record, c.kind}, {9, 9, b.AddButton({}), 1}};
    }));
    ASSERT_TRUE(l.ok);
    const int expected = c.widgetKind ? 2 : 1;
    ASSERT_EQ(l.Page()->ChildCount(), expected);
    if (c.widgetKind) {
        EXPECT_EQ(l.Page()->ChildAt(0)->Kind(), c.widgetKind);
    }
}
// Exactly 1 is a button, and the other values below 0x80 are frames, from 0 up to 0x7F. With the
// top bit set the child is skipped whatever the lower bits say, so 0x81 is not taken for a button.
INSTANTIATE_TEST_SUITE_P(Kinds, ZevChildKinds,
                         ::testing::Values(ChildKindCase{1, CB_BUTTON}, ChildKindCase{0, CB_FRAME},
                                           ChildKindCase{2, CB_FRAME},
                                           ChildKindCase{0x7F, CB_FRAME}, ChildKindCase{0x81, 0},
                                           ChildKindCase{0x80, 0}),
                         izav::test::CaseName);

// Widgets and bitmaps follow opposite rules. A frame record named by two children gives two
// frames, since each child has its own place on the page. A bitmap record gives one object however
// many widgets name it, while a second record with equal contents stays a separate bitmap: sharing
// goes by position, not by contents.
TEST(ZevWidgets, AFrameNamedTwiceIsTwoFramesAndEqualBitmapsStayTwo) {
    uint32_t frame = 0;
    Loaded l(PageFile(kNewer, [&](ZevBuilder& b) {
        const uint32_t one = b.AddSolidBitmap(20, 10, 2);
        const uint32_t two = b.AddSolidBitmap(20, 10, 2);
        frame = b.AddFrame({30, 30, 0, one, 0, {}, {}});
        ButtonRecord button;
        // The order is Bitmap(0, 0), (0, 1), (1, 0), (1, 1), so `one` is expected at (0, 0) and
        // (1, 0), and `two` at (0, 1).
        button.bitmaps = {one, two, one, 0};
        return std::vector<Child>{
            {0, 0, frame, 2}, {0, 50, frame, 2}, {0, 90, b.AddButton(button), 1}};
    }));
    ASSERT_TRUE(l.ok);
    CKRFPanel* page = l.Page();
    ASSERT_EQ(page->ChildCount(), 3);
    EXPECT_NE(page->ChildAt(0), page->ChildAt(1));
    auto* button = static_cast<CKRFButton*>(page->ChildAt(2));
    EXPECT_NE(button->Bitmap(0, 0), button->Bitmap(0, 1));
    EXPECT_EQ(button->Bitmap(0, 0), button->Bitmap(1, 0));
    EXPECT_EQ(button->Bitmap(0, 0), static_cast<CKRFFrame*>(page->ChildAt(0))->Bitmap());
}

TEST(ZevWidgets, ABitmapAmongPagesOfOtherRecordsStaysWholeAfterTheLoad) {
    // 240 x 320, one bit a pixel, uncompressed: a record over several pages
    // of memory, with pages of strings before and after it.
    std::vector<uint8_t> record = {0, 0, 0, 240, 320 >> 8, 320 & 0xFF, 0x18, 0};
    // 240 * 320 / 8 gives 9600 bytes after the 8 of the record's head. The pattern varies with n,
    // so a part that was shifted or replaced would not compare equal.
    for (int n = 0; n < 240 * 320 / 8; ++n)
        record.push_back(static_cast<uint8_t>(n * 7 ^ (n >> 5)));
    // The size can be filled in only once the data is there. The record is 9608 bytes, or 0x2588,
    // stored high byte first as 0x25 and 0x88.
    record[0] = static_cast<uint8_t>(record.size() >> 8);
    record[1] = static_cast<uint8_t>(record.size());
    Loaded l(PageFile(kNewer, [&](ZevBuilder& b) {
        for (int i = 0; i < 1000; ++i)
            b.AddString("before the bitmap");
        ButtonRecord button;
        button.bitmaps = {b.AddBitmap(record), 0, 0, 0};
        for (int i = 0; i < 1000; ++i)
            b.AddString("after the bitmap");
        return std::vector<Child>{{0, 0, b.AddButton(button), 1}};
    }));
    ASSERT_TRUE(l.ok);
    CKRFBitmap* bitmap = static_cast<CKRFButton*>(l.Page()->ChildAt(0))->Bitmap(0, 0);
    ASSERT_TRUE(bitmap);
    // The vector handed to Loaded was a temporary and is gone by now, so Data() must rest on
    // memory that outlives the load.
    EXPECT_TRUE(std::ranges::equal(bitmap->Data(), record));
    const ZEVImage* image = bitmap->DeviceBitmap();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 240);
    EXPECT_EQ(image->height, 320);
}

// The word 4 bytes into the panel record holds two things: its top bit hides the page and the rest
// is the position of the name. A reader that did not mask the bit would look for the name at
// 0x80001234, far past the end of the file.
TEST(ZevWidgets, HiddenBitAndNamePositionShareThePanelWord) {
    ZevBuilder b(kNewer);
    // Pads the file so that the next string lands at 0x1234. The subtraction is unsigned and needs
    // a current position below that; it would wrap to a huge size otherwise.
    b.AddBytes(std::vector<uint8_t>(0x1234 - b.Position(), 0));
    ASSERT_EQ(b.AddString("named"), 0x1234u);
    ModuleRecord m;
    m.firstPanel = b.AddPanel({});
    b.Patch32(m.firstPanel + 4, 0x80001234);
    b.SetChain(0, b.AddModule(m));
    Loaded l(b.Bytes());
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.Page()->IsHidden());
    EXPECT_EQ(l.Page()->PageName(), "named");
}

struct FontCase {
    uint8_t code;
    int expected;
};
class ZevFontCodes : public ::testing::TestWithParam<FontCase> {};
// The same code goes into a button and a frame, because each record type has its own font byte and
// both must be limited in the same way.
TEST_P(ZevFontCodes, CodesPastTheTableAreItsLastFont) {
    const auto c = GetParam();
    Loaded l(PageFile(kNewer, [&](ZevBuilder& b) {
        ButtonRecord button;
        button.fontCode = c.code;
        FrameRecord frame;
        frame.fontCode = c.code;
        return std::vector<Child>{{0, 0, b.AddButton(button), 1}, {0, 40, b.AddFrame(frame), 2}};
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(static_cast<CKRFButton*>(l.Page()->ChildAt(0))->FontSizeCode(), c.expected);
    EXPECT_EQ(static_cast<CKRFFrame*>(l.Page()->ChildAt(1))->FontSizeCode(), c.expected);
}
// Codes 0 to 6 are kept, and 7 and above become 6. The values 200 and 255 also catch a byte read
// as signed, which would turn negative and slip under an upper limit.
INSTANTIATE_TEST_SUITE_P(Codes, ZevFontCodes,
                         ::testing::Values(FontCase{0, 0}, FontCase{1, 1}, FontCase{6, 6},
                                           FontCase{7, 6}, FontCase{200, 6}, FontCase{255, 6}),
                         izav::test::CaseName);

// The colour records' bytes stand in reverse entry order.
TEST(ZevWidgets, ColourButtonBytesAreEntriesThreeToZero) {
    for (uint32_t version : {0x00000B01u, 0x00060301u}) {
        uint32_t button = 0;
        ZevBuilder b(version);
        ModuleRecord m;
        button = b.AddButton({});
        // Writes 10, 20, 30, 40 at offsets 34 to 37. Entry e is read from 34 + (3 - e), so entry 3
        // is 10 and entry 0 is 40.
        for (uint8_t i = 0; i < 4; ++i)
            b.Patch8(button + 34 + i, static_cast<uint8_t>(10 * (i + 1)));
        const uint32_t frame = b.AddFrame({});
        // The frame's four bytes start at offset 17 and run the same way: 50 at offset 17 is entry
        // 3, and 53 at offset 20 is entry 0.
        for (uint8_t i = 0; i < 4; ++i)
            b.Patch8(frame + 17 + i, static_cast<uint8_t>(50 + i));
        m.firstPanel = b.AddPanel({0, 0, false, {{0, 0, button, 1}, {0, 60, frame, 2}}});
        b.SetChain(0, b.AddModule(m));
        Loaded l(b.Bytes());
        ASSERT_TRUE(l.ok);
        auto* read = static_cast<CKRFButton*>(l.Page()->ChildAt(0));
        EXPECT_EQ(read->Colour(0, 0, 3), 10u);
        EXPECT_EQ(read->Colour(0, 0, 2), 20u);
        EXPECT_EQ(read->Colour(0, 0, 1), 30u);
        EXPECT_EQ(read->Colour(0, 0, 0), 40u);
        auto* readFrame = static_cast<CKRFFrame*>(l.Page()->ChildAt(1));
        EXPECT_EQ(readFrame->Colour(3), 50u);
        EXPECT_EQ(readFrame->Colour(0), 53u);
    }
}

// This version packs four entries of two bits into one byte. 0xE4 is 11 10 01 00 in binary, so
// entries 0 to 3 read 3, 2, 1, 0. Four different values show the order; a reader starting from the
// low bits would give 0, 1, 2, 3.
TEST(ZevWidgets, GreyColourByteHoldsEntryZeroInTheTopBits) {
    ZevBuilder b(0x00000A01);
    const uint32_t button = b.AddButton({});
    b.Patch8(button + 34, 0xE4);
    ModuleRecord m;
    m.firstPanel = b.AddPanel({0, 0, false, {{0, 0, button, 1}}});
    b.SetChain(0, b.AddModule(m));
    Loaded l(b.Bytes());
    ASSERT_TRUE(l.ok);
    auto* read = static_cast<CKRFButton*>(l.Page()->ChildAt(0));
    for (int e = 0; e < 4; ++e)
        EXPECT_EQ(read->Colour(0, 0, e), static_cast<uint32_t>(3 - e));
}

// --- modules ----------------------------------------------------------------

struct FlagCase {
    uint32_t version;
    uint8_t flags;
    bool flag4;
};
class ZevModuleFlags : public ::testing::TestWithParam<FlagCase> {};
// Bit 0x10 is read as kFlag4 in the versions whose high half is 6 and ignored in the others, while
// 0x40, 0x20, 0x02 and 0x01 mean the same in each version listed. Bit 0x80 is left out of the
// cases: such a module is not built, and Home() would be null.
TEST_P(ZevModuleFlags, BitFourCountsInTheSixFamilyOnly) {
    const auto c = GetParam();
    Loaded l(HomeFile(c.version, [&](ZevBuilder&) {
        ModuleRecord m;
        m.flags = c.flags;
        return m;
    }));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.Home()->GetFlag(CKRFModule::kFlag4), c.flag4);
    EXPECT_EQ(l.Home()->IsTemplate(), (c.flags & 0x40) != 0);
    EXPECT_EQ(l.Home()->IsReadOnly(), (c.flags & 0x01) != 0);
    EXPECT_EQ(l.Home()->GetFlag(CKRFModule::kFlag2), (c.flags & 0x20) != 0);
    EXPECT_EQ(l.Home()->GetFlag(CKRFModule::kFlag3), (c.flags & 0x02) != 0);
}
// 0x6F sets each bit below 0x80 except 0x10, so it shows that kFlag4 does not depend on its
// neighbours. 0x43 sets the template, kFlag3 and read-only bits in an older file and leaves kFlag2
// clear.
INSTANTIATE_TEST_SUITE_P(
    Versions, ZevModuleFlags,
    ::testing::Values(FlagCase{0x00000001, 0x10, false}, FlagCase{0x00000A01, 0x10, false},
                      FlagCase{0x00000B01, 0x10, false}, FlagCase{0x00060001, 0x10, true},
                      FlagCase{0x00060201, 0x10, true}, FlagCase{0x00060301, 0x10, true},
                      FlagCase{0x00060001, 0x6F, false}, FlagCase{0x00000001, 0x43, false}),
    izav::test::CaseName);

// A file without modules is valid, not a failure. The name and the flags of the header record must
// still reach the document; the value 2 in that record is what makes it read-only.
TEST(ZevModules, AllChainHeadsZeroLoadAnEmptyConfiguration) {
    ZevBuilder b(kNewer);
    b.SetHeaderRecord(b.AddHeaderRecord(2));
    b.SetName(b.AddString("nothing"));
    Loaded l(b.Bytes());
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.doc.ModuleCount(), 0);
    EXPECT_EQ(l.doc.Name(), "nothing");
    EXPECT_TRUE(l.doc.IsReadOnly());
}

// Records a progress value each time a module is built.
class ProgressReader : public CKRFReader {
public:
    using CKRFReader::CKRFReader;
    // The value is taken before the base class does the work, so it is the progress on entry to
    // each module. Calls with `create` false build nothing and are not recorded.
    CKRFModule* ReadModule(uint32_t& pos, bool create) override {
        if (create)
            seen.push_back(TranslateApp().GetProgress());
        return CKRFReader::ReadModule(pos, create);
    }
    std::vector<int> seen;
};

// The modules are linked backwards, third to first, since each record needs the position of the
// one after it. The chain then has three modules for the range from 5 to 95, so each takes 90 / 3
// = 30 steps: 5, 35 and 65 on entry, and 95 when the last is done.
TEST(ZevModules, ProgressStepsOverTheModulesOfAllChains) {
    ZevBuilder b(kNewer);
    const uint32_t third = b.AddModule({});
    const uint32_t second = b.AddModule(ModuleLinkedTo(third));
    b.SetChain(0, b.AddModule(ModuleLinkedTo(second)));
    const auto bytes = b.Bytes();
    // The reader is driven directly here and not through a document, so the test selects the model
    // itself. The selection lives in the shared TranslateApp(), and it is set back to 0 so that
    // later tests do not inherit it.
    TranslateApp().SelectModel(kNewer);
    CKRFLoadContext context;
    ProgressReader reader(context);
    EXPECT_TRUE(reader.Load(bytes));
    TranslateApp().SelectModel(0);
    EXPECT_EQ(reader.seen, (std::vector<int>{5, 35, 65}));
    EXPECT_EQ(TranslateApp().GetProgress(), 95);

    // Only the first module of the home chain reaches the document.
    Loaded l(bytes);
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.doc.ModuleCount(), 1);
}

// The labels leave a gap from 2 to 6 on purpose. A reader that packed the labels it found, instead
// of keeping each at its key, would put L7 at key 2.
TEST(ZevModules, SixtyThreeOhOneLabelsAndExtender) {
    Loaded l(HomeFile(0x00060301, [](ZevBuilder& b) {
        ModuleRecord m;
        for (int k : {0, 1, 7, 8})
            m.keyLabels[k] = b.AddString("L" + std::to_string(k));
        // Ten of the 21 key slots get an empty list. These must come back as lists without
        // actions, while slots 10 to 20 come back as null.
        for (int k = 0; k < 10; ++k)
            m.keyLists[k] = b.AddActionList({});
        m.extender = 9;
        return m;
    }));
    ASSERT_TRUE(l.ok);
    for (int k = 0; k < 21; ++k) {
        const bool labelled = k == 0 || k == 1 || k == 7 || k == 8;
        EXPECT_EQ(l.Home()->KeyLabel(k), labelled ? "L" + std::to_string(k) : "") << k;
        EXPECT_EQ(l.Home()->KeyActionList(k) != nullptr, k < 10) << k;
    }
    EXPECT_EQ(l.Home()->RfExtender(), 9);
}

// --- readers of the version words ---------------------------------------------

template <class T> bool ReaderIs(uint32_t version) {
    // typeid on the object compares the exact class, so a reader derived from T does not pass for
    // T. That matters because a more general reader would load some files of a special version
    // with wrong fields. The null check comes first, as typeid of a dereferenced null pointer
    // throws.
    CKRFLoadContext context;
    const auto reader = KRFCreateRecordReader(version, context);
    return reader && typeid(*reader) == typeid(T);
}

// Several words share a reader: 0x00020001 and 0x00080001 use the same one as 0x00000001, and
// 0x00060401 the one of 0x00060001. Having a reader does not mean that a file loads, as the header
// cases refuse version 0x60401.
TEST(ZevReaders, EachVersionWordHasItsReader) {
    EXPECT_TRUE(ReaderIs<CKRFReader>(0x00000001));
    EXPECT_TRUE(ReaderIs<CKRFReader>(0x00020001));
    EXPECT_TRUE(ReaderIs<CKRFReader>(0x00080001));
    EXPECT_TRUE(ReaderIs<CKRFReaderA01>(0x00000A01));
    EXPECT_TRUE(ReaderIs<CKRFReaderB01>(0x00000B01));
    EXPECT_TRUE(ReaderIs<CKRFReader60001>(0x00060001));
    EXPECT_TRUE(ReaderIs<CKRFReader60001>(0x00060401));
    EXPECT_TRUE(ReaderIs<CKRFReader60201>(0x00060201));
    EXPECT_TRUE(ReaderIs<CKRFReader60301>(0x00060301));
    CKRFLoadContext context;
    // Words close to known ones, such as 0x00000B00 beside 0x00000B01, must give null and not the
    // nearest reader.
    for (uint32_t none : {0x00000000u, 0x00000B00u, 0x00060101u, 0xFFFFFFFFu})
        EXPECT_EQ(KRFCreateRecordReader(none, context), nullptr) << std::hex << none;
}

// --- the file header ----------------------------------------------------------

struct HeaderCase {
    const char* what;
    // Changes a valid file in place, so that each case differs from a loadable one by its own
    // damage.
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* error;
};
class ZevHeader : public ::testing::TestWithParam<HeaderCase> {};
// Besides the message, a refused file must leave the shared state as if nothing had been opened:
// progress ends at 100, no model row stays selected and no bitmap stays registered.
TEST_P(ZevHeader, IsRefusedWithItsMessage) {
    auto bytes = ZevFixture(0x00060001);
    GetParam().damage(bytes);
    Loaded l(bytes);
    EXPECT_FALSE(l.ok);
    EXPECT_EQ(l.error, GetParam().error);
    EXPECT_EQ(TranslateApp().GetProgress(), 100);
    EXPECT_EQ(TranslateApp().FileModelRow(), 0);
    EXPECT_EQ(TranslateApp().RegisteredBitmapCount(), 0u);
}
// The cases also fix the order of the checks. The magic stands at 32 to 35 and the version at 36
// to 39, yet an unknown version with a wrong magic gives no message, so the version is judged
// first. A file cut at 58 or 62 reports error 001 although its size word is wrong too, so reading
// the header comes before the size comparison that gives error 005.
INSTANTIATE_TEST_SUITE_P(
    Damages, ZevHeader,
    ::testing::Values(
        HeaderCase{"magic 4B 52 46 01", [](auto& b) { b[35] = 0x01; },
                   "Error 007: Magic-id of file is wrong!"},
        HeaderCase{"magic ZEV", [](auto& b) { b[32] = 'Z', b[33] = 'E', b[34] = 'V'; },
                   "Error 007: Magic-id of file is wrong!"},
        HeaderCase{"version 0x60401", [](auto& b) { b[37] = 0x06, b[38] = 0x04; }, ""},
        HeaderCase{"unknown version and wrong magic", [](auto& b) { b[38] = 0x07, b[35] = 1; }, ""},
        HeaderCase{"version 0", [](auto& b) { b[37] = 0, b[39] = 0; }, ""},
        HeaderCase{"shorter than its size word", [](auto& b) { b.pop_back(); },
                   "Error 005: Headers of this file have wrong size!"},
        HeaderCase{"cut before the extra header word", [](auto& b) { b.resize(62); },
                   "Error 001: Error occured during load of ZEV file!"},
        HeaderCase{"cut in the chain heads", [](auto& b) { b.resize(58); },
                   "Error 001: Error occured during load of ZEV file!"},
        HeaderCase{"cut in the version word", [](auto& b) { b.resize(39); }, ""}),
    izav::test::CaseName);

TEST(ZevHeader, TheExtraWordDoesNotMoveTheHeaderRecord) {
    // Bit 17 versions carry a word at 60; the header record stays named at 44.
    ZevBuilder b(kNewer);
    // The header ends at 64 in this version, which confirms that the word at 60 belongs to it and
    // that the patch below hits no record.
    ASSERT_EQ(b.Position(), 64u);
    // All bits set make a position far outside the file, so a reader that took this word for the
    // header record's position could not find the flag checked at the end.
    b.Patch32(60, 0xFFFFFFFF);
    b.SetHeaderRecord(b.AddHeaderRecord(4));
    Loaded l(b.Bytes());
    ASSERT_TRUE(l.ok);
    EXPECT_TRUE(l.doc.HomePageFlag());
}

// The file starts with a valid fixture and is then stretched to one byte over the limit. Its size
// word no longer matches either, which alone would give error 005, so error 001 shows that the
// limit was applied first.
TEST(ZevHeader, AFileOverTheSizeLimitIsNotRead) {
    const auto dir = izav::test::MakeTempDir("zev");
    const auto path = dir / "big.zev";
    WriteFileBytes(path, ZevFixture(kNewer));
    std::filesystem::resize_file(path, CKRFLoadContext::kMaxFileSize + 1);
    CKRFDoc doc;
    // The last error is shared by the whole program, so text left by an earlier test could
    // otherwise satisfy the check.
    TranslateApp().ClearLastError();
    EXPECT_FALSE(doc.LoadZEV(path));
    EXPECT_EQ(TranslateApp().GetLastErrorText(),
              "Error 001: Error occured during load of ZEV file!");
    std::filesystem::remove_all(dir);
}

} // namespace
