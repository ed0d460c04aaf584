#pragma once
// The stand-ins' world a check runs in, each part set up fresh when it is made and put back when
// it goes: the registry hive, the window system, the clock, the regional forms and the scripted
// user. World gives the usual whole; a check that needs only some parts makes only those.

#include <string>
#include <string_view>

#include "platform/vb/datetime.h"
#include "testing/scratch_folder.h"

namespace testkit {

// The registry of the check: a hive file in its scratch folder.
class ScratchHive {
 public:
  explicit ScratchHive(const ScratchFolder& folder, std::string_view name = "registry.reg");
  const std::string& Path() const { return mPath; }

 private:
  std::string mPath;
};

// No windows and no timers, before and after the check.
struct FreshWindows {
  FreshWindows();
  ~FreshWindows();
};

// The user with no script and no observers, before and after the check: whatever would wait
// for a person fails the check at once.
struct FreshUser {
  FreshUser();
  ~FreshUser();
};

// Timers run only when the check lets time pass.
struct ManualClock {
  ManualClock();
  ~ManualClock();
};

// The date and time "now" stands still at.
class PinnedNow {
 public:
  explicit PinnedNow(vb::Date when);
  ~PinnedNow();
};

// 3/14/2026 9:26:53 AM.
vb::Date SampleNow();

// The usual world: a hive in the scratch folder, no windows, the manual clock, a user with no
// script, the en-US regional forms and no pending run-time error.
class World {
 public:
  explicit World(const ScratchFolder& folder);

 private:
  ScratchHive mHive;
  FreshWindows mWindows;
  ManualClock mClock;
  FreshUser mUser;
};

}  // namespace testkit
