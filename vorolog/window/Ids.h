// Control ids of the viewer's window; tests find the controls by them.
#pragma once

namespace vorolog_id {
enum : int {
  Clear = 1001,
  View,
  Find,
  MatchCase,
  Save,
  Status,
  Filter,
  Mark,
  Highlights,
};
}  // namespace vorolog_id
