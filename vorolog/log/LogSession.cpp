#include "vorolog/log/LogSession.h"

#include "fenbase/Fenpcloud.h"
#include "fenbase/Fentext.h"
#include "vorolog/log/Texts.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace vorolog {

LogSession::~LogSession() {
  // The read stops after the chunk it reads and closes the log first.
  read_.Cancel();
  if (retirer_.joinable()) retirer_.join();
}

void LogSession::Retire(LogLines&& old) {
  if (old.Empty()) return;
  if (retirer_.joinable()) retirer_.join();
  retirer_ = std::thread([lines = std::move(old)]() mutable { lines.Clear(); });
}

std::wstring LogSession::LogPath() { return fen::ToWide(FenPfade().TempFolder() + "\\VoroLog.txt"); }

uint64_t LogSession::LoadingDone() const { return read_.UnderWay() ? read_.UnderWay()->control.done.load() : 0; }

bool LogSession::LastRead(SYSTEMTIME& when) const {
  when = lastRead_;
  return everRead_;
}

void LogSession::NoteRead() {
  GetLocalTime(&lastRead_);
  everRead_ = true;
}

LogSession::Update LogSession::Tick() {
  if (read_.Running()) return {};  // the whole read brings the lines
  const std::wstring path = LogPath();
  const size_t kept = std::min(lines_.Count(), reader_.KeptPieces());
  const size_t known = lines_.Count();
  lastTick_ = reader_.Refresh(path, lines_);
  switch (lastTick_) {
    case LogFileReader::Outcome::Tail:
      // A piece read again (a line that had not ended) keeps its time.
      if (stampNext_ && lines_.Count() > known) arrivals_.push_back({known, MsOfDayNow()});
      stampNext_ = true;
      NoteRead();
      return {Update::Appended, kept};
    case LogFileReader::Outcome::NeedsWhole:
      // Reading a large log whole takes longer than a tick may block the window.
      StartWholeRead(path);
      return {};
    default:
      // Unchanged, or a log that cannot be opened (not written yet): the view stays.
      return {};
  }
}

void LogSession::StartWholeRead(const std::wstring& path) {
  auto read = std::make_unique<WholeRead>();
  read->control.probe = probe_;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    read->total = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  // Out of memory, or a log that cannot be read whole: the view keeps what it shows.
  read_.Start(std::move(read), notice_, [path](WholeRead& whole, const fen::CancelToken& cancel) {
    whole.control.cancel = &cancel;
    return whole.reader.ReadWhole(path, whole.lines, &whole.control) == LogFileReader::Outcome::Whole;
  });
}

LogSession::Update LogSession::Loaded() {
  std::unique_ptr<WholeRead> read = read_.Take();
  if (!read) return {};
  Retire(std::exchange(lines_, std::move(read->lines)));
  reader_ = std::move(read->reader);
  // A whole read cannot tell old lines from new: all take its time.
  arrivals_.clear();
  if (stampNext_ && !lines_.Empty()) arrivals_.push_back({0, MsOfDayNow()});
  stampNext_ = true;
  for (Marker& m : markers_) m.before = std::min(m.before, lines_.Count());
  NoteRead();
  return {Update::Replaced, 0};
}

DWORD LogSession::Clear() {
  // The read stops after the chunk it reads and closes the log first.
  read_.Cancel();
  Retire(std::exchange(lines_, LogLines()));  // gives the memory back too
  reader_ = LogFileReader();
  arrivals_.clear();
  for (Marker& m : markers_) m.before = 0;
  NoteRead();
  DWORD error = DeleteFileW(LogPath().c_str()) ? 0 : GetLastError();
  if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) error = 0;
  // Lines a log that stays still holds were there before; they get no time.
  stampNext_ = error == 0;
  return error;
}

uint32_t LogSession::MsOfDayNow() {
  SYSTEMTIME now;
  GetLocalTime(&now);
  return ((now.wHour * 60u + now.wMinute) * 60u + now.wSecond) * 1000u + now.wMilliseconds;
}

bool LogSession::ArrivalOf(size_t piece, uint32_t& msOfDay) const {
  auto after = std::upper_bound(arrivals_.begin(), arrivals_.end(), piece,
                                [](size_t p, const Arrival& a) { return p < a.first; });
  if (after == arrivals_.begin() || piece >= lines_.Count()) return false;
  msOfDay = std::prev(after)->msOfDay;
  return true;
}

std::wstring LogSession::TimeText(uint32_t msOfDay, bool millis) {
  wchar_t text[16];
  const uint32_t s = msOfDay / 1000;
  if (millis)
    swprintf(text, 16, L"%02u:%02u:%02u.%03u", s / 3600, s / 60 % 60, s % 60, msOfDay % 1000);
  else
    swprintf(text, 16, L"%02u:%02u:%02u", s / 3600, s / 60 % 60, s % 60);
  return text;
}

void LogSession::AddMarker() { markers_.push_back({lines_.Count(), MsOfDayNow()}); }

std::wstring LogSession::MarkerText(const Marker& marker) {
  return text::MarkerLine(TimeText(marker.msOfDay, false));
}

DWORD LogSession::SaveTo(const std::wstring& target, bool withTimes) const {
  if (markers_.empty() && !withTimes) return CopyLogTo(LogPath(), target);
  // The file line a marker stands before: the one after its piece's line.
  auto lineOf = [&](const Marker& m) { return m.before == 0 ? 0 : lines_.FileLine(m.before - 1) + 1; };
  const std::string blank(12, ' ');
  size_t piece = 0, marker = 0;
  return CopyLogTo(LogPath(), target, [&](size_t fileLine, bool atEnd, std::string& out) {
    for (; marker < markers_.size() && (atEnd || lineOf(markers_[marker]) <= fileLine); ++marker)
      // UTF-8: the code page has no box-drawing line.
      out += fen::ToUtf8(MarkerText(markers_[marker])) + "\r\n";
    if (atEnd || !withTimes) return;
    while (piece < lines_.Count() && lines_.FileLine(piece) < fileLine) ++piece;
    uint32_t ms = 0;
    const bool known = piece < lines_.Count() && lines_.FileLine(piece) == fileLine && ArrivalOf(piece, ms);
    out += (known ? fen::ToUtf8(TimeText(ms)) : blank) + "  ";
  });
}

}  // namespace vorolog
