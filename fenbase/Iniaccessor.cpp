/*
 * Reads and writes INI files through the Windows profile functions, with names and values
 * converted to UTF-16 for the call and results back to ANSI. Reads go through ReadGrowing, because
 * only the returned length hints that a buffer was too small; lists are then cut up by SplitList.
 * ReadBool and WriteInteger build on the string methods, ValueExists on the key list.
 */
#include "fenbase/Iniaccessor.h"

#include <windows.h>

#include "fenbase/Fenerror.h"
#include "fenbase/Fentext.h"

namespace {

// Values beyond this are not profile data; it only bounds the retry loop.
constexpr DWORD kMaxBuffer = 16u * 1024u * 1024u;

// A NUL-separated list from GetPrivateProfileString(NULL...) or the section-name query.
std::vector<std::string> SplitList(const std::wstring& block) {
  std::vector<std::string> out;
  size_t pos = 0;
  // An empty entry ends the list, so "A\0B\0" gives A and B. A last entry without its NUL is still
  // taken.
  while (pos < block.size() && block[pos] != L'\0') {
    size_t end = block.find(L'\0', pos);
    if (end == std::wstring::npos) end = block.size();
    out.push_back(fen::ToAnsi(block.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

// A full buffer looks exactly like a truncated value (size-1, or size-2 for
// lists): grow and ask again.
template <typename Query>
std::wstring ReadGrowing(Query query, DWORD fullMark) {
  DWORD size = 1024;
  for (;;) {
    std::wstring buffer(size, L'\0');
    DWORD n = query(buffer.data(), size);
    // With size 1024 and fullMark 1, 1022 characters are accepted, while 1023 may be a cut value
    // and lead to a query with 4096. At kMaxBuffer the answer is taken as it is, even if cut.
    if (n < size - fullMark || size >= kMaxBuffer) {
      buffer.resize(n < size ? n : size);
      return buffer;
    }
    size *= 4;
  }
}

}  // namespace

std::string IniAccessor::ReadString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue) const {
  if (file_.empty()) return defaultValue;
  // Converted once and kept in locals, since the query below may run several times and uses their
  // pointers each time.
  const std::wstring file = fen::ToWide(file_), sec = fen::ToWide(section), k = fen::ToWide(key),
                     def = fen::ToWide(defaultValue);
  std::wstring value = ReadGrowing(
      [&](wchar_t* buffer, DWORD size) {
        return GetPrivateProfileStringW(sec.c_str(), k.c_str(), def.c_str(), buffer, size, file.c_str());
      },
      1);
  return fen::ToAnsi(value);
}

bool IniAccessor::ReadBool(const std::string& section, const std::string& key, bool defaultValue) const {
  long long value = 0;
  // The empty default makes a missing key fail to parse, just like "ja", so both give
  // defaultValue; "0x0" is false and "-1" true.
  if (!fen::ParseIniInteger(ReadString(section, key, std::string()), value)) return defaultValue;
  return value != 0;
}

void IniAccessor::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  const std::wstring file = fen::ToWide(file_);
  if (file.empty() || !WritePrivateProfileStringW(fen::ToWide(section).c_str(), fen::ToWide(key).c_str(),
                                                  fen::ToWide(value).c_str(), file.c_str()))
    throw IniWriteError(file_);
}

void IniAccessor::WriteInteger(const std::string& section, const std::string& key, int value) {
  WriteString(section, key, std::to_string(value));
}

bool IniAccessor::ValueExists(const std::string& section, const std::string& key) const {
  // Looks through the key names rather than the value, so a key with an empty value counts as
  // present. Case is ignored, as the profile functions do.
  const std::wstring wanted = fen::ToWide(key);
  for (const std::string& present : ReadSectionKeys(section)) {
    std::wstring w = fen::ToWide(present);
    if (CompareStringOrdinal(w.c_str(), static_cast<int>(w.size()), wanted.c_str(),
                             static_cast<int>(wanted.size()), TRUE) == CSTR_EQUAL)
      return true;
  }
  return false;
}

std::vector<std::string> IniAccessor::ReadSections() const {
  if (file_.empty()) return {};
  const std::wstring file = fen::ToWide(file_);
  return SplitList(ReadGrowing(
      [&](wchar_t* buffer, DWORD size) { return GetPrivateProfileSectionNamesW(buffer, size, file.c_str()); }, 2));
}

std::vector<std::string> IniAccessor::ReadSectionKeys(const std::string& section) const {
  if (file_.empty()) return {};
  const std::wstring file = fen::ToWide(file_), sec = fen::ToWide(section);
  return SplitList(ReadGrowing(
      [&](wchar_t* buffer, DWORD size) {
        // A null key asks for the names of all keys in the section instead of one value.
        return GetPrivateProfileStringW(sec.c_str(), nullptr, L"", buffer, size, file.c_str());
      },
      2));
}
