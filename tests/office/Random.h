// The simulator's only source of chance: a seeded generator whose numbers
// are the same on every machine and library (the standard distributions
// are not), so that a seed replays its history exactly.
#pragma once
#include <cstdint>
#include <vector>

namespace office {

class Random {
 public:
  // Streams of one seed are independent: the installation's choices do not
  // shift when the action generator draws one number more.
  // The seed is mixed before it starts the sequence: splitmix64 steps by a
  // constant, so seeds 2 and 3 taken plainly would draw the same numbers,
  // shifted by one.
  explicit Random(std::uint64_t seed, std::uint64_t stream = 0) : state_(Mix(seed ^ Mix(stream + 1))) {}

  std::uint64_t Next() { return Mix(state_ += 0x9E3779B97F4A7C15ull); }
  // 0 .. n-1
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
  // from .. to, both included
  int Between(int from, int to) { return from + Below(to - from + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  // An index by weight.
  int Weighted(const std::vector<int>& weights) {
    int total = 0;
    for (int w : weights) total += w;
    int pick = Below(total);
    for (size_t i = 0; i < weights.size(); ++i) {
      if (pick < weights[i]) return static_cast<int>(i);
      pick -= weights[i];
    }
    return static_cast<int>(weights.size()) - 1;
  }

 private:
  // splitmix64's finaliser
  static std::uint64_t Mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  std::uint64_t state_;
};

}  // namespace office
