// Bounded fuzzing of the exports with random and mutated inputs: every call
// must return cleanly (the sanitizer build turns any stray access into a
// failure), and a failure must come with its error text.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "translator/ircode/ircode_api.h"

namespace {

// Texts from the library are released by the library, also when an ASSERT leaves the function
// early.
struct Freed {
    void operator()(void* p) const { KPS_FreeMemory(p); }
};

// A null text and an empty one both count as no error. The copy is freed on return.
bool HasLastError() {
    std::unique_ptr<char, Freed> text(KPS_GetLastError());
    return text != nullptr && text.get()[0] != '\0';
}

// One input through every export that takes SIF bytes.
void FuzzSif(const std::vector<uint8_t>& bytes) {
    const uint32_t length = uint32_t(bytes.size());
    // An empty vector may give a null pointer, which would test the null check instead. The
    // literal gives a real address to go with length 0.
    const unsigned char* data =
        bytes.empty() ? reinterpret_cast<const unsigned char*>("") : bytes.data();
    // The error is read at once, because the next export call may empty or replace it.
    if (KPS_IsSIFvalid(data, length) == 0) {
        EXPECT_TRUE(HasLastError());
    }
    std::unique_ptr<char, Freed> text(KPS_SIF2IR(data, length));
    if (text == nullptr) {
        EXPECT_TRUE(HasLastError());
    } else {
        // The decoder writes a text of the right form. A damaged SIF can
        // read back as a code that no SIF holds (a burst pair without
        // burst): the check then refuses it for the conversion's reason,
        // never for its form, and agrees with the conversion.
        const int valid = KPS_IsIRvalid(text.get());
        if (valid == 0) {
            std::unique_ptr<char, Freed> error(KPS_GetLastError());
            ASSERT_NE(error, nullptr) << text.get();
            EXPECT_STREQ(error.get(), "Error 000: Something went wrong, but I don't know what!")
                << text.get();
        }
        // A code without burst pairs is valid and stands for no SIF.
        const bool empty = std::string(text.get()).size() == 19;
        unsigned char* sif = nullptr;
        uint32_t sifLength = 0;
        // A text of 19 characters is four words and three blanks, so it has no data and the
        // conversion must return 0 even though the check returned 1.
        EXPECT_EQ(KPS_IR2SIF(text.get(), &sif, &sifLength), empty ? 0 : valid) << text.get();
        // Runs after a failure too; sif then still holds its initial null, which KPS_FreeMemory
        // accepts.
        KPS_FreeMemory(sif);
    }
    uint16_t irdcb[KPS_IRDCB_WORDS];
    // The length is capped because a plain cast would wrap: 65536 would become 0. The result is
    // not compared; the call is made to expose stray memory accesses.
    ZelSIF2HEX(data, uint16_t(length > 0xFFFF ? 0xFFFF : length), irdcb);
}

// Sends a text through the conversion and, if that succeeds, its bytes through FuzzSif, which
// converts them back and forth again.
void FuzzText(const std::string& text) {
    unsigned char* sif = nullptr;
    uint32_t length = 0;
    if (KPS_IR2SIF(text.c_str(), &sif, &length) == 1) {
        // These asserts return before the copy below, which reads length bytes from sif.
        ASSERT_NE(sif, nullptr);
        ASSERT_GT(length, 0u);
        ASSERT_LE(length, uint32_t(KPS_SIF_BLOCK_SIZE));
        // The copy is exactly length bytes long, so a read past the end leaves the vector's data
        // and the sanitizer can see it. In the larger library block it would go unnoticed.
        FuzzSif(std::vector<uint8_t>(sif, sif + length));
        KPS_FreeMemory(sif);
    } else {
        EXPECT_TRUE(HasLastError());
    }
}

std::string RandomCode(std::mt19937& random) {
    static const char* const kTypes[] = {"0000", "0100", "5000", "5001", "6000",
                                         "7000", "9000", "900a", "4000", "abcd"};
    // The 10 has to match the number of entries in kTypes.
    std::string text = kTypes[random() % 10];
    const int once = int(random() % 6), repeat = int(random() % 6);
    char word[16];
    std::snprintf(word, sizeof word, " %04x", unsigned(random() % 0x200));
    text += word;
    std::snprintf(word, sizeof word, " %04x %04x", unsigned(once), unsigned(repeat));
    text += word;
    // One word too few, the right number, or one too many: once 2 and repeat 1 give 5, 6 or 7
    // words. With both counts 0 it can be -1, and the loop then does not run.
    const int words = 2 * (once + repeat) + int(random() % 3) - 1;
    for (int i = 0; i < words; ++i) {
        std::snprintf(word, sizeof word, " %04x", unsigned(random() % 0x1000));
        text += word;
    }
    return text;
}

} // namespace

TEST(IrCodeFuzz, RandomAndMutatedTexts) {
    std::mt19937 random(20261218);
    // Besides hex digits it holds signs, x and blanks, which number parsers often accept but the
    // word rule does not. The sizeof minus 1 below leaves out the terminating zero.
    const char alphabet[] = "0123456789abcdefABCDEFxX+- \t\n";
    for (int i = 0; i < 2000; ++i) {
        std::string text = RandomCode(random);
        const int mutations = int(random() % 4);
        for (int m = 0; m < mutations && !text.empty(); ++m)
            text[random() % text.size()] = alphabet[random() % (sizeof alphabet - 1)];
        if (random() % 8 == 0)
            text.resize(random() % (text.size() + 1));
        FuzzText(text);
    }
    // Without blanks this still reads as 25,000 words, far more than the 512 data words the parser
    // takes.
    FuzzText(std::string(100000, '0'));
    FuzzText("0000 006d 0000 0000" + std::string(5000, ' '));
}

TEST(IrCodeFuzz, TruncatedAndFlippedProtocolSifs) {
    std::mt19937 random(7);
    for (const char* code :
         {"5000 0000 0000 0001 0005 0023", "5001 0000 0000 0002 001f 007f 003f 0000",
          "6000 0000 0000 0001 00ff 0001"}) {
        unsigned char* sif = nullptr;
        uint32_t length = 0;
        ASSERT_EQ(KPS_IR2SIF(code, &sif, &length), 1);
        const std::vector<uint8_t> valid(sif, sif + length);
        KPS_FreeMemory(sif);
        // Tries every prefix, from no bytes up to the intact SIF.
        for (std::size_t cut = 0; cut <= valid.size(); ++cut)
            FuzzSif(std::vector<uint8_t>(valid.begin(), valid.begin() + long(cut)));
        for (int i = 0; i < 1500; ++i) {
            std::vector<uint8_t> bytes = valid;
            // Two flips may hit the same bit and cancel out, so a copy can come out undamaged.
            // FuzzSif allows for that, as it does not demand a refusal.
            const int flips = 1 + int(random() % 4);
            for (int f = 0; f < flips; ++f)
                bytes[random() % bytes.size()] ^= uint8_t(1u << (random() % 8));
            FuzzSif(bytes);
        }
    }
}

TEST(IrCodeFuzz, RandomBytes) {
    std::mt19937 random(99);
    for (int i = 0; i < 3000; ++i) {
        std::vector<uint8_t> bytes(random() % 160);
        for (auto& b : bytes)
            b = uint8_t(random());
        // About half of the inputs of two bytes or more get the expected first two bytes; random
        // ones would nearly always be refused there and never reach the later checks.
        if (bytes.size() >= 2 && random() % 2) {
            bytes[0] = 0x00;
            bytes[1] = 0x0F;
            if (bytes.size() >= 5)
                bytes[3] &= 0x7F;
        }
        FuzzSif(bytes);
    }
}

TEST(IrCodeFuzz, RandomLearnedCodes) {
    std::mt19937 random(31337);
    for (int i = 0; i < 400; ++i) {
        const bool unmodulated = random() % 4 == 0;
        const unsigned pairs = 1 + random() % 200;
        // once runs from 0 to pairs and repeat takes the rest, so the counts match the words
        // written, at most 400. The parser has no reason to refuse these texts, and the conversion
        // itself is put to the test.
        const unsigned once = random() % (pairs + 1);
        char word[40];
        std::snprintf(word, sizeof word, "%04x %04x %04x %04x", unmodulated ? 0x100u : 0u,
                      unmodulated ? 13u : unsigned(random() % 300), once, pairs - once);
        std::string text = word;
        // One limit per code: 1 makes all durations zero, 3000 allows up to 2999.
        const unsigned spread = 1 + random() % 3000;
        for (unsigned w = 0; w < 2 * pairs; ++w) {
            std::snprintf(word, sizeof word, " %04x", unsigned(random() % spread));
            text += word;
        }
        FuzzText(text);
    }
}
