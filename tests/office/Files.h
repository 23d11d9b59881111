// Plain Linux file work for the simulator: it writes each PC's files in its
// prefix's drive_c and P:'s folder directly, and reads what the runs left.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace office {

namespace fs = std::filesystem;

// The whole file; empty when it is not there.
std::string ReadBytes(const fs::path& file);
bool IsFile(const fs::path& file);
// Creates the folders above it.
void WriteBytes(const fs::path& file, const std::string& bytes);
void AppendBytes(const fs::path& file, const std::string& bytes);
// The last-write time, in seconds since 1970 (UTC).
void SetWriteTime(const fs::path& path, std::int64_t seconds);
// Files below the folder (paths relative to it, "/" between parts), sorted,
// without following links: the order of a history must not depend on the
// order a directory lists.
std::vector<std::string> SortedFiles(const fs::path& folder);

std::uint64_t Fingerprint(const std::string& bytes);

// Every "TOKEN-<seed>-<n>" the bytes hold.
std::vector<std::string> TokensIn(const std::string& bytes);

// The register and the settings are ANSI (code page 1252) files; this
// program's texts and Linux file names are UTF-8.
std::string Utf8ToAnsi(const std::string& utf8);
std::string AnsiToUtf8(const std::string& ansi);

// The files robocopy's log (its /LOG file, ANSI or UTF-16) names as copied.
int FilesCopiedIn(const std::string& log);

// A register's clients and their data folders (VoroIniPfad), in file
// order, as the profile reader reads such a plain file: section names in
// ANSI, as the register holds them.
struct RegisterEntry {
  std::string client;
  std::string dataFolder;
};
std::vector<RegisterEntry> ReadRegister(const std::string& bytes);

// "C:\a\b" -> "a/b" (the drive and its backslash dropped).
std::string BelowDrive(const std::string& windowsPath);

}  // namespace office
