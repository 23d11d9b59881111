/*
 * Predicts a copy from two folder listings alone, without touching the disk: target entries are
 * indexed by name, then each source file is judged on time first and size second.
 */
#include "shiftra/engine/CopyPlan.h"

#include <windows.h>

namespace shiftra {

namespace {

// FILETIME counts 100 ns.
constexpr std::uint64_t kFatGranularity = 2 * 10000000ull;

// Names as Windows compares them, without regard to case.
struct NameOrder {
  // Names differing only in case are neither less than the other, so the map holds them as one
  // key.
  bool operator()(const std::wstring& a, const std::wstring& b) const {
    return CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()),
                                TRUE) == CSTR_LESS_THAN;
  }
};

const std::uint64_t* TimeOf(const FileTimes& times, const std::wstring& path) {
  const auto it = times.find(path);
  return it == times.end() ? nullptr : &it->second;
}

}  // namespace

FileSizes FilesToCopy(const FileSizes& source, const FileTimes& sourceTimes, const FileSizes& target,
                      const FileTimes& targetTimes, const CopyRules& rules) {
  struct There {
    std::uint64_t size;
    const std::uint64_t* written;
  };
  std::map<std::wstring, There, NameOrder> onTarget;
  for (const auto& [path, size] : target) onTarget.emplace(path, There{size, TimeOf(targetTimes, path)});
  FileSizes copied;
  for (const auto& [path, size] : source) {
    const auto there = onTarget.find(path);
    const std::uint64_t* written = TimeOf(sourceTimes, path);
    bool copy = true;
    // Without a time on both sides the file is copied, whatever the rules exclude.
    if (there != onTarget.end() && written && there->second.written) {
      const std::uint64_t a = *written, b = *there->second.written;
      // The smaller is subtracted from the larger because unsigned values would wrap; with
      // fatTimes a gap of 20000000 still matches, 20000001 does not.
      const bool sameTime = rules.fatTimes ? (a > b ? a - b : b - a) <= kFatGranularity : a == b;
      if (sameTime)
        copy = size != there->second.size && !rules.excludeChanged;
      else
        copy = a > b ? !rules.excludeNewer : !rules.excludeOlder;
    }
    if (copy) copied.emplace(path, size);
  }
  return copied;
}

}  // namespace shiftra
