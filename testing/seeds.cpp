/*
 * Reads BREVANTO_SEEDS once, on the first request, and hands out either the fixed seeds or seeds
 * mixed from the run's seed.
 */
#include "testing/seeds.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

namespace testkit {
namespace {

struct RunSeeds {
  std::uint64_t seed = kFixedRunSeed;
  bool chosen = false;
};

RunSeeds ReadRunSeeds() {
  RunSeeds seeds;
  const char* text = std::getenv("BREVANTO_SEEDS");
  // Unset or empty keeps kFixedRunSeed with chosen false.
  if (text == nullptr || *text == '\0') return seeds;
  const std::string value = text;
  seeds.chosen = true;
  if (value == "fresh") {
    std::random_device device;
    // Each random_device call yields 32 bits; two are joined into the 64-bit seed.
    seeds.seed = (static_cast<std::uint64_t>(device()) << 32) | device();
    return seeds;
  }
  size_t used = 0;
  try {
    seeds.seed = std::stoull(value, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  // stoull stops early on "12x" (used 2, size 3) and wraps "-5" into a huge number, so both are
  // refused.
  if (used != value.size() || value.front() == '-') {
    std::fprintf(stderr,
                 "BREVANTO_SEEDS must be \"fresh\" or a seed a fresh run printed (a whole number "
                 "from 0), not \"%s\"\n",
                 value.c_str());
    std::exit(2);
  }
  return seeds;
}

const RunSeeds& Seeds() {
  // A function-local static, so the variable is read and a fresh seed drawn only once per run.
  static const RunSeeds seeds = ReadRunSeeds();
  return seeds;
}

}  // namespace

std::uint64_t RunSeed() {
  return Seeds().seed;
}

bool SeedsChosen() {
  return Seeds().chosen;
}

std::uint32_t Seed(std::uint32_t fixed) {
  if (!SeedsChosen()) return fixed;
  // splitmix64 of the two, so that neighbouring fixed seeds land far apart.
  std::uint64_t z = RunSeed() + 0x9E3779B97F4A7C15ull * (static_cast<std::uint64_t>(fixed) + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return static_cast<std::uint32_t>(z ^ (z >> 31));
}

}  // namespace testkit
