// The encoder of learned (timing) codes and of every code type that is not
// RC5, RC5x or RC6: the code is expanded into burst pairs, analysed into a
// timing table and a symbol stream, and cleaned or shortened until its SIF
// is small enough for the remote.
#pragma once

#include <cstdint>
#include <vector>

#include "translator/ircode/ircode_api.h"
#include "translator/ircode/irdcb.h"

namespace izav::ircode {

// Size rules of the result: the goal for a code without repeat part, and the
// hard limit after which the code is folded and shortened.
constexpr std::size_t kLearnedGoalSize = 81;
constexpr std::size_t kLearnedLimitSize = 120;

// The cleanup tolerance pairs of levels 1 to 3 (index 0 to 2), and the pair
// that decides whether two timing copies are two toggle variants.
const KPS_TolerancePair& CleanupTolerance(int level);
const KPS_TolerancePair& ToggleTolerance();

// True when the two words count as equal under (min, max, percent).
bool WordsEqual(int a, int b, int minDiff, int maxDiff, int percent);

// The repeated frame of a word list: false when fewer than r periods match.
bool FindRepetition(const uint16_t* words, int n, int r, const KPS_Tolerance& tolerance, int& start,
                    int& period);

// For a code without repeat part: the words before the repeated frame become
// the once part and one period the repeat part; with `recognise` the result
// is rewritten as a protocol code when one matches. Always 1.
int CleanupLearned(IRDCB& code, const KPS_TolerancePair& tolerance, bool recognise);

// One encoding pass: two timing copies (toggle variants when they differ),
// analysed into a SIF. False when the code cannot be written as a SIF.
bool EncodeCore(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif);

// How many data words of `code` the SIF reads back as other words (every
// word and one more when the counts or the carrier differ).
int WordsNotReadBack(const IRDCB& code, const std::vector<uint8_t>& sif);

// The encoding with the size rules: cleanup levels, then folding the repeat
// part into the once part and dropping pairs from the end.
bool EncodeLearned(const IRDCB& code, uint8_t& toggleCounter, std::vector<uint8_t>& sif);

} // namespace izav::ircode
