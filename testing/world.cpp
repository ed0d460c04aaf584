/*
 * Sets each part of a check's surroundings to a known state when built and, for windows, user,
 * clock and "now", again when destroyed.
 */
#include "testing/world.h"

#include "platform/forms/user.h"
#include "platform/registry/registry.h"
#include "platform/vb/error.h"
#include "platform/win/timer.h"
#include "platform/win/window.h"

namespace testkit {

ScratchHive::ScratchHive(const ScratchFolder& folder, std::string_view name)
    : mPath(folder.File(name)) {
  reg::UseHiveFile(mPath);
}

FreshWindows::FreshWindows() {
  win::ResetWindowSystem();
}
FreshWindows::~FreshWindows() {
  win::ResetWindowSystem();
}

FreshUser::FreshUser() {
  forms::User::Get().Reset();
}
FreshUser::~FreshUser() {
  forms::User::Get().Reset();
}

ManualClock::ManualClock() {
  win::Clock::UseManualClock();
}
ManualClock::~ManualClock() {
  win::Clock::UseRealClock();
}

PinnedNow::PinnedNow(vb::Date when) {
  vb::PinNow(when);
}
PinnedNow::~PinnedNow() {
  vb::UnpinNow();
}

vb::Date SampleNow() {
  // Adding the time serial to the date serial gives one instant on that day.
  return vb::Date{vb::DateSerial(2026, 3, 14).serial + vb::TimeSerial(9, 26, 53).serial};
}

// Members come up in declaration order, hive first, and go down in reverse; locale and error state
// are set here but not restored.
World::World(const ScratchFolder& folder) : mHive(folder) {
  vb::SetLocale(vb::Locale{});
  vb::Err().Clear();
}

}  // namespace testkit
