#pragma once
// A seeded mutator for JSON inputs: byte-level changes (flips, cuts, copies, inserted brackets
// and hostile numbers) and structural ones (a value somewhere in the document replaced by a
// hostile one, a list or object repeated inside itself). The same seed gives the same inputs.

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace fuzz {

class Mutator {
 public:
  explicit Mutator(uint64_t seed) : rng_(seed) {}

  // A mutant of `input`: one to four changes, structural ones when it parses.
  std::string Mutate(const std::string& input);

  size_t Below(size_t n) {
    return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_);
  }
  bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

 private:
  std::string MutateBytes(std::string s);
  bool MutateTree(std::string& s);
  std::mt19937_64 rng_;
};

// Values that have broken readers before: out-of-range numbers, wrong kinds, deep nesting.
const std::vector<std::string>& HostileValues();

}  // namespace fuzz
