// The log as the viewer holds it: its lines, the reads that keep them up to
// date (the tail on a tick, a whole read on a worker thread), and the facts
// the status line reports. The window only shows what this holds.
#pragma once
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "fenbase/Fenjob.h"
#include "vorolog/log/LogFile.h"
#include "vorolog/log/LogRows.h"
#include "vorolog/log/LogText.h"

namespace vorolog {

class LogSession {
 public:
  struct Update {
    enum Kind { None, Appended, Replaced } kind = None;
    size_t firstChanged = 0;  // Appended: the first piece that is new or may have changed
  };

  LogSession() = default;
  // Cancels a whole read under way; waits for the chunk it reads, not for the read.
  ~LogSession();
  LogSession(const LogSession&) = delete;
  LogSession& operator=(const LogSession&) = delete;

  // The window gets this when a whole read has ended.
  void NotifyTo(const fen::WindowNotice& notice) { notice_ = notice; }
  // %TEMP%\VoroLog.txt, worked out afresh.
  static std::wstring LogPath();

  // A tick: one query of the log's attributes when it did not change; the
  // tail when it grew; a whole read handed to the worker when it is new,
  // replaced or cut.
  Update Tick();
  // On `loadedMessage`: the worker's lines replace the view's.
  Update Loaded();
  // Cancels a whole read under way, so its handle is closed before the log
  // is deleted; empties the lines. 0, or the error of a refused delete.
  DWORD Clear();

  const LogLines& Lines() const { return lines_; }

  // When a line reached the viewer, as milliseconds of the local day; false
  // for lines that were in the log before the viewer could delete it.
  bool ArrivalOf(size_t piece, uint32_t& msOfDay) const;
  bool AnyArrival() const { return !arrivals_.empty(); }
  // What the arrival times take, in bytes.
  size_t ArrivalBytes() const { return arrivals_.capacity() * sizeof(Arrival); }
  // "hh:mm:ss.mmm", or "hh:mm:ss" without `millis`.
  static std::wstring TimeText(uint32_t msOfDay, bool millis = true);

  // A line of the viewer's own between the log's: shown and saved, never
  // written into the log; kept by Clear (it then stands before every line).
  using Marker = LogMarker;
  const std::vector<Marker>& Markers() const { return markers_; }
  // A marker after the last line, with the time now.
  void AddMarker();
  // "──── 10:32:15 ────"
  static std::wstring MarkerText(const Marker& marker);

  // The log as it is on disk to `target`, with the markers between its
  // lines and, when asked, the time each line arrived before it. 0 or the
  // Windows error.
  DWORD SaveTo(const std::wstring& target, bool withTimes) const;
  bool Loading() const { return read_.Running(); }
  // How far the whole read under way got, in bytes of `LoadingTotal`.
  uint64_t LoadingDone() const;
  uint64_t LoadingTotal() const { return read_.UnderWay() ? read_.UnderWay()->total : 0; }
  // The log's size when it was last read.
  uint64_t Size() const { return reader_.Size(); }
  // Local time of the last read or Clear; false before the first.
  bool LastRead(SYSTEMTIME& when) const;
  // What the last tick did: Unchanged, Tail, NeedsWhole, Missing.
  LogFileReader::Outcome LastTick() const { return lastTick_; }

  // Tests hold a whole read under way with this (see ReadControl).
  void SetProbe(std::function<void(const std::atomic<bool>&)> probe) { probe_ = std::move(probe); }

 private:
  struct WholeRead {
    LogFileReader reader;
    LogLines lines;
    ReadControl control;
    uint64_t total = 0;
  };
  void StartWholeRead(const std::wstring& path);
  void NoteRead();
  static uint32_t MsOfDayNow();
  // Frees lines beside the window: a large log's blocks take tens of ms.
  void Retire(LogLines&& old);

  fen::WindowNotice notice_;
  LogLines lines_;
  LogFileReader reader_;
  fen::BackgroundJob<WholeRead> read_;
  std::thread retirer_;
  std::function<void(const std::atomic<bool>&)> probe_;
  LogFileReader::Outcome lastTick_ = LogFileReader::Outcome::Missing;
  SYSTEMTIME lastRead_{};
  bool everRead_ = false;
  // Lines read from now on arrived while the window was open: false only
  // for a log that could not be deleted, until its lines have been read.
  bool stampNext_ = false;
  // Pieces from `first` on (up to the next entry's) arrived at `msOfDay`:
  // one entry per read, not per line.
  struct Arrival {
    size_t first;
    uint32_t msOfDay;
  };
  std::vector<Arrival> arrivals_;
  std::vector<Marker> markers_;
};

}  // namespace vorolog
