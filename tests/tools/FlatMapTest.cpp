// The one-array hash table: every key found after any mix of additions and removals, also when
// the keys crowd into a few runs that wrap round the table's end.
#include "FlatMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <unordered_map>

namespace {

// Keys that fall into only seven places, so that runs are long and cross the end.
struct Crowded {
  size_t operator()(uint64_t key) const { return static_cast<size_t>(key % 7); }
};

template <typename Map>
void AgreesWithStandardTable(Map& table, uint64_t keys, int operations) {
  std::unordered_map<uint64_t, uint32_t> reference;
  std::mt19937_64 random(keys);
  for (int i = 0; i < operations; ++i) {
    const uint64_t key = random() % keys;
    if (random() % 3 == 0) {
      ASSERT_EQ(table.Erase(key), reference.erase(key) == 1) << key;
    } else {
      const auto value = static_cast<uint32_t>(random() % 1000);
      const auto [at, added] = table.TryEmplace(key, value);
      const auto [expected, expectedAdded] = reference.try_emplace(key, value);
      ASSERT_EQ(added, expectedAdded) << key;
      ASSERT_EQ(*at, expected->second) << key;
    }
    ASSERT_EQ(table.Size(), reference.size());
    for (uint64_t k = 0; k < keys; ++k) {
      const uint32_t* found = table.Find(k);
      const auto expected = reference.find(k);
      ASSERT_EQ(found != nullptr, expected != reference.end()) << k;
      if (found != nullptr) {
        ASSERT_EQ(*found, expected->second) << k;
      }
    }
  }
}

TEST(FlatMapTest, FindsEveryKeyAfterAdditionsAndRemovals) {
  FlatMap<uint64_t> spread;
  AgreesWithStandardTable(spread, 200, 3000);
  FlatMap<uint64_t, Crowded> crowded;
  AgreesWithStandardTable(crowded, 40, 3000);
  // Grown from its smallest size, with the same keys crowding.
  FlatMap<uint64_t, Crowded> grown(0);
  AgreesWithStandardTable(grown, 300, 2000);
}

}  // namespace
