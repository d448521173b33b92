// Work spread over threads: every item done once, each worker's scratch its own, and a
// failure of one item thrown where the work was asked for, after every thread is joined.
#include "Parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace {

TEST(InParallel, DoesEveryItemOnceWithEachWorkersOwnScratch) {
  ASSERT_GE(ParallelWorkers(), 1u);
  ASSERT_LE(ParallelWorkers(), 8u);
  for (const size_t count : {size_t{0}, size_t{1}, size_t{3}, size_t{1000}}) {
    SCOPED_TRACE(count);
    std::vector<int> done(count, 0);
    // Each worker counts in its own slot; a slot shared by two threads at once would lose
    // counts under load, and the sanitizer build would see the race.
    std::vector<size_t> perWorker(ParallelWorkers(), 0);
    InParallel(count, [&](size_t item, size_t worker) {
      ASSERT_LT(worker, perWorker.size());
      ++done[item];
      ++perWorker[worker];
    });
    for (size_t i = 0; i < count; ++i) EXPECT_EQ(done[i], 1) << i;
    EXPECT_EQ(std::accumulate(perWorker.begin(), perWorker.end(), size_t{0}), count);
  }
}

TEST(InParallel, ThrowsAFailureAfterTheOtherItemsHaveEnded) {
  std::atomic<int> running{0}, started{0};
  EXPECT_THROW(InParallel(200,
                          [&](size_t item, size_t) {
                            ++running;
                            ++started;
                            if (item == 5) {
                              --running;
                              throw std::runtime_error("no room");
                            }
                            --running;
                          }),
               std::runtime_error);
  EXPECT_EQ(running.load(), 0);
  EXPECT_GE(started.load(), 6);
}

}  // namespace
