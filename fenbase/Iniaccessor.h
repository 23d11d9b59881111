#pragma once
#include <string>
#include <vector>

// A plain INI file read and written through the Windows private-profile
// functions: full path used as given, section names unchanged, nothing cached.
// Without a file (empty path) every read gives its default and every write
// is refused: Windows looks up a name without a path in its own folder.
class IniAccessor {
 public:
  IniAccessor() = default;
  explicit IniAccessor(std::string file) : file_(std::move(file)) {}

  void SetFile(std::string file) { file_ = std::move(file); }
  const std::string& File() const { return file_; }

  // The private-profile reader strips one enclosing pair of quotes.
  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // Decimal or 0x-hexadecimal integer, non-zero is true; anything else: the default.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;
  // Throw IniWriteError when Windows refuses the write.
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  bool ValueExists(const std::string& section, const std::string& key) const;
  std::vector<std::string> ReadSections() const;
  std::vector<std::string> ReadSectionKeys(const std::string& section) const;

 private:
  std::string file_;
};

namespace fen {
// Whole text as a 32-bit integer: optional sign, decimal or 0x/0X hex.
bool ParseIniInteger(const std::string& text, long long& value);
}  // namespace fen
