// A profile (INI) file as Windows' private-profile reader sees it, to be
// changed in memory and written back in one go: a write through the API
// rewrites the whole file for every key, which grows with the square of the
// keys when a file gets many.
//
// The file is read once and parsed as Windows' reader parses it: lines end
// in CR LF, LF or CR alone; a line starting with "[" names a section up to
// its first "]" (or the line's end); ";" at a line's start makes a comment;
// blanks (space, tab, vertical tab) around names and values do not count;
// a repeated section is passed over, and of a repeated key the first counts.
// Every byte is kept: a write changes the lines of the keys it sets and adds
// the ones it lacks, as a private-profile write does, and leaves comments,
// blank lines, what stands before the first section, repeated sections and
// the file's casing as they were.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace shiftra {

class Profile {
 public:
  enum class Encoding {
    Ansi,     // the ANSI code page: no byte-order mark, or UTF-8's, which Windows reads as ANSI
    Utf16Le,  // FF FE
    Other,    // FE FF (UTF-16 BE): left to the API, no sections here
  };

  // False when the file is there but cannot be read; a missing file is an
  // empty ANSI profile. `bytes` gets the file as it is.
  bool Load(const std::string& file, std::string* bytes = nullptr);
  // The bytes of a file, parsed.
  void Parse(const std::string& bytes);
  Encoding TextEncoding() const { return encoding_; }

  // The sections in file order, each name once, as the reader lists them.
  std::vector<std::wstring> Sections() const;
  // The keys of a section ("key=value" lines), in file order, each once.
  std::vector<std::wstring> Keys(const std::wstring& section) const;
  // What the reader returns for the key: the value of its first line,
  // without one pair of matching outer quotes ("…" or '…'); false without it.
  bool Find(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
  // What a private-profile write of the key does: the first line of the key
  // gets the value, else a new line follows the section's last key; a
  // missing section is added at the end. False when nothing changed.
  bool Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

  // The file's bytes with the keys set; an unchanged profile gives the
  // bytes it was read from.
  std::string Text() const;

  // The same for the reader: encoding, sections, keys and values.
  bool operator==(const Profile& other) const;
  bool operator!=(const Profile& other) const { return !(*this == other); }

 private:
  struct Line {
    std::string bytes;  // as in the file, with its line end
    std::wstring key;   // a key line's key, else empty
    std::wstring value;
    bool entry = false;  // a key line (with or without "=")
    bool equals = false;
  };
  struct Section {
    std::wstring name;
    bool read = true;         // false: a repeated name, passed over by the reader
    std::vector<Line> lines;  // the header first
  };
  Section* Named(const std::wstring& name);
  const Section* Named(const std::wstring& name) const;
  std::string Encoded(const std::wstring& text) const;
  std::string LineEnd() const;
  // The line end a line's bytes close with; empty for the file's last line without one.
  std::string EndOf(const std::string& bytes) const;

  Encoding encoding_ = Encoding::Ansi;
  std::string mark_;          // the byte-order mark; all of a file in another encoding
  std::vector<Line> before_;  // lines before the first section
  std::vector<Section> sections_;
  std::string odd_;                       // a UTF-16 file's last byte without its pair
  std::map<std::wstring, size_t> index_;  // upper-case name -> first section of it
};

// Writes the text (creating the file, or replacing what it held) and reads it
// back; false with the last error set when it did not arrive whole. The text
// goes to the work copy first, which then replaces the file.
bool WriteProfileText(const std::string& file, const std::string& text);

// Writes to a profile go to a copy beside it, which replaces the file when
// they are done: a run killed half-way leaves the old file or the new one,
// never one cut short.
std::string WorkCopyOf(const std::string& file);
// Puts the work copy in the file's place; the profile reader sees it next.
bool PutWorkCopyInPlace(const std::string& file);

}  // namespace shiftra
