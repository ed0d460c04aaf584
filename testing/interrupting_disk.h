#pragma once
// A disk on which the program interrupts itself, as a person pressing Ctrl-C would, at the
// `count`th call of one step of a save ("write", "flush" or "rename"): for the checks that a save
// interrupted at any point of its way ends whole.

#include <signal.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <utility>

#include "platform/system/files.h"

namespace testkit {

class InterruptingDisk : public sys::FileCalls {
 public:
  InterruptingDisk(std::string step, int count) : mStep(std::move(step)), mLeft(count) {}
  long Write(int fd, const void* data, size_t size) override {
    Step("write");
    return FileCalls::Write(fd, data, size);
  }
  int Sync(int fd) override {
    Step("flush");
    return FileCalls::Sync(fd);
  }
  int Rename(const char* from, const char* to) override {
    Step("rename");
    return FileCalls::Rename(from, to);
  }

 private:
  void Step(const char* step) {
    if (mStep == step && mLeft.fetch_sub(1) == 1) ::raise(SIGINT);
  }
  std::string mStep;
  std::atomic<int> mLeft;
};

}  // namespace testkit
