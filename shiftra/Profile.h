// A profile (INI) file as Windows' private-profile reader sees it, to be
// changed in memory and written back in one go: a write through the API
// rewrites the whole file for every key, which grows with the square of the
// keys when a file gets many.
//
// The file is read once and parsed as the private-profile reader parses it:
// the sections and their lines ("key=value", or a line without "=") are
// what GetPrivateProfileSectionNamesW and GetPrivateProfileSectionW return.
// What the reader does not return is not written back: comments, blank
// lines, lines before the first section, a repeated section after the first
// of its name, blanks around names and values.
#pragma once
#include <map>
#include <string>
#include <vector>

namespace shiftra {

class Profile {
 public:
  enum class Encoding {
    Ansi,     // no byte-order mark: the ANSI code page
    Utf16Le,  // FF FE
    Other,    // another mark (UTF-8, UTF-16 BE): left to the API
  };

  // False when the file is there but cannot be read; a missing file is an
  // empty ANSI profile. `bytes` gets the file as it is.
  bool Load(const std::string& file, std::string* bytes = nullptr);
  Encoding TextEncoding() const { return encoding_; }

  // The first key of that name in the section, as its line has it (a value in
  // quotes keeps them); false without one.
  bool Find(const std::wstring& section, const std::wstring& key, std::wstring& value) const;
  // What a private-profile write of the key does: the first line of the key
  // gets the value, else a new line ends the section; a missing section is
  // added at the end. False when nothing changed.
  bool Set(const std::wstring& section, const std::wstring& key, const std::wstring& value);

  // The file's text, in its encoding, lines ending in CR LF.
  std::string Text() const;
  // True when the bytes read as this profile and hold nothing that a write
  // of it would lose but blank lines.
  bool HoldsOnly(const std::string& bytes) const;

  bool operator==(const Profile& other) const {
    return encoding_ == other.encoding_ && sections_ == other.sections_;
  }
  bool operator!=(const Profile& other) const { return !(*this == other); }

 private:
  struct Section {
    std::wstring name;
    std::vector<std::wstring> lines;
    bool operator==(const Section& other) const { return name == other.name && lines == other.lines; }
  };
  Section* Named(const std::wstring& name);
  const Section* Named(const std::wstring& name) const;

  Encoding encoding_ = Encoding::Ansi;
  std::vector<Section> sections_;
  std::map<std::wstring, size_t> index_;  // upper-case name -> section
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
