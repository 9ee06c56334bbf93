#include <gtest/gtest.h>

#include <vector>

#include "palette/Color.h"
#include "palette/ColorTable.h"
#include "palette/Random.h"

TEST(RandomSource, FirstValuesOfARun) {
  TRandomSource source;
  EXPECT_EQ(source.Next(), 0x15A);
  EXPECT_EQ(source.Next(), 0xD3689E);
  EXPECT_EQ(source.Next(), 0x60AC1588);
}

TEST(RandomSource, FirstColoursOfARun) {
  TRandomSource source;
  EXPECT_EQ(source.Color(), 0x5A9E88);
  EXPECT_EQ(source.Color(), 0x1C96D6);
}

TEST(RandomSource, ValuesNeverHaveTheTopBitSet) {
  TRandomSource source;
  for (int i = 0; i < 100000; ++i) ASSERT_GE(source.Next(), 0);
}

TEST(ColorRules, ComplementAndParityCaption) {
  EXPECT_EQ(ComplementColor(clBlack), clWhite);
  EXPECT_EQ(ParityCaptionColor(0x0000FF), clBlack);
  EXPECT_EQ(ParityCaptionColor(0x1C96D6), clWhite);
}

TEST(RandomSource, DiscardMovesOnAsTheSameNumberOfDraws) {
  for (const std::uint64_t count : {0ULL, 1ULL, 2ULL, 3ULL, 255ULL, 256ULL, 12345ULL}) {
    TRandomSource stepped;
    for (std::uint64_t i = 0; i < count; ++i) stepped.Next();
    TRandomSource jumped;
    jumped.Discard(count);
    EXPECT_EQ(jumped.State(), stepped.State()) << "after " << count << " draws";
    EXPECT_EQ(jumped.Next(), stepped.Next()) << "after " << count << " draws";
  }
}

// The table of the Nth drawing, worked out by a jump through the sequence,
// equals what N real "Draw It"s with "Shuffle on Draw" leave, each drawing from
// the swatches the one before wrote back; also for moduli above the swatches.
TEST(ColorTable, NthDrawingEqualsTheDrawingsBeforeIt) {
  for (const std::int32_t modulus : {1, 2, 23, 24, 30}) {
    for (const bool blackZero : {false, true}) {
      TRandomSource source;
      std::vector<TColor> colors;
      TSwatchRow swatches{};
      for (std::int64_t drawing = 1; drawing <= 4; ++drawing) {
        DrawColorTable(colors, swatches, modulus, true, blackZero, source);
        EXPECT_EQ(ColorTableOfDrawing(modulus, drawing, blackZero), colors)
            << "modulus " << modulus << ", drawing " << drawing << (blackZero ? ", colour 0 black" : "");
      }
    }
  }
}
