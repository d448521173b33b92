// A few threads taking the items of a piece of work in turn, joined before it returns.
#include "Parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// More threads than this gain little on the fit's small pictures.
constexpr size_t MostWorkers = 8;

}  // namespace

size_t ParallelWorkers() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
  return 1;
#else
  static const size_t workers =
      std::clamp<size_t>(std::thread::hardware_concurrency(), 1, MostWorkers);
  return workers;
#endif
}

void InParallel(size_t count, const std::function<void(size_t item, size_t worker)>& work) {
  const size_t workers = std::min(count, ParallelWorkers());
  if (workers <= 1) {
    for (size_t item = 0; item < count; ++item) work(item, 0);
    return;
  }
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  std::mutex failureLock;
  std::exception_ptr failure;
  const auto run = [&](size_t worker) {
    try {
      while (!failed.load(std::memory_order_relaxed)) {
        const size_t item = next.fetch_add(1, std::memory_order_relaxed);
        if (item >= count) break;
        work(item, worker);
      }
    } catch (...) {
      const std::lock_guard<std::mutex> hold(failureLock);
      if (!failure) failure = std::current_exception();
      failed.store(true, std::memory_order_relaxed);
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (size_t worker = 1; worker < workers; ++worker) {
    try {
      threads.emplace_back(run, worker);
    } catch (const std::system_error&) {
      break;  // the threads started, and this one, do the rest
    }
  }
  run(0);
  for (std::thread& thread : threads) thread.join();
  if (failure) std::rethrow_exception(failure);
}
