// robocopy's log as the real tool writes it, in whatever language Windows
// speaks: which files it has copied, which failed, and its closing table.
// The parser takes lines and the decoder bytes, so that any log can be
// checked without robocopy; the follower reads a log robocopy is writing.
#pragma once
#include <windows.h>

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace shiftra {

// Bytes of a log to its lines: UTF-16LE when the log begins with its BOM
// (/UNILOG), else the code page it was written in (/LOG: the OEM code page,
// not the ANSI one).
class LogDecoder {
 public:
  explicit LogDecoder(unsigned codePage = CP_OEMCP) : codePage_(codePage) {}
  // For reading that starts past the log's beginning: its first bytes say
  // how all of it is written.
  void Begin(std::string_view head);
  // Adds the lines `bytes` completes, without their ends; a line without
  // its end waits for the next bytes.
  void Feed(std::string_view bytes, std::vector<std::wstring>& lines);
  // The last line, when the log ends without a line end.
  void Finish(std::vector<std::wstring>& lines);

 private:
  std::wstring Decode(std::string_view line) const;

  unsigned codePage_;
  bool begun_ = false, unicode_ = false;
  std::string partial_;
};

// What a log says of the files so far.
struct CopyCounts {
  std::uint64_t files = 0, bytes = 0;         // copies that finished
  std::uint64_t failed = 0, failedBytes = 0;  // files whose last try failed, each once
};

// robocopy's closing table, taken by position after the last rule line:
// Dirs, Files, Bytes and Times, whatever the labels say.
struct LogSummary {
  enum RowIndex { Dirs, Files, Bytes, Times };
  enum Column { Total, Copied, Skipped, Mismatch, Failed, Extras };
  struct Row {
    std::wstring line;                    // as the log has it, line end and trailing blanks cut
    std::array<std::wstring, 6> columns;  // "" where the row leaves one out (Times)
  };
  std::wstring heading;   // the column titles above the rows
  std::vector<Row> rows;  // all four, or none when the log has no table (yet)
};

// A size or count as robocopy writes it: "42351", "2.3 m", "41.3 k", "45.476 g".
bool LogSize(std::wstring_view text, std::uint64_t& bytes);

// Reads a log line by line. A file's line is written when its copy starts
// (with or without percentages after the name); the copy has finished when
// the next file or folder line or the table follows without an error for
// it, and the last one when robocopy has ended. Lines of extra files (the
// tag starts with "*" in every language) count for nothing. A file that
// fails counts once as failed, however often it is tried again, unless a
// later try gets through.
class RobocopyLog {
 public:
  void Take(std::wstring_view line);
  // robocopy has ended: the copy under way is over.
  void Ended();
  const CopyCounts& Counts() const { return counts_; }
  const LogSummary& Summary() const { return summary_; }

 private:
  struct File {
    std::wstring name;  // with the folder of its folder line, when the line has the name alone
    std::uint64_t size = 0;
  };
  void Finish();
  void Failed(const std::wstring& path);
  bool TableRow(std::wstring_view line);

  CopyCounts counts_;
  bool pending_ = false;
  File current_;
  // Copies finished last and files failed last: an error or a new try can
  // come after other lines (with /MT).
  std::deque<File> finished_;
  std::deque<File> failed_;  // name: the error's path
  std::wstring folder_;      // of the last folder line
  LogSummary summary_, table_;
  std::wstring lastText_;  // the last line that was not blank, for the heading
};

// Follows the log robocopy appends to while it runs.
class LogFollower {
 public:
  // Reads from `from` on: what the log held before belongs to earlier copies.
  LogFollower(std::wstring path, std::uint64_t from);
  // Takes what robocopy added since the last look.
  void Poll();
  // robocopy has ended: takes the rest, the last line too.
  void Ended();
  const RobocopyLog& Log() const { return log_; }

 private:
  std::wstring path_;
  std::uint64_t read_;
  LogDecoder decoder_;
  RobocopyLog log_;
  bool headRead_ = false;
};

// How long the log is now (0 when it is not there): where a new copy's
// lines will begin.
std::uint64_t LogEnd(const std::wstring& path);

}  // namespace shiftra
