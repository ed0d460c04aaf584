#include "platform/system/parallel.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace sys {

void ForEachInParallel(size_t count, const std::function<void(size_t)>& work, size_t threads) {
  ForEachInParallel(count, nullptr, work, threads);
}

void ForEachInParallel(size_t count, const std::function<void(size_t)>& prepare,
                       const std::function<void(size_t)>& work, size_t threads) {
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  // Items [0, prepared) may be worked on; without a preparation all may at once.
  std::atomic<size_t> prepared{prepare ? 0 : count};
  auto run = [&] {
    for (size_t i; (i = next++) < count;) {
      for (size_t p; (p = prepared.load(std::memory_order_acquire)) <= i;) prepared.wait(p);
      if (errors[i]) continue;  // its preparation failed
      try {
        work(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (size_t n = 1; n < std::min(threads, count); ++n) {
    try {
      helpers.emplace_back(run);
    } catch (const std::system_error&) {
      break;  // fewer helpers: the work only takes longer
    }
  }
  if (prepare) {
    for (size_t i = 0; i < count; ++i) {
      try {
        prepare(i);
      } catch (...) {
        errors[i] = std::current_exception();
      }
      prepared.store(i + 1, std::memory_order_release);
      prepared.notify_all();
    }
  }
  run();
  for (auto& helper : helpers) helper.join();
  for (const auto& error : errors)
    if (error) std::rethrow_exception(error);
}

size_t ProcessorThreads() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

}  // namespace sys
