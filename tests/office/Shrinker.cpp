/*
 * Shrinks a failing list of actions by replaying parts of it and keeping a part that still fails.
 * A round tries the pieces alone, then the list without one of them, and cuts finer when neither
 * fails. Replays go through one lambda, which remembers results and counts the budget down.
 */
#include "tests/office/Shrinker.h"

#include <algorithm>
#include <map>
#include <string>

namespace office {

std::vector<Action> Shrink(const std::vector<Action>& actions, const FailsTheSameWay& fails, int budget) {
  // A list tried once is not replayed: replays cost minutes.
  std::map<std::string, bool> tried;
  auto test = [&](const std::vector<Action>& list) {
    const std::string key = FormatList(list);
    auto known = tried.find(key);
    if (known != tried.end()) return known->second;
    // A spent budget counts as not failing and is not remembered, so an untested list cannot
    // become the result.
    if (budget <= 0) return false;
    --budget;
    return tried[key] = fails(list);
  };
  std::vector<Action> current = actions;
  size_t parts = 2;
  while (current.size() >= 2 && budget > 0) {
    // The list in `parts` pieces: a piece alone, else the list without it.
    const size_t size = current.size(), piece = (size + parts - 1) / parts;
    std::vector<std::vector<Action>> pieces, rests;
    // Rounding up can give fewer pieces than `parts`: 5 actions in 4 parts make pieces of 2, 2 and
    // 1.
    for (size_t from = 0; from < size; from += piece) {
      const size_t to = std::min(size, from + piece);
      pieces.emplace_back(current.begin() + static_cast<long>(from), current.begin() + static_cast<long>(to));
      std::vector<Action> rest(current.begin(), current.begin() + static_cast<long>(from));
      rest.insert(rest.end(), current.begin() + static_cast<long>(to), current.end());
      rests.push_back(rest);
    }
    bool smaller = false;
    for (const std::vector<Action>& p : pieces)
      if (p.size() < size && test(p)) {
        current = p;
        parts = 2;
        smaller = true;
        break;
      }
    if (!smaller)
      for (const std::vector<Action>& r : rests)
        if (!r.empty() && test(r)) {
          current = r;
          parts = std::max<size_t>(parts - 1, 2);
          smaller = true;
          break;
        }
    if (smaller) continue;
    // The pieces were single actions already, so no finer cut exists.
    if (parts >= size) break;
    parts = std::min(size, parts * 2);
  }
  return current;
}

}  // namespace office
