/*
 * Pins the first values and colours a fresh random source gives, that its values stay
 * non-negative, and two colour rules.
 */
#include <gtest/gtest.h>

#include "palette/Color.h"
#include "palette/Random.h"

TEST(RandomSource, FirstValuesOfARun) {
  TRandomSource source;
  EXPECT_EQ(source.Next(), 0x15A);
  EXPECT_EQ(source.Next(), 0xD3689E);
  EXPECT_EQ(source.Next(), 0x60AC1588);
}

TEST(RandomSource, FirstColoursOfARun) {
  TRandomSource source;
  // The low bytes of the first three values, 0x15A, 0xD3689E and 0x60AC1588, the first one
  // highest.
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
