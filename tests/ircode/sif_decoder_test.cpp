/*
 * Decodes SIF byte blocks, some built by the protocol encoders and some written by hand, and
 * checks the IRDCB words, the selected variant or the refusal that results. Hand-made blocks come
 * from MakeSif, which puts a marker and symbol stream behind literal header and table bytes. Some
 * tests call a single stage, such as NormaliseGap, ConvertPulseCode, DecompressSIF or SIFToIRDCB,
 * while others run DecodeSIF or the exported functions from end to end. The toggle is held by the
 * caller and passed by reference, so successive decodes can share it.
 */
#include <gtest/gtest.h>

#include "support/case_names.h"
#include "support/ircode/kps_blocks.h"
#include "support/ircode/sif_items.h"
#include "translator/ircode/ircode_api.h"
#include "translator/ircode/protocol_encoders.h"
#include "translator/ircode/sif_decoder.h"

using namespace izav::ircode;
using izav::ircode::test::Mark;
using izav::ircode::test::StreamItem;
using izav::ircode::test::Sym;
using izav::ircode::test::ThroughTheExports;

namespace {

// A SIF from a header, a table and a stream written by the callback.
std::vector<uint8_t> MakeSif(std::vector<uint8_t> head,
                             const std::function<void(SifStreamWriter&)>& stream) {
    // The writer works on head itself, so the stream lands right behind the table. Nothing is
    // added afterwards: a callback that wants a complete code has to write the 0xDF end marker
    // too.
    SifStreamWriter w(head);
    stream(w);
    return head;
}

// A function that returns a value cannot use ASSERT, so a refused SIF is recorded as a failure and
// the test goes on with whatever is in out.
IRDCB Decode(const std::vector<uint8_t>& sif, uint8_t& toggle) {
    IRDCB out;
    EXPECT_TRUE(DecodeSIF(sif.data(), sif.size(), toggle, out));
    return out;
}

} // namespace

TEST(SifDecoder, RC5DecodesToItsFieldsInBothVariants) {
    const auto sif = EncodeRC5(0x0001);
    uint8_t toggle = 0;
    // Both rounds share one toggle, and the fields must come out the same in each. The high byte
    // of the encoder's argument returns in data[0] and the low byte in data[1]: 0x0001 gives 0 and
    // 1.
    for (int round = 0; round < 2; ++round) {
        const IRDCB code = Decode(sif, toggle);
        EXPECT_EQ(code.details, 0x5000);
        EXPECT_EQ(code.data[0], 0);
        EXPECT_EQ(code.data[1], 1);
    }
}

struct ExportCase {
    const char* text;
};
class ProtocolRoundTrip : public ::testing::TestWithParam<ExportCase> {};
TEST_P(ProtocolRoundTrip, HexToSifToHexGivesTheSameText) {
    EXPECT_EQ(ThroughTheExports(GetParam().text), GetParam().text);
}
// The comparison is on text, so cases must be spelled as the library prints them: lower-case words
// of four digits, one space apart. The fourth word counts pairs, so 0001 is followed by two words
// and 0002 by four.
INSTANTIATE_TEST_SUITE_P(Codes, ProtocolRoundTrip,
                         ::testing::Values(ExportCase{"5000 0000 0000 0001 0005 0023"},
                                           ExportCase{"5000 0000 0000 0001 0000 0063"},
                                           ExportCase{"5000 0000 0000 0001 001f 007f"},
                                           ExportCase{"5001 0000 0000 0002 0007 0046 0021 0000"},
                                           ExportCase{"5001 0000 0000 0002 001f 003f 003f 0000"},
                                           ExportCase{"6000 0000 0000 0001 0012 0034"},
                                           ExportCase{"6000 0000 0000 0001 00ff 0000"}),
                         izav::test::CaseName);

// Selectors 0 and 1 each cut out one variant, while 0xFF keeps both and so returns the input
// bytes.
TEST(SifDecoder, DecompressSelectsTheVariant) {
    const auto sif = EncodeRC5(0);
    std::vector<uint8_t> first, second, both;
    ASSERT_TRUE(DecompressSIF(sif, 1, 0, first));
    ASSERT_TRUE(DecompressSIF(sif, 1, 1, second));
    ASSERT_TRUE(DecompressSIF(sif, 1, 0xFF, both));
    EXPECT_EQ(both, sif);
    std::vector<StreamItem> a, b;
    // The stream starts at 8, after six header bytes and two table entries. A single 0x3F in each
    // result shows that just one variant's frame was kept.
    ASSERT_TRUE(test::ReadStreamItems(first, 8, SymbolWidth::One, a));
    ASSERT_TRUE(test::ReadStreamItems(second, 8, SymbolWidth::One, b));
    EXPECT_EQ(std::count(a.begin(), a.end(), Mark(0x3F)), 1);
    EXPECT_EQ(std::count(b.begin(), b.end(), Mark(0x3F)), 1);
    EXPECT_EQ(a.back(), Mark(0xDF));
    EXPECT_EQ(b.back(), Mark(0xDF));
    EXPECT_NE(a, b); // the toggle bit differs
    EXPECT_LE(first.size(), kDecompressArea);
}

TEST(SifDecoder, RepetitionPeriodBecomesAPause) {
    // Modulated, 274 ns base, gap format A, gap is the repetition period.
    auto sif = MakeSif({0x00, 0x0F, 0x68, 0x02, 100, 0x88, 0x20, 0x40}, [](SifStreamWriter& w) {
        w.PutLiteral(0x3F, 0);
        w.PutLiteral(0xAF, 0);
        for (unsigned s : {0u, 1u, 0u})
            w.PutSymbol(s, 1);
        w.PutLiteral(0xDF, 1);
    });
    ASSERT_TRUE(NormaliseGap(sif));
    // Bit 0x04 of byte 2 tells a pause from a repetition period. It is clear in 0x68 and must be
    // set after the conversion, which is also why the second call below changes nothing.
    EXPECT_EQ(sif[2] & 0x04, 0x04);
    // 8 big units minus (32 + 64 + 32) time units of 27,400 ns.
    const int64_t rest = 8 * 2244608 - 128 * 27400;
    // In numbers: 17,956,864 ns for the period less 3,507,200 ns for the three durations leaves a
    // pause of 14,449,664 ns.
    EXPECT_EQ(sif[5], EncodeGap(rest, {561152, 2244608}));
    EXPECT_TRUE(NormaliseGap(sif)); // already a pause: unchanged
}

TEST(SifDecoder, WithoutGapTheFirstOffTimeIsRepeatedAndAllIsOncePart) {
    const auto sif = MakeSif({0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20}, [](SifStreamWriter& w) {
        w.PutLiteral(0x3F, 0);
        for (int i = 0; i < 3; ++i)
            w.PutSymbol(0, 1);
        w.PutLiteral(0xDF, 1);
    });
    // Three symbols make on, off, on. The missing fourth word, data[3], takes the value of the
    // first off-time, data[1], which completes two pairs; with no gap code in byte 5, both count
    // as once part.
    IRDCB code;
    ASSERT_TRUE(SIFToIRDCB(sif, code));
    EXPECT_EQ(code.details, 0x0000);
    EXPECT_EQ(code.carrier, 113);
    EXPECT_EQ(code.onceCtr, 2);
    EXPECT_EQ(code.repeatCtr, 0);
    EXPECT_EQ(code.data[3], code.data[1]);
}

TEST(SifDecoder, AStreamWithoutFrameMarkerFails) {
    // Header and table match the preceding test, which decodes; what differs in kind is that no
    // 0x3F opens the frame.
    const auto sif = MakeSif({0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20}, [](SifStreamWriter& w) {
        w.PutSymbol(0, 1);
        w.PutSymbol(0, 1);
        w.PutLiteral(0xDF, 1);
    });
    IRDCB code;
    EXPECT_FALSE(SIFToIRDCB(sif, code));
}

TEST(SifDecoder, PulseFormBecomesModulatedWithMappedGaps) {
    const auto sif = MakeSif({0x00, 0x0F, 0x9C, 0x01, 3, 0x00, 176}, [](SifStreamWriter& w) {
        w.PutLiteral(0x3F, 0);
        w.PutSymbol(0, 1);
        w.PutLiteral(0xBF, 1);
        // A gap value follows its 0xBF marker as eight bits, whereas table symbols here take one
        // bit.
        w.PutSymbol(45, 8);
        w.PutSymbol(0, 1);
        w.PutLiteral(0xBF, 1);
        w.PutSymbol(70, 8);
        w.PutLiteral(0xDF, 1);
    });
    const auto out = ConvertPulseCode(sif);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 9),
              (std::vector<uint8_t>{0x00, 0x0F, 0x6C, 0x01, 0x08, 0x00, 0x02, 0x3F, 0x4F}));
    std::vector<StreamItem> items;
    ASSERT_TRUE(test::ReadStreamItems(out, 7, SymbolWidth::One, items));
    std::vector<unsigned> gaps;
    // The value sought is the item after each 0xBF. Writing the bound as i + 1 keeps that access
    // in range and also holds for an empty list, where size() - 1 would wrap.
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
        if (items[i] == Mark(0xBF))
            gaps.push_back(items[i + 1].value);
    // Each pulse symbol gets gap 19, each explicit gap its mapped code.
    EXPECT_EQ(gaps, (std::vector<unsigned>{19, 39, 19, 59}));
    // DecodeSIF gets the unconverted bytes, so it has to reach the modulated form by itself.
    uint8_t toggle = 0;
    IRDCB code;
    EXPECT_TRUE(DecodeSIF(sif.data(), sif.size(), toggle, code));
    EXPECT_EQ(code.details, 0x0000); // modulated now
}

TEST(SifDecoder, SectionOffsetsLocateTheFirstSection) {
    // Offsets only: one distance of 1 byte; a junk byte sits before section 1.
    std::vector<uint8_t> rc5 = EncodeRC5(0x0105);
    std::vector<uint8_t> sif(rc5.begin(), rc5.begin() + 8);
    // Bit 0x20 of byte 3 announces the offset list and turns 0x02 into 0x22. Count and distance
    // then occupy bytes 8 and 9, the junk byte is 10, and section 1 starts at 11. The selected
    // variant drops the list, so its byte 3 is 0x02 again.
    sif[3] |= 0x20;
    sif.push_back(1);    // count
    sif.push_back(1);    // distance
    sif.push_back(0x00); // the byte before section 1
    sif.insert(sif.end(), rc5.begin() + 8, rc5.end());
    std::vector<uint8_t> variant;
    ASSERT_TRUE(DecompressSIF(sif, 1, 0, variant));
    EXPECT_EQ(variant[3], 0x02);
    uint8_t toggle = 0;
    const IRDCB code = Decode(sif, toggle);
    EXPECT_EQ(code.details, 0x5000);
    EXPECT_EQ(code.data[0], 1);
    EXPECT_EQ(code.data[1], 5);

    // A distance beyond the end: no variant is selected, the SIF is read as
    // it stands.
    const std::vector<uint8_t> far = {0x00, 0x0F, 0x6E, 0x22, 101,  0xA8,
                                      0x20, 0x40, 0x01, 0xF0, 0x3F, 0xDF};
    // The distance 0xF0 is 240 bytes, in a SIF of 12.
    EXPECT_FALSE(DecompressSIF(far, 1, 0, variant));
}

struct HostileSif {
    const char* what;
    std::vector<uint8_t> bytes;
};
class SifDecoderRefuses : public ::testing::TestWithParam<HostileSif> {};
TEST_P(SifDecoderRefuses, HostileInput) {
    const auto& c = GetParam();
    uint8_t toggle = 0;
    IRDCB code;
    // A preset value no case would produce: finding it afterwards shows that a refused SIF leaves
    // the caller's block untouched.
    code.details = 0x4242;
    EXPECT_FALSE(DecodeSIF(c.bytes.data(), c.bytes.size(), toggle, code)) << c.what;
    EXPECT_EQ(code.details, 0x4242) << c.what;
}
// Most cases depart from a decodable block in one respect. For the symbol case, 0x02 read bit by
// bit contains a 1, but a table of one entry knows only symbol 0.
INSTANTIATE_TEST_SUITE_P(
    Table, SifDecoderRefuses,
    ::testing::Values(HostileSif{"empty", {}},
                      HostileSif{"header only", {0x00, 0x0F, 0x6C, 0x01, 100, 0x00}},
                      HostileSif{"16 entries", {0x00, 0x0F, 0x6C, 0x10, 100, 0x00, 0x3F, 0xDF}},
                      HostileSif{"multiplier 0",
                                 {0x00, 0x0F, 0x6C, 0x01, 0, 0x00, 0x20, 0x3F, 0xDF}},
                      HostileSif{"no end", {0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20, 0x3F, 0x00}},
                      HostileSif{"symbol beyond the table",
                                 {0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20, 0x3F, 0x02, 0xDF, 0x00}},
                      HostileSif{"zero divisor (multiplier 1, format B)",
                                 {0x00, 0x0F, 0x40, 0x01, 1, 0x85, 0x20, 0x3F, 0xAF, 0x00, 0xDF}},
                      HostileSif{"section count beyond the end",
                                 {0x00, 0x0F, 0x6E, 0x22, 101, 0xA8, 0x20, 0x40, 0x30}}),
    izav::test::CaseName);

TEST(SifDecoder, TheCallersBytesStayUnchanged) {
    const auto sif = EncodeRC6(1, 2);
    // NormaliseGap edits its vector in place, so decoding has to work on bytes of its own; the
    // export gets this copy and sif stays as the reference.
    std::vector<uint8_t> copy = sif;
    uint16_t irdcb[KPS_IRDCB_WORDS];
    ASSERT_EQ(ZelSIF2HEX(copy.data(), uint16_t(copy.size()), irdcb), 1);
    EXPECT_EQ(copy, sif);
    EXPECT_EQ(irdcb[0], 0x6000);
}

TEST(SifDecoder, MarkersWithoutMeaningForTheWalkAreSkippedWhole) {
    auto stream = [](bool extras) {
        return MakeSif({0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20}, [&](SifStreamWriter& w) {
            w.PutLiteral(0x3F, 0);
            if (extras) {
                w.PutLiteral(0x8F, 0);
                w.PutLiteral(0xCF, 0);
                // This byte belongs to the 0xCF marker and must be skipped with it, or the walk
                // would go on reading in the middle of the marker's data.
                w.PutSymbol(0xFF, 8); // the value of marker 12
                w.PutLiteral(0x9F, 0);
            }
            for (int i = 0; i < 3; ++i)
                w.PutSymbol(0, 1);
            w.PutLiteral(0xDF, 1);
        });
    };
    IRDCB plain, withExtras;
    ASSERT_TRUE(SIFToIRDCB(stream(false), plain));
    ASSERT_TRUE(SIFToIRDCB(stream(true), withExtras));
    EXPECT_EQ(withExtras, plain);
}

TEST(SifDecoder, TooManyWordsFail) {
    // 700 symbols: more words than the block holds.
    const auto sif = MakeSif({0x00, 0x0F, 0x6C, 0x01, 100, 0x00, 0x20}, [](SifStreamWriter& w) {
        w.PutLiteral(0x3F, 0);
        // Apart from its length this is the three-symbol stream that decodes above, so the refusal
        // can only come from the word limit.
        for (int i = 0; i < 700; ++i)
            w.PutSymbol(0, 1);
        w.PutLiteral(0xDF, 1);
    });
    IRDCB code;
    EXPECT_FALSE(SIFToIRDCB(sif, code));
}
