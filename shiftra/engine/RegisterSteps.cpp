// The steps that move the client register, the settings and the logos
// their entries name.
#include <windows.h>

#include <algorithm>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenerror.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/RunContext.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Steps.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {
namespace steps {

namespace {

const char kPublishing[] = "p:\\Temp\\Mandanten.ini.tmp";

// Where the master prepares the adjusted register until it is published.
std::string StagedRegister() { return FenPfade().TempFolder() + "\\Shiftra\\Mandanten.ini"; }

std::string LocalRegister() { return FenPfade().ProgramFolder() + "\\Mandanten.ini"; }

// A logo keeps its name on P: unless a different file has it there: then it
// is "logo (2).bmp", "logo (3).bmp" … A file there with the same bytes is
// this logo (an earlier entry, or a run again after a stop): `there` says so.
// The names come from the folder's listing; only a file listed under a name
// is read.
std::string LogoOnP(const std::string& source, const std::string& folder, const std::string& name,
                    const FolderListing& listed, const ListedEntry*& there) {
  const size_t dot = name.rfind('.');
  const std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
  const std::string suffix = name.substr(stem.size());
  for (int n = 1;; ++n) {
    const std::string file = n == 1 ? name : stem + " (" + std::to_string(n) + ")" + suffix;
    const std::string path = folder + "\\" + file;
    there = listed.Find(fen::ToWide(file));
    if (!there) return path;
    if (!there->IsFolder() && SameContent(source, path)) return path;
  }
}

// Each file a folder copy brings (relative paths below `target`) to the
// run's record, with the folders it makes for them.
void RecordFolderCopy(RunRecord& record, const std::wstring& target, const FileSizes& files,
                      void (RunRecord::*fact)(const std::wstring&)) {
  if (fact == &RunRecord::Changing) record.MakingFolder(target);
  for (const auto& [path, size] : files) {
    const std::wstring file = target + L"\\" + path;
    if (fact == &RunRecord::Changing)
      for (size_t at = target.size(); (at = file.find(L'\\', at + 1)) != std::wstring::npos;)
        record.MakingFolder(file.substr(0, at));
    (record.*fact)(file);
  }
}

// False when the file cannot be read, or only the profile functions can
// write it (UTF-16 BE).
bool SettingsAsRead(RunContext& run, const std::string& file, Profile& settings) {
  auto read = run.reads.settings.find(file);
  if (read != run.reads.settings.end()) {
    // What CheckSpace read, while the file still holds just that.
    std::string bytes;
    const bool same = ReadIfThere(file, bytes) && read->second.Text() == bytes;
    if (same) settings = std::move(read->second);
    run.reads.settings.erase(read);
    if (same) return true;
  }
  return settings.Load(file) && Readable(settings);
}

}  // namespace

// ---- client register -------------------------------------------------------

// The copy for P: is prepared away from its published name; only a run that
// finishes puts it there (PublishFinishedRegister).
bool PublishClientRegister(RunContext& run) {
  MakeFolder("p:\\Temp");
  const std::string local = LocalRegister(), staged = StagedRegister();
  MakeFolder(staged.substr(0, staged.rfind('\\')));
  if (!CopyReplacing(local, staged)) {
    DWORD error = GetLastError();
    run.StepFailed(text::RegisterNotStaged(Reason(error), fen::ToWide(local), fen::ToWide(staged)));
    return false;
  }
  run.view.Tick(Box::RegisterToP, true);
  return true;
}

bool AdjustClientRegister(RunContext& run) {
  FenStrings strings;
  const std::string staged = StagedRegister();
  run.ini.SetFile(staged);
  // Key by key, every write would rewrite the whole file: it grows with the
  // square of the clients. The stage is written once, in its own encoding,
  // with its comments, repeated sections and every other byte as they were;
  // one the reader alone knows how to write (big-endian) still goes key by key.
  Profile reg;
  const bool whole = reg.Load(staged) && Readable(reg);
  bool changed = false;
  for (const std::string& client : run.clients) {
    const std::string value = CloudFolderOf(strings.NormalisePath(
        whole ? ValueOf(reg, staged, client, "VoroIniPfad") : run.ini.ReadString(client, "VoroIniPfad", "")));
    const std::pair<const char*, std::string> keys[] = {
        {"VoroIniPfad", value}, {"UserAPName", run.userName}, {"pCloud", "1"}};
    for (const auto& [key, text] : keys) {
      if (whole)
        changed |= reg.Set(fen::ToWide(client), fen::ToWide(key), fen::ToWide(text));
      else
        run.ini.WriteString(client, key, text);
    }
  }
  if (changed) {
    if (!WriteProfileText(staged, reg.Text())) throw IniWriteError(staged);
    // The reader must find in the stage just what was meant to go there.
    ProofTimer timing(run.report);
    Profile back;
    if (!back.Load(staged) || back != reg) {
      run.StepFailed(text::StagedReadsOther(fen::ToWide(staged)));
      return false;
    }
  }
  run.view.Tick(Box::RegisterAdjusted, true);
  return true;
}

bool FetchClientRegister(RunContext& run, bool /*follow*/) {
  MakeFolder("p:\\Temp");
  const std::string local = LocalRegister();
  run.record.Changing(fen::ToWide(local));
  const RunContext::CopyFault fault = run.CopyProven(kPublished, local, true);
  run.record.Wrote(fen::ToWide(local));
  if (fault.part == RunContext::CopyFault::Copying) {
    run.StepFailed(text::RegisterNotFetched(Reason(fault.error), fen::ToWide(local)));
    return false;
  }
  if (fault) {
    run.StepFailed(text::RegisterIncomplete(fen::ToWide(kPublished), fen::ToWide(local)));
    return false;
  }
  // Clients of this PC's register that the fetched one no longer lists: the
  // product here stops showing them (their old register is kept).
  std::vector<std::string> fetched;
  IniMandant(kPublished).ListClients(fetched);
  std::string dropped;
  for (const std::string& client : run.clients)
    if (std::none_of(fetched.begin(), fetched.end(), [&](const std::string& c) { return SameText(c, client); }))
      dropped += (dropped.empty() ? "" : ", ") + client;
  run.report.Detail(text::ClientsDropped(fen::ToWide(dropped)));
  // From here on the run serves the clients of the fetched register: asking
  // a dropped client's data folder would write it into the register again.
  run.clients = fetched;
  run.view.Tick(Box::RegisterFetched, true);
  return true;
}

bool PublishFinishedRegister(RunContext& run) {
  // What a follow PC must find on P: before it may start, written first.
  if (!WriteManifest(run.manifest)) {
    run.StepFailed(text::ManifestNotWritten(fen::ToWide(kManifest), SpaceLeft(kManifest)));
    return false;
  }
  run.report.Detail(text::ManifestWritten(std::to_wstring(run.manifest.size()), Amount(TotalSize(run.manifest))));
  // The finished run's manifest now says what the run's attempts wrote.
  DeleteFileW(fen::ToWide(kRunJournal).c_str());
  const std::string staged = StagedRegister();
  const RunContext::CopyFault fault =
      run.CopyProven(staged, kPublished, true, kPublishing, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
  if (fault) {
    const std::wstring failure =
        fault.part == RunContext::CopyFault::Proof ? text::kPublishedCopyDiffers : Reason(fault.error);
    run.StepFailed(
        text::RegisterNotPublished(failure, fen::ToWide(staged), fen::ToWide(kPublished), SpaceLeft(kPublished)));
    return false;
  }
  DeleteFileW(fen::ToWide(staged).c_str());
  return true;
}

// ---- settings folder -------------------------------------------------------

bool CopySettingsToCloud(RunContext& run) {
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  MakeFolder("p:\\Temp");
  MakeFolder("p:\\Temp\\Voro");
  if (!run.CopyFolderToP(settings, "p:\\Temp\\Voro", true, text::kSettingsCopy, Box::SettingsToP)) return false;
  run.view.Tick(Box::SettingsToP, true);
  return true;
}

bool FetchSettings(RunContext& run) {
  // Asked before the first change (AskSettings); a step driven alone asks now.
  if (!(run.fetchSettings ? *run.fetchSettings : run.SettingsWanted(text::kSettingsQuestion))) {
    run.view.Tick(Box::SettingsToC, true);
    return true;
  }
  // Taken only whole: every settings file the master put there has arrived.
  if (!run.MasterFilesThere(IsSettingsOnP)) return false;
  std::string settings = FenPfade().AppDataFolder() + "\\Voro";
  const FileSizes fetched = FilesBelow("p:\\Temp\\Voro");
  RecordFolderCopy(run.record, fen::ToWide(settings), fetched, &RunRecord::Changing);
  MakeFolder(settings);
  const bool copied = run.RunCopy("p:\\Temp\\Voro", settings);
  RecordFolderCopy(run.record, fen::ToWide(settings), fetched, &RunRecord::Wrote);
  if (!copied) return false;
  std::vector<std::wstring> differ;
  {
    ProofTimer timing(run.report);
    differ = Differences("p:\\Temp\\Voro", settings, true);
  }
  if (!differ.empty()) {
    run.StepFailed(text::SettingsDiffer(FirstOf(differ), fen::ToWide(settings)));
    return false;
  }
  run.view.Tick(Box::SettingsToC, true);
  return true;
}

// ---- logos -----------------------------------------------------------------

bool CopyLogos(RunContext& run) {
  IniMandant reg;
  FenStrings strings;
  ProgressShown progress(run.view, Box::Logos);
  const RegisterRead entries(reg);
  for (size_t c = 0; c < run.clients.size(); ++c) {
    if (!run.GoOn()) return false;
    const std::string client = run.clients[c];
    const std::string path = CloudFolderOf(strings.NormalisePath(entries.Entry(client, "VoroIniPfad")));
    if (strings.CountChar(path, '\\') == 0) {
      run.StepFailed(text::DataFolderLength(fen::ToWide(client)));
      run.view.Tick(Box::MasterDrive, false);
      return false;
    }
    // The data folder's copy made the client's folder; it is made here only
    // when it is not there.
    const std::string target = path;
    FolderListing listed;
    if (!listed.Read(fen::ToWide(target))) {
      const std::vector<std::string> parts = SplitPath(path);
      std::string folder = "p:";
      for (size_t j = 1; j < parts.size(); ++j) {
        folder += "\\" + parts[j];
        MakeFolder(folder);
      }
      listed = FolderListing();
    }
    if (!TransferLogoFiles(run, client, target, listed)) return false;
    progress.Show(ClientsDone(text::kLogos, c + 1, run.clients.size()), c + 1 == run.clients.size());
  }
  return true;
}

bool TransferLogoFiles(RunContext& run, const std::string& client, const std::string& targetFolder,
                       FolderListing& listed) {
  FenStrings strings;
  FenPfade().SettingsFolder(true);  // the folder exists, as the product expects
  const std::string settings = FenAppData::SettingsFileOf(client);
  if (settings.empty()) {
    run.StepFailed(fen::ToWide(fen::ClientNameMessage({client, fen::NameProblem::LeavesFolder})));
    return false;
  }
  const std::string file = strings.NormalisePath(settings);
  ClearReadOnly(file);
  // What a killed run left half-written.
  DeleteFileW(fen::ToWide(WorkCopyOf(file)).c_str());
  // A client whose user never had settings keeps none: a file made up here
  // would travel to P: and replace a follow user's own.
  if (!IsFile(file)) {
    run.report.Detail(text::NoSettingsFile(fen::ToWide(client)));
    run.view.Tick(Box::Logos, true);
    return true;
  }
  // A write through the profile functions rewrites the whole file for each
  // key: the file is written once, every byte kept but the lines of the keys
  // set. One in an encoding only the functions know goes key by key, on its
  // work copy.
  Profile read;
  const bool whole = SettingsAsRead(run, file, read);
  if (!whole && IsFile(file) &&
      !CopyFileW(fen::ToWide(file).c_str(), fen::ToWide(WorkCopyOf(file)).c_str(), FALSE))
    throw IniWriteError(file);
  run.ini.SetFile(whole ? file : WorkCopyOf(file));
  bool changed = false;
  auto stored = [&](const LogoEntry& entry) {
    return whole ? ValueOf(read, file, entry.section, entry.key)
                 : run.ini.ReadString(entry.section, entry.key, "");
  };
  auto write = [&](const LogoEntry& entry, const std::string& text) {
    if (whole)
      changed |= read.Set(fen::ToWide(entry.section), fen::ToWide(entry.key), fen::ToWide(text));
    else
      run.ini.WriteString(entry.section, entry.key, text);
    changed |= !whole;
  };
  // What is rewritten so far reaches the file, also when a copy stops the step.
  auto finish = [&] {
    if (changed) run.record.Changing(fen::ToWide(file));
    if (changed && !(whole ? WriteProfileText(file, read.Text()) : PutWorkCopyInPlace(file)))
      throw IniWriteError(file);
    if (changed) run.record.Wrote(fen::ToWide(file));
    changed = false;
    run.ini.SetFile(file);
  };
  int copied = 0;
  for (const LogoEntry& entry : kLogoEntries) {
    std::string value = strings.NormalisePath(stored(entry));
    size_t cut = value.rfind('\\');
    if (cut == std::string::npos) {
      // Nothing to copy: the setting stays as it was.
      write(entry, value);
      continue;
    }
    if (cut + 1 == value.size()) {
      // A folder, no file: it points to the client's folder on P:.
      write(entry, targetFolder + "\\");
      continue;
    }
    // An entry that points into the client's folder on P: already (a client
    // listed twice, a run again after a stop) keeps its file.
    const bool inPlace = SameText(value.substr(0, cut), targetFolder);
    const std::string name = value.substr(cut + 1);
    ManifestEntry facts;  // of the copy on P: and of its source
    const ListedEntry* onP = inPlace ? listed.Find(fen::ToWide(name)) : nullptr;
    WIN32_FILE_ATTRIBUTE_DATA source{};
    if (inPlace ? !onP || onP->IsFolder()
                : !GetFileAttributesExW(LongPath(fen::ToWide(value)).c_str(), GetFileExInfoStandard, &source) ||
                      (source.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
      // A drive not connected, a file moved away: the entry stays, and is told.
      run.report.Detail(text::LogoMissing(fen::ToWide(value)));
      if (std::find(run.missingLogos.begin(), run.missingLogos.end(), value) == run.missingLogos.end())
        run.missingLogos.push_back(value);
      continue;
    }
    std::string copy = value;
    if (inPlace) {
      facts.size = onP->size;
      facts.written = facts.sourceWritten = onP->written;
    } else {
      facts.sourceWritten =
          (std::uint64_t{source.ftLastWriteTime.dwHighDateTime} << 32) | source.ftLastWriteTime.dwLowDateTime;
      const bool readOnly = (source.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
      const ListedEntry* there = nullptr;
      copy = LogoOnP(value, targetFolder, name, listed, there);
      // A new copy arrives under a passing name and takes its own once it is
      // proven: a copy cut short never holds a logo's name.
      const std::string passing = copy + ".shiftra";
      const ListedEntry* left = listed.Find(fen::ToWide(passing.substr(targetFolder.size() + 1)));
      if (!there && left && (left->attributes & FILE_ATTRIBUTE_READONLY)) ClearReadOnly(passing);
      const RunContext::CopyFault fault = there
                                              ? RunContext::CopyFault{}
                                              : run.CopyProven(value, copy, true, passing, MOVEFILE_WRITE_THROUGH,
                                                               &facts.size, &facts.written, &readOnly);
      if (there) {
        facts.size = there->size;
        facts.written = there->written;
      }
      if (fault) {
        const std::wstring failure =
            fault.part == RunContext::CopyFault::Proof
                ? text::LogoDiffers(fen::ToWide(value), fen::ToWide(copy))
                : text::FileNotCopied(Reason(fault.error),
                                      fen::ToWide(fault.part == RunContext::CopyFault::Renaming ? passing : value),
                                      fen::ToWide(copy));
        finish();
        run.StepFailed(failure + text::ForClient(fen::ToWide(client)) + SpaceLeft(copy));
        return false;
      }
      if (!there) listed.Add({fen::ToWide(copy.substr(targetFolder.size() + 1)), facts.size, facts.written, 0});
      if (!SameText(copy.substr(copy.rfind('\\') + 1), name))
        run.report.Detail(text::SameNameOtherFile(fen::ToWide(value), fen::ToWide(copy)));
    }
    // Its times, so that a master run again knows it as the run's own.
    facts.path = fen::ToWide(copy.substr(3));
    Add(run.manifest, facts);
    ++copied;
    write(entry, copy);
  }
  finish();
  run.report.Detail(text::LogosCopied(fen::ToWide(client), std::to_wstring(copied), fen::ToWide(targetFolder)));
  run.view.Tick(Box::Logos, true);
  return true;
}

}  // namespace steps
}  // namespace shiftra
