// Random texts for the property tests: runs of characters from a small
// alphabet, so separators, quotes and backslashes meet in long runs too.
#pragma once
#include <random>
#include <string>

namespace native {

using Rng = std::mt19937_64;

inline size_t Pick(Rng& rng, size_t below) { return std::uniform_int_distribution<size_t>(0, below - 1)(rng); }

// Up to maxRuns runs, each of one character repeated 1..maxRun times.
template <typename Text>
Text RandomRuns(Rng& rng, const Text& alphabet, size_t maxRuns, size_t maxRun) {
  Text out;
  const size_t runs = Pick(rng, maxRuns + 1);
  for (size_t r = 0; r < runs; ++r) {
    // Mostly single characters, sometimes a long run.
    size_t length = Pick(rng, 4) == 0 ? 1 + Pick(rng, maxRun) : 1;
    out.append(length, alphabet[Pick(rng, alphabet.size())]);
  }
  return out;
}

// A pattern repeated and cut to exactly `length` ("x" when empty): long
// texts from a few fuzzer bytes, so length limits are reached quickly.
inline std::string RepeatTo(std::string pattern, size_t length) {
  if (pattern.empty()) pattern = "x";
  std::string out;
  while (out.size() < length) out += pattern;
  out.resize(length);
  return out;
}

}  // namespace native
