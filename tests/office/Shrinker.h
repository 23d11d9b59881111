// Delta debugging over a history's actions: the shortest list of them (each
// list replayed from a fresh world) that still fails the same way.
#pragma once
#include <functional>
#include <vector>

#include "tests/office/Actions.h"

namespace office {

using FailsTheSameWay = std::function<bool(const std::vector<Action>&)>;

// `fails` replays a list; `budget` bounds the replays (each costs a whole
// history). The result still fails; it is the input when nothing smaller does.
std::vector<Action> Shrink(const std::vector<Action>& actions, const FailsTheSameWay& fails, int budget);

}  // namespace office
