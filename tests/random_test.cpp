#include <gtest/gtest.h>

#include <set>

#include "platform/core/Random.h"

using namespace hh;

TEST(Random, SameSeedSameDrawsAndOwnRangeMapping) {
  Random a(26), b(26), c(27);
  std::vector<int> da, db, dc;
  for (int i = 0; i < 20; ++i) {
    da.push_back(a.Range(5, 25));
    db.push_back(b.Range(5, 25));
    dc.push_back(c.Range(5, 25));
  }
  EXPECT_EQ(da, db);
  EXPECT_NE(da, dc);
  // Fixed values: generator and mapping are ours, so these hold with any standard library. Seed 26
  // is the draw that follows level file 25.
  Random r(26);
  std::vector<int> golden;
  for (int i = 0; i < 5; ++i) golden.push_back(r.Range(5, 25));
  EXPECT_EQ(golden, (std::vector<int>{18, 24, 15, 7, 19}));
  Random f(3);
  EXPECT_FLOAT_EQ(f.Range(0.0f, 1.1f), 0.394163907f);
}

TEST(Random, RangesStayInBounds) {
  Random r(1);
  std::set<int> seen;
  for (int i = 0; i < 2000; ++i) {
    const int v = r.Range(0, 3);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 3);
    seen.insert(v);
    const float f = r.Range(0.0f, 1.1f);
    ASSERT_GE(f, 0.0f);
    ASSERT_LE(f, 1.1f);
  }
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(r.Range(7, 7), 7);
  EXPECT_EQ(r.Range(9, 3), 9);
}
