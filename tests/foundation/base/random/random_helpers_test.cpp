// Random and list helpers: the exact boundary decisions, the draw order against the shared
// generator, and the picks and shuffles driven by replayed draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <deque>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/random.h"
#include "foundation/base/random/array_extensions.h"
#include "foundation/base/random/list_extensions.h"
#include "foundation/base/random/shared_random_helper.h"
#include "foundation/base/random/system_random.h"
#include "foundation/base/random/system_random_extensions.h"

namespace Kavel::Base {
namespace {

// A generator that hands out chosen draws and records the ranges it was asked for.
struct ReplayRandom {
  std::deque<double> doubles;
  std::deque<int> ints;  // for Next() and Next(min, max) alike
  std::vector<std::pair<int, int>> ranges;
  double NextDouble() { return Pop(doubles); }
  int Next() { return Pop(ints); }
  int Next(int min, int max) {
    // Recorded before the pop, so the requested range is kept even if the queue is empty and the
    // pop throws.
    ranges.emplace_back(min, max);
    return Pop(ints);
  }
  template <class V>
  static V Pop(std::deque<V>& q) {
    // An unexpected extra draw fails the test by throwing instead of handing out a made-up value.
    // The tests for empty collections depend on this.
    if (q.empty()) throw std::logic_error("ReplayRandom ran out of draws");
    V v = q.front();
    q.pop_front();
    return v;
  }
};
// Both generators have to meet the same concept, so the helpers that accept a seeded generator can
// be driven by replayed draws too.
static_assert(SeededRandom<ReplayRandom>);
static_assert(SeededRandom<SystemRandom>);

// Restores the shared generator's state on exit, and lets a test replay its draws.
class SharedRandomTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The state must be saved before seeding, or TearDown would put back the test's own seed
    // rather than the state found on entry.
    saved = engine::Random::GetState();
    engine::Random::Seed(2024);
    start = engine::Random::GetState();
  }
  void TearDown() override { engine::Random::SetState(saved); }
  // Goes back to the state just after seeding, so the same calls in the same order yield the same
  // draws again.
  void Rewind() { engine::Random::SetState(start); }
  engine::Random::State saved{}, start{};
};

TEST(RandomBoundariesTest, DecisionsAtExactlyOneHalfAndAround) {
  // These are the closest floats on either side of 0.5, so even a boundary shifted by a single
  // float step is noticed.
  const float below = std::nextafter(0.5f, 0.0f), above = std::nextafter(0.5f, 1.0f);
  EXPECT_EQ(SharedRandomHelper::SignOfValue(0.5f), 1.0f);
  EXPECT_EQ(SharedRandomHelper::SignOfValue(below), -1.0f);
  EXPECT_EQ(SharedRandomHelper::SignOfValue(0.0f), -1.0f);
  EXPECT_EQ(SharedRandomHelper::SignOfValue(1.0f), 1.0f);
  // The two decisions treat exactly 0.5 differently: the sign is already positive here, while the
  // bool is still false.
  EXPECT_FALSE(SharedRandomHelper::BoolOfValue(0.5f));
  EXPECT_TRUE(SharedRandomHelper::BoolOfValue(above));
  EXPECT_FALSE(SharedRandomHelper::BoolOfValue(0.0f));
  EXPECT_TRUE(SharedRandomHelper::BoolOfValue(1.0f));

  // Through a seeded generator: a double of exactly 0.5 is true and positive.
  const double dBelow = std::nextafter(0.5, 0.0);
  // Each call uses one draw, two calls per helper. Unlike BoolOfValue, NextBool counts exactly 0.5
  // as true.
  ReplayRandom r{{0.5, dBelow, 0.5, dBelow, 0.5, 0.0}, {}, {}};
  EXPECT_TRUE(SystemRandomExtensions::NextBool(r));
  EXPECT_FALSE(SystemRandomExtensions::NextBool(r));
  EXPECT_EQ(SystemRandomExtensions::NextSign(r), 1.0f);
  EXPECT_EQ(SystemRandomExtensions::NextSign(r), -1.0f);
  EXPECT_EQ(SystemRandomExtensions::NextSignAsInt(r), 1);
  EXPECT_EQ(SystemRandomExtensions::NextSignAsInt(r), -1);
}

TEST(RandomBoundariesTest, NextFloatScalesTheDoubleAndStaysBelowOne) {
  ReplayRandom r{{0.25, 0.25, std::nextafter(1.0, 0.0), 0.0}, {}, {}};
  EXPECT_EQ(SystemRandomExtensions::NextFloat(r), 0.25f);
  // 2 + 0.25 * (6 - 2) = 3.
  EXPECT_EQ(SystemRandomExtensions::NextFloat(r, 2.0f, 6.0f), 3.0f);
  // The largest double below 1 would round to 1.0f as a float.
  EXPECT_LT(SystemRandomExtensions::NextFloat(r), 1.0f);
  // A draw of 0 returns the lower bound itself: -4 + 0 * 8 = -4.
  EXPECT_EQ(SystemRandomExtensions::NextFloat(r, -4.0f, 4.0f), -4.0f);
}

TEST_F(SharedRandomTest, HelpersDrawFromTheSharedGeneratorInTheirStatedOrder) {
  // These draws are made by hand in the order the helpers must follow: sign before magnitude for
  // SignedRange, one value for Bool, then x, y and z. Separate statements fix that order, since
  // function arguments may be evaluated in any order. If a helper drew in another order, its
  // results would no longer match after the rewind.
  const float v1 = engine::Random::Value();
  const float r1 = engine::Random::Range(2.0f, 3.0f);
  const float v2 = engine::Random::Value();
  const float x = engine::Random::Range(0.0f, 1.0f);
  const float y = engine::Random::Range(10.0f, 20.0f);
  const float z = engine::Random::Range(-5.0f, -4.0f);
  Rewind();
  const float signed1 = SharedRandomHelper::SignedRange(2.0f, 3.0f);
  EXPECT_EQ(signed1, SharedRandomHelper::SignOfValue(v1) * r1);
  EXPECT_EQ(SharedRandomHelper::Bool(), SharedRandomHelper::BoolOfValue(v2));
  const engine::Vector3 v = SharedRandomHelper::Range({0, 10, -5}, {1, 20, -4});
  EXPECT_EQ(v.x, x);
  EXPECT_EQ(v.y, y);
  EXPECT_EQ(v.z, z);

  // Both signs come out, and SignAsInt agrees with Sign for the same draw.
  bool positive = false, negative = false;
  for (int i = 0; i < 64; ++i) {
    const auto before = engine::Random::GetState();
    const float s = SharedRandomHelper::Sign();
    // Putting the state back gives SignAsInt the very draw that Sign used. The generator then
    // stands one draw further on, so the next round tests a new value.
    engine::Random::SetState(before);
    EXPECT_EQ(SharedRandomHelper::SignAsInt(), static_cast<int>(s));
    (s > 0 ? positive : negative) = true;
  }
  // The fixed seed makes this outcome repeatable, so it doesn't hinge on luck.
  EXPECT_TRUE(positive && negative);
}

TEST(SystemRandomTest, SameSeedSameSequenceAndDrawsStayInRange) {
  SystemRandom a(7), b(7), c(8);
  std::vector<int> fromA, fromB, fromC;
  for (int i = 0; i < 8; ++i) {
    fromA.push_back(a.Next());
    fromB.push_back(b.Next());
    fromC.push_back(c.Next());
  }
  EXPECT_EQ(fromA, fromB);
  EXPECT_NE(fromA, fromC);

  SystemRandom r(99);
  std::array<int, 6> buckets{};
  for (int i = 0; i < 6000; ++i) {
    const double d = r.NextDouble();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
    const int n = r.Next();
    ASSERT_GE(n, 0);
    // Next() leaves out INT32_MAX, just as the ranged form leaves out its upper bound.
    ASSERT_LT(n, INT32_MAX);
    const int k = r.Next(-3, 3);
    ASSERT_GE(k, -3);
    ASSERT_LT(k, 3);
    // k runs from -3 to 2, so adding 3 gives the bucket index 0 to 5.
    ++buckets[static_cast<size_t>(k + 3)];
  }
  // 6000 draws over 6 buckets average 1000 each with a standard deviation of about 29, so 150 is a
  // wide margin for a fair generator.
  for (int count : buckets) EXPECT_NEAR(count, 1000, 150);
  // Equal bounds return that bound and are not an error; only a maximum below the minimum throws,
  // as checked last.
  EXPECT_EQ(r.Next(5, 5), 5);
  EXPECT_EQ(r.Next(INT32_MIN, INT32_MIN + 1), INT32_MIN);
  // The width of this range is 2^32 - 1, which doesn't fit in an int, so working it out in int
  // would overflow.
  const int wide = r.Next(INT32_MIN, INT32_MAX);
  EXPECT_LT(wide, INT32_MAX);
  EXPECT_THROW(r.Next(6, 5), std::invalid_argument);
}

TEST(ListExtensionsTest, EmptyOrMissingCollectionsGiveDefaultsAndFalse) {
  const std::vector<std::string> empty;
  const std::vector<std::string>* missing = nullptr;
  EXPECT_TRUE(ListExtensions::IsNullOrEmpty(missing));
  EXPECT_TRUE(ListExtensions::IsNullOrEmpty(&empty));
  const std::vector<int> one{4};
  EXPECT_FALSE(ListExtensions::IsNullOrEmpty(&one));

  ReplayRandom r;  // no draws available: empty collections must not draw
  EXPECT_EQ(ListExtensions::GetRandom(empty), "");
  EXPECT_EQ(ListExtensions::GetRandom(empty, r), "");
  // The old text must be replaced by the default on failure. Without it, an output left untouched
  // would look the same as one that was reset.
  std::string result = "stale";
  EXPECT_FALSE(ListExtensions::TryGetRandom(empty, result));
  EXPECT_EQ(result, "");
  result = "stale";
  EXPECT_FALSE(ListExtensions::TryGetRandom(empty, r, result));
  EXPECT_EQ(result, "");

  const std::array<int, 0> noInts{};
  int n = 5;
  EXPECT_EQ(ArrayExtensions::GetRandom(noInts), 0);
  // n holds 5 beforehand for the same reason: a failed pick has to set it to 0.
  EXPECT_FALSE(ArrayExtensions::TryGetRandom(noInts, r, n));
  EXPECT_EQ(n, 0);
}

TEST(ListExtensionsTest, PicksTheItemAtTheDrawnIndex) {
  const std::vector<std::string> list{"a", "b", "c"};
  // Draw 2 selects "c" and draw 0 selects "a".
  ReplayRandom r{{}, {2, 0}, {}};
  EXPECT_EQ(ListExtensions::GetRandom(list, r), "c");
  std::string result;
  EXPECT_TRUE(ListExtensions::TryGetRandom(list, r, result));
  EXPECT_EQ(result, "a");
  // The upper bound asked for is the size, 3, and is exclusive, so the highest index is 2.
  EXPECT_EQ(r.ranges, (std::vector<std::pair<int, int>>{{0, 3}, {0, 3}}));

  const int items[] = {10, 20, 30, 40};
  ReplayRandom q{{}, {3}, {}};
  EXPECT_EQ(ArrayExtensions::GetRandom(items, q), 40);
  EXPECT_EQ(q.ranges, (std::vector<std::pair<int, int>>{{0, 4}}));

  // The shared-generator forms pick members of the collection.
  for (int i = 0; i < 20; ++i) {
    std::string shared;
    ASSERT_TRUE(ListExtensions::TryGetRandom(list, shared));
    EXPECT_NE(std::find(list.begin(), list.end(), shared), list.end());
    const int fromArray = ArrayExtensions::GetRandom(items);
    EXPECT_NE(std::find(std::begin(items), std::end(items), fromArray), std::end(items));
  }
}

TEST(ListExtensionsTest, GetRandomItemsSortsByDrawnKeysStablyAndTakesCount) {
  const std::vector<std::string> list{"a", "b", "c", "d", "e"};
  struct Case {
    std::deque<int> keys;  // one per item, drawn in list order
    int count;
    std::vector<std::string> expected;
  };
  // In the first case the items a to e get the keys 5, 1, 5, 0, 1. Sorted, that is 0 for d, 1 for
  // b and e, then 5 for a and c. A count of 2 keeps just d and b.
  const Case cases[] = {
      {{5, 1, 5, 0, 1}, 5, {"d", "b", "e", "a", "c"}},  // equal keys keep list order
      {{5, 1, 5, 0, 1}, 2, {"d", "b"}},
      {{3, 3, 3, 3, 3}, 9, {"a", "b", "c", "d", "e"}},  // more than the list: all of it
      // No items taken, but the keys are still drawn: a seeded sequence goes on the same way.
      {{4, 2, 0, 1, 3}, 0, {}},
      {{4, 2, 0, 1, 3}, -1, {}},
  };
  for (const auto& c : cases) {
    ReplayRandom r{{}, c.keys, {}};
    EXPECT_EQ(ListExtensions::GetRandomItems(list, r, c.count), c.expected) << c.count;
    // Too few draws leave keys in the queue and too many make Pop throw, so together they pin the
    // number to one per item.
    EXPECT_TRUE(r.ints.empty()) << "one key per item";
  }
  EXPECT_EQ(list, (std::vector<std::string>{"a", "b", "c", "d", "e"})) << "source unchanged";
}

TEST_F(SharedRandomTest, GetRandomItemsWithTheSharedGeneratorTakesDistinctPositions) {
  const std::vector<int> list{7, 7, 8};  // equal values at different positions
  // Asking for 5 of 3 items returns all three. Both sevens must be there, which they would not be
  // if items were told apart by value.
  auto all = ListExtensions::GetRandomItems(list, 5);
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, list);
  EXPECT_TRUE(ListExtensions::GetRandomItems(list, -2).empty());
  // A key per item from the shared value draw, sorted: replay the keys and compare.
  Rewind();
  // The index travels with its key, so each sorted key leads back to a position even where values
  // are equal.
  std::vector<std::pair<float, size_t>> keys;
  for (size_t i = 0; i < 3; ++i) keys.emplace_back(engine::Random::Value(), i);
  std::stable_sort(keys.begin(), keys.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  // The loop above used up the three keys, so GetRandomItems needs the same starting state to draw
  // them again.
  Rewind();
  const auto two = ListExtensions::GetRandomItems(list, 2);
  EXPECT_EQ(two, (std::vector<int>{list[keys[0].second], list[keys[1].second]}));
}

TEST(ListExtensionsTest, ShuffleSwapsEachIndexWithADrawFromItToTheEnd) {
  std::vector<char> list{'a', 'b', 'c', 'd'};
  // Index 0 swaps with 2 to give c b a d, index 1 swaps with 3 to give c d a b, and indices 2 and
  // 3 then draw themselves and stay.
  ReplayRandom r{{}, {2, 3, 2, 3}, {}};
  ListExtensions::Shuffle(list, r);
  EXPECT_EQ(list, (std::vector<char>{'c', 'd', 'a', 'b'}));
  // The last index still draws, from a range that holds only itself, so n items use n draws.
  // Skipping it would shift what a seeded generator gives afterwards.
  EXPECT_EQ(r.ranges, (std::vector<std::pair<int, int>>{{0, 4}, {1, 4}, {2, 4}, {3, 4}}));

  std::array<int, 3> arr{1, 2, 3};
  // Index 0 swaps with 1 to give 2 1 3; the other two draw themselves.
  ReplayRandom q{{}, {1, 1, 2}, {}};
  ArrayExtensions::Shuffle(arr, q);
  EXPECT_EQ(arr, (std::array<int, 3>{2, 1, 3}));

  std::vector<int> one{42}, none;
  ListExtensions::Shuffle(one);
  ListExtensions::Shuffle(none);
  EXPECT_EQ(one, std::vector<int>{42});
  EXPECT_TRUE(none.empty());
}

TEST(ListExtensionsTest, SameSeedGivesTheSameShuffleAndEveryOrderOccurs) {
  std::vector<int> base(20);
  for (int i = 0; i < 20; ++i) base[static_cast<size_t>(i)] = i;
  auto a = base, b = base;
  SystemRandom ra(31), rb(31);
  ListExtensions::Shuffle(a, ra);
  ListExtensions::Shuffle(b, rb);
  // Compared before a is sorted below, as the sort destroys the order under test.
  EXPECT_EQ(a, b);
  EXPECT_NE(a, base);
  std::sort(a.begin(), a.end());
  // Sorting back to the start shows that no item was lost or doubled.
  EXPECT_EQ(a, base);

  // All 6 orders of three items, each close to a sixth of the time.
  SystemRandom r(5);
  std::vector<std::array<int, 3>> seen;
  std::vector<int> counts;
  for (int i = 0; i < 6000; ++i) {
    // Reset each round, so each count measures one shuffle from the same starting order.
    int items[] = {0, 1, 2};
    ArrayExtensions::Shuffle(items, r);
    std::array<int, 3> order{items[0], items[1], items[2]};
    // seen and counts run in parallel: the position of an order in one is the position of its
    // tally in the other.
    auto it = std::find(seen.begin(), seen.end(), order);
    if (it == seen.end()) {
      seen.push_back(order);
      counts.push_back(1);
    } else {
      ++counts[static_cast<size_t>(it - seen.begin())];
    }
  }
  ASSERT_EQ(seen.size(), 6u);
  for (int c : counts) EXPECT_NEAR(c, 1000, 150);
}

}  // namespace
}  // namespace Kavel::Base
