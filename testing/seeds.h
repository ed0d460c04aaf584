#pragma once
// The seeds of the randomised checks. A run draws the same cases every time unless
// BREVANTO_SEEDS asks otherwise, so one commit gives one answer:
//
//   unset        every check draws from its own fixed seed, and RapidCheck from kFixedRunSeed
//   fresh        the run draws one seed of its own and prints it
//   a number     the run's seed is that number, to repeat what a fresh run printed
//
// RapidCheck takes the run's seed through RC_PARAMS (set by the checks' main before the first
// property reads it), unless RC_PARAMS names a seed itself.

#include <cstdint>

namespace testkit {

inline constexpr std::uint64_t kFixedRunSeed = 20261216;

// The seed of this run; the first call reads BREVANTO_SEEDS (and draws a fresh one).
std::uint64_t RunSeed();
// Whether BREVANTO_SEEDS chose the run's seed (fresh or a number) rather than the fixed one.
bool SeedsChosen();
// The seed of one randomised check: `fixed` in a run of fixed seeds, else one drawn from the run's
// seed and `fixed` together, so that the checks of one run still draw apart.
std::uint32_t Seed(std::uint32_t fixed);

}  // namespace testkit
