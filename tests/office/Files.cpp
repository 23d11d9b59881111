/*
 * Reads, writes, dates and lists plain files, and parses the texts found in them: tokens, robocopy
 * logs and the register. Writers report trouble by throwing, while a missing file or folder reads
 * as empty, so a caller that must tell absent from empty asks IsFile as well. Strings carry raw
 * bytes throughout: the register is parsed in its ANSI bytes, and a name from it has to be
 * converted to UTF-8 before it can serve as a Linux path.
 */
#include "tests/office/Files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace office {

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool IsFile(const fs::path& file) {
  std::error_code error;
  // The link itself is judged, so a link to a file gives false; a missing path gives false too,
  // without an exception.
  return fs::is_regular_file(fs::symlink_status(file, error));
}

namespace {

// A line of robocopy's log for a file it copies: its class, its size in
// bytes and its name, between tabs. Not a folder's line (its name ends in a
// backslash) nor one of a file on the target only (its class starts with *).
bool IsFileLine(const std::string& line) {
  if (line.empty() || line[0] != '\t') return false;
  std::vector<std::string> fields;
  size_t at = 0;
  for (size_t tab; (tab = line.find('\t', at)) != std::string::npos; at = tab + 1) {
    std::string field = line.substr(at, tab - at);
    // For a field of blanks find_first_not_of gives npos, which erases the whole field; it is then
    // skipped as empty.
    field.erase(0, field.find_first_not_of(' '));
    field.erase(field.find_last_not_of(" \r") + 1);
    if (!field.empty()) fields.push_back(field);
  }
  // What follows the last tab is the name: "\tNew File\t123\ta.txt\r" gives the fields "New File"
  // and "123" and the name "a.txt", and counts.
  std::string name = line.substr(at);
  name.erase(name.find_last_not_of(" \r") + 1);
  if (fields.size() < 2 || name.empty() || name.back() == '\\' || fields.front()[0] == '*') return false;
  // The field before the name must be a size in plain digits; one such as "1.5 m" makes the line
  // not count.
  return fields.back().find_first_not_of("0123456789") == std::string::npos;
}

// A log written as UTF-16 is read for its ASCII.
std::string Narrow(const std::string& bytes) {
  if (bytes.size() < 2 || bytes[0] != '\xFF' || bytes[1] != '\xFE') return bytes;
  std::string narrow;
  // Pairs are low byte first. A character with a high byte becomes '?', so tabs and line ends keep
  // their places; an odd last byte is dropped.
  for (size_t i = 2; i + 1 < bytes.size(); i += 2) narrow += bytes[i + 1] == 0 ? bytes[i] : '?';
  return narrow;
}

void Put(const fs::path& file, const std::string& bytes, std::ios::openmode mode) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | mode);
  out << bytes;
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

}  // namespace

void WriteBytes(const fs::path& file, const std::string& bytes) { Put(file, bytes, std::ios::trunc); }

void AppendBytes(const fs::path& file, const std::string& bytes) { Put(file, bytes, std::ios::app); }

void SetWriteTime(const fs::path& path, std::int64_t seconds) {
  struct timespec times[2];
  times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(seconds);
  times[0].tv_nsec = times[1].tv_nsec = 0;
  // Sets the access time along with the write time, and for a link the link's own times, not its
  // target's.
  if (utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
    throw std::runtime_error("cannot set the time of " + path.string() + ": " + std::strerror(errno));
}

std::vector<std::string> SortedFiles(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) return files;
  for (fs::recursive_directory_iterator it(folder, error), end; it != end; it.increment(error)) {
    // A folder that cannot be read ends the walk, and the files found so far are returned.
    if (error) break;
    if (it->is_regular_file(error) && !it->is_symlink(error))
      files.push_back(fs::relative(it->path(), folder).generic_string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::uint64_t Fingerprint(const std::string& bytes) {
  // FNV-1a: equal files are equal bytes, and these files are small.
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // Mixing in the length makes the result differ from plain FNV-1a, so it cannot be compared with
  // hashes made elsewhere.
  return hash ^ bytes.size();
}

std::vector<std::string> TokensIn(const std::string& bytes) {
  static const std::string kMark = "TOKEN-";
  std::vector<std::string> tokens;
  // The search resumes one byte after the last mark, so a broken token does not hide the next; a
  // token that occurs twice is returned twice.
  for (size_t at = bytes.find(kMark); at != std::string::npos; at = bytes.find(kMark, at + 1)) {
    // Digits, one dash, digits.
    size_t end = at + kMark.size();
    // Moves the shared `end` over the digits; true if there was at least one after `from`.
    const auto digits = [&](size_t from) {
      while (end < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[end]))) ++end;
      return end > from;
    };
    // "TOKEN-12-7x" yields "TOKEN-12-7", and "TOKEN-12-" yields nothing. Taking all the digits
    // keeps "TOKEN-1-12" from being read as "TOKEN-1-1".
    if (digits(end) && end < bytes.size() && bytes[end] == '-' && digits(++end))
      tokens.push_back(bytes.substr(at, end - at));
  }
  return tokens;
}

std::string Utf8ToAnsi(const std::string& utf8) {
  // Code page 1252 equals Latin-1 for the letters the clients' names use.
  std::string ansi;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c >= 0xC2 && c <= 0xC3 && i + 1 < utf8.size()) {
      // The lead bytes C2 and C3 cover U+0080 to U+00FF: C3 BC becomes C0 | 3C = FC. Other bytes
      // are passed on unchanged.
      ansi += static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(utf8[++i]) & 0x3F));
    } else {
      ansi += static_cast<char>(c);
    }
  }
  return ansi;
}

std::string AnsiToUtf8(const std::string& ansi) {
  std::string utf8;
  for (char ch : ansi) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      utf8 += ch;
    } else {
      // The reverse split: FC becomes C0 | 3 = C3, then 80 | 3C = BC.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}

int FilesCopiedIn(const std::string& log) {
  const std::string text = Narrow(log);
  int files = 0;
  size_t at = 0;
  // Only lines ended by a newline are counted; a rest after the last one is not looked at.
  for (size_t end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
    files += IsFileLine(text.substr(at, end - at));
  return files;
}

std::vector<RegisterEntry> ReadRegister(const std::string& bytes) {
  std::vector<RegisterEntry> entries;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find_first_of("\r\n", at);
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = end + 1;
    line.erase(0, line.find_first_not_of(" \t"));
    line.erase(line.find_last_not_of(" \t") + 1);
    // A header without its "]" takes the rest of the line as the name. Keys above the first header
    // belong to no client and are dropped.
    if (line.size() > 1 && line.front() == '[') {
      entries.push_back({line.substr(1, line.find(']') - 1), ""});
    } else if (!entries.empty() && line.find('=') != std::string::npos) {
      std::string key = line.substr(0, line.find('=')), value = line.substr(line.find('=') + 1);
      key.erase(key.find_last_not_of(" \t") + 1);
      value.erase(0, value.find_first_not_of(" \t"));
      std::string folded = key;
      for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // The key matches in any case, and the first value that is not empty wins.
      if (folded == "voroinipfad" && entries.back().dataFolder.empty()) entries.back().dataFolder = value;
    }
  }
  return entries;
}

std::string BelowDrive(const std::string& windowsPath) {
  // Trailing slashes are dropped below so that a caller can take what follows the last "/" as the
  // folder's name.
  std::string below = windowsPath.size() > 3 && windowsPath[1] == ':' ? windowsPath.substr(3) : windowsPath;
  std::replace(below.begin(), below.end(), '\\', '/');
  while (!below.empty() && below.back() == '/') below.pop_back();
  return below;
}

}  // namespace office
