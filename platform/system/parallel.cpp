#include "platform/system/parallel.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace sys {

namespace {

// A run's share of work that a helper takes: the run's loop over its items, and the count of its
// shares still out, which only changes under the helpers' lock.
struct Share {
  const std::function<void()>* loop;
  size_t* out;
};

// Threads kept from one run to the next. Starting and ending a thread costs a good part of a
// millisecond, more on a virtual machine, where each one's stack is mapped and unmapped across
// every processor: a project's open and save would start three rounds of them.
class Helpers {
 public:
  static Helpers& Get() {
    static Helpers helpers;
    return helpers;
  }

  // Offers `count` shares of `loop`, starting helpers where too few wait for work.
  void Offer(const std::function<void()>& loop, size_t& out, size_t count) {
    std::lock_guard lock(mMutex);
    StartLocked(count);
    for (size_t n = 0; n < count; ++n) mShares.push_back({&loop, &out});
    out += count;
    mChanged.notify_all();
  }

  // Returns once no helper works on a share of the run. The run's own thread has taken its last
  // item, so the shares no helper has begun would find nothing left: they are taken back rather
  // than waited for, as every helper may be busy in a run of its own.
  void Finish(size_t& out) {
    std::unique_lock lock(mMutex);
    const auto kept = std::remove_if(mShares.begin(), mShares.end(),
                                     [&](const Share& s) { return s.out == &out; });
    out -= static_cast<size_t>(mShares.end() - kept);
    mShares.erase(kept, mShares.end());
    mFinished.wait(lock, [&] { return out == 0; });
  }

  ~Helpers() {
    {
      std::lock_guard lock(mMutex);
      mStop = true;
      mChanged.notify_all();
    }
    for (auto& thread : mThreads) thread.join();
  }

 private:
  static constexpr size_t kMost = 64;

  Helpers() = default;

  void StartLocked(size_t count) {
    while (mWaiting < mShares.size() + count && mThreads.size() < kMost) {
      try {
        mThreads.emplace_back([this] { Serve(); });
      } catch (const std::system_error&) {
        break;  // fewer helpers: the work only takes longer
      }
      ++mWaiting;
    }
  }

  void Serve() {
    std::unique_lock lock(mMutex);
    for (;;) {
      mChanged.wait(lock, [this] { return !mShares.empty() || mStop; });
      if (mShares.empty()) return;
      const Share share = mShares.front();
      mShares.pop_front();
      --mWaiting;
      lock.unlock();
      (*share.loop)();
      lock.lock();
      ++mWaiting;
      if (--*share.out == 0) mFinished.notify_all();
    }
  }

  std::mutex mMutex;
  std::condition_variable mChanged;
  std::condition_variable mFinished;
  std::deque<Share> mShares;
  std::vector<std::thread> mThreads;
  size_t mWaiting = 0;
  bool mStop = false;
};

}  // namespace

void ForEachInParallel(size_t count, const std::function<void(size_t)>& work, size_t threads) {
  ForEachInParallel(count, nullptr, work, threads);
}

void ForEachInParallel(size_t count, const std::function<void(size_t)>& prepare,
                       const std::function<void(size_t)>& work, size_t threads) {
  std::vector<std::exception_ptr> errors(count);
  std::atomic<size_t> next{0};
  // Items [0, prepared) may be worked on; without a preparation all may at once.
  std::atomic<size_t> prepared{prepare ? 0 : count};
  const std::function<void()> loop = [&] {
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
  size_t out = 0;
  const size_t helpers = std::min(threads, count);
  if (helpers > 1) Helpers::Get().Offer(loop, out, helpers - 1);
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
  loop();
  if (helpers > 1) Helpers::Get().Finish(out);
  for (const auto& error : errors)
    if (error) std::rethrow_exception(error);
}

size_t ProcessorThreads() {
  return std::clamp<size_t>(std::thread::hardware_concurrency(), 1, 8);
}

}  // namespace sys
