#include "LogSession.h"

#include "Fenpcloud.h"
#include "Fentext.h"

#include <utility>

namespace vorolog {

LogSession::~LogSession() {
  CancelWholeRead();
  if (retirer_.joinable()) retirer_.join();
}

void LogSession::Retire(LogLines&& old) {
  if (old.Empty()) return;
  if (retirer_.joinable()) retirer_.join();
  retirer_ = std::thread([lines = std::move(old)]() mutable { lines.Clear(); });
}

std::wstring LogSession::LogPath() { return fen::ToWide(FenPfade().TempFolder() + "\\VoroLog.txt"); }

uint64_t LogSession::LoadingDone() const { return running_ ? running_->control.done.load() : 0; }

bool LogSession::LastRead(SYSTEMTIME& when) const {
  when = lastRead_;
  return everRead_;
}

void LogSession::NoteRead() {
  GetLocalTime(&lastRead_);
  everRead_ = true;
}

LogSession::Update LogSession::Tick() {
  if (running_) return {};  // the whole read brings the lines
  const std::wstring path = LogPath();
  const size_t kept = std::min(lines_.Count(), reader_.KeptPieces());
  lastTick_ = reader_.Refresh(path, lines_);
  switch (lastTick_) {
    case LogFileReader::Outcome::Tail:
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
  JoinWorker();
  auto read = std::make_shared<WholeRead>();
  read->control.probe = probe_;
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data))
    read->total = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
  running_ = read;
  worker_ = std::thread([read, notice = notice_, path] {
    try {
      read->outcome = read->reader.ReadWhole(path, read->lines, &read->control);
    } catch (...) {
      // Out of memory: the view keeps what it shows.
      read->outcome = LogFileReader::Outcome::Missing;
      read->lines.Clear();
    }
    read->finished = true;
    notice.Post();
  });
}

LogSession::Update LogSession::Loaded() {
  if (!running_ || !running_->finished) return {};
  // The worker is only ending now; it is joined before the next whole read,
  // so the window does not wait for its exit.
  std::shared_ptr<WholeRead> read = std::move(running_);
  if (read->outcome != LogFileReader::Outcome::Whole) return {};
  Retire(std::exchange(lines_, std::move(read->lines)));
  reader_ = std::move(read->reader);
  NoteRead();
  return {Update::Replaced, 0};
}

void LogSession::JoinWorker() {
  if (worker_.joinable()) worker_.join();
}

void LogSession::CancelWholeRead() {
  if (running_) running_->control.cancel = true;
  // The worker stops after the chunk it reads and closes the log first.
  JoinWorker();
  running_.reset();
}

DWORD LogSession::Clear() {
  CancelWholeRead();
  Retire(std::exchange(lines_, LogLines()));  // gives the memory back too
  reader_ = LogFileReader();
  NoteRead();
  if (DeleteFileW(LogPath().c_str())) return 0;
  DWORD error = GetLastError();
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : error;
}

}  // namespace vorolog
