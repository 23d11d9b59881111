// The checks of both sequences: each comes before the first change and
// changes nothing (the probe files excepted) before it passes.
#include <windows.h>

#include <algorithm>
#include <set>

#include "fenbase/Fenappdata.h"
#include "fenbase/Fenfiles.h"
#include "fenbase/Fenhandles.h"
#include "fenbase/Fennames.h"
#include "fenbase/Fenpcloud.h"
#include "fenbase/Fenstrings.h"
#include "fenbase/Fentext.h"
#include "fenbase/Iniaccessor.h"
#include "fenbase/Initexte.h"
#include "shiftra/engine/Claim.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/Profile.h"
#include "shiftra/engine/RunContext.h"
#include "shiftra/engine/RunRecord.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Steps.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {
namespace steps {

namespace {

// "MASTER PC BUERO1 (Windows-Benutzer anna)"
std::wstring MasterOf(const Claim& claim) { return text::MasterPc(claim.pc, claim.user); }

// The settings file of a client, as TransferLogoFiles reads and writes it.
std::string SettingsFileFor(const std::string& client) {
  const std::string file = FenAppData::SettingsFileOf(client);
  return file.empty() ? file : FenStrings().NormalisePath(file);
}

// The file begins with UTF-8's byte-order mark; a file that cannot be read
// is left to the steps that read it.
bool SavedAsUtf8(const std::string& file) {
  fen::UniqueFile in(CreateFileW(fen::ToWide(file).c_str(), GENERIC_READ,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  char mark[3] = {};
  DWORD read = 0;
  return in && ReadFile(in.get(), mark, sizeof mark, &read, nullptr) && read == sizeof mark &&
         std::string(mark, sizeof mark) == "\xEF\xBB\xBF";
}

// The drive takes a file, gives it back, renames it (the mark is put in
// place by a rename) and deletes it; the failure's words, or empty.
std::wstring Probe(const std::string& probe, const std::string& renamed) {
  std::wstring failure;
  {
    std::string bytes(64 << 10, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 + 3);
    fen::UniqueFile file(CreateFileW(fen::ToWide(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
        written != bytes.size() || !FlushFileBuffers(file.get()))
      failure = Reason(GetLastError());
    file.reset();
    std::string back;
    if (failure.empty() && (!ReadWhole(probe, back) || back != bytes)) failure = text::kReadsOtherwise;
  }
  if (failure.empty() &&
      !MoveFileExW(fen::ToWide(probe).c_str(), fen::ToWide(renamed).c_str(), MOVEFILE_REPLACE_EXISTING))
    failure = Reason(GetLastError());
  DeleteFileW(fen::ToWide(probe).c_str());
  if (failure.empty() && !DeleteFileW(fen::ToWide(renamed).c_str())) failure = Reason(GetLastError());
  if (!failure.empty()) DeleteFileW(fen::ToWide(renamed).c_str());
  return failure;
}

bool ClientsUsable(RunContext& run, const IniMandant& reg, const std::vector<std::string>& clients) {
  // The register read once for all clients: a question per client reads the
  // whole file each time.
  const std::string file = reg.RegisterFile();
  Profile read;
  const bool whole = read.Load(file) && Readable(read);
  auto refuse = [&](const std::wstring& message) {
    run.StepFailed(message + text::ClientFix(fen::ToWide(file)));
    return false;
  };
  for (const std::string& client : clients) {
    const fen::NameCheck name{client, IniMandant::ClientNameProblem(client)};
    if (!name.ok()) return refuse(fen::ToWide(fen::ClientNameMessage(name)));
    std::string data = whole ? ValueOf(read, file, client, "VoroIniPfad") : std::string();
    if (whole && data.empty()) data = ValueOf(read, file, client, "MandPfadInt");
    // Without a data folder the register's reader knows the fallback.
    const fen::NameCheck folder =
        data.empty() ? reg.CheckClientFolderName(client) : IniMandant::CheckFolderNameOf(data);
    if (!folder.ok()) return refuse(fen::ToWide(fen::ClientFolderMessage(client, folder)));
    // The longest path built from it: the client's second database.
    const std::string sync = SyncFolderOf(folder.name);
    if (!fen::LiesInside(kDatabaseFolder, sync) || sync.size() + sizeof "\\Projekt.3db" > MAX_PATH)
      return refuse(text::FolderNameFor(
          fen::ToWide(fen::ClientFolderMessage(client, {folder.name, fen::NameProblem::TooLong})),
          fen::ToWide(kDatabaseFolder)));
  }
  return true;
}

}  // namespace

// ---- what the run works on -------------------------------------------------

bool CountClients(RunContext& run) {
  std::vector<std::string> clients;
  IniMandant().ListClients(clients);
  if (!clients.empty()) {
    run.clients = clients;
    run.report.Detail(text::ClientsIn(std::to_wstring(clients.size()), fen::ToWide(IniMandant().RegisterFile())));
    run.view.ShowClientCount(static_cast<int>(clients.size()));
    run.view.Tick(Box::ClientCount, true);
    return true;
  }
  run.StepFailed(text::kNoRegister + text::NoRegisterFix(fen::ToWide(FenPfade().ProgramFolder())));
  run.view.ShowClientCount(0);
  return false;
}

bool CheckRegisterInUse(RunContext& run) {
  const std::string inUse = IniMandant().RegisterFile();
  const std::string name = inUse.substr(inUse.rfind('\\') + 1);
  if (!SameText(name, "Mandanten.fxt")) return true;
  run.StepFailed(text::RegisterIsFxt(fen::ToWide(inUse)));
  return false;
}

bool CheckTextEncoding(RunContext& run, bool follow) {
  const std::string registerFile = IniMandant().RegisterFile();
  std::vector<std::string> files = {registerFile, fen::SettingsFolderPath(true) + "\\AktMandant.fen"};
  if (!follow)
    for (const std::string& client : run.clients) {
      const std::string file = SettingsFileFor(client);
      if (!file.empty()) files.push_back(file);
    }
  std::vector<std::string> utf8;
  for (const std::string& file : files)
    if (SavedAsUtf8(file) &&
        std::none_of(utf8.begin(), utf8.end(), [&](const std::string& f) { return SameText(f, file); }))
      utf8.push_back(file);
  if (utf8.empty()) return true;
  std::wstring others;
  for (size_t i = 1; i < utf8.size(); ++i) others += L"\n" + fen::ToWide(utf8[i]);
  const std::string& first = utf8[0];
  run.StepFailed(text::SavedAsUtf8(fen::ToWide(first.substr(first.rfind('\\') + 1)), fen::ToWide(first),
                                   first == registerFile, others));
  return false;
}

bool CheckClientNames(RunContext& run) { return ClientsUsable(run, IniMandant(), run.clients); }

bool CheckDataFolders(RunContext& run) {
  IniMandant reg;
  FenStrings strings;
  const RegisterRead entries(reg);
  // What the data copy and the logo step need of the register, asked here:
  // found there, it would stop a run that has already copied. An older
  // register names a client's folder only as MandPfadInt.
  auto tooShort = [&](const std::string& client) {
    std::string older = entries.Entry(client, "MandPfadInt");
    run.StepFailed(text::DataFolderLength(fen::ToWide(client)) +
                   text::DataFolderFix(fen::ToWide(reg.RegisterFile()), fen::ToWide(older)));
    return false;
  };
  std::string source, target;
  const std::string first = run.clients.empty() ? std::string() : run.clients.front();
  if (!run.DataFolders(source, target)) return tooShort(first);
  // robocopy would fail on it after the claim and the first copies.
  if (!IsFolder(source)) {
    run.StepFailed(
        text::CopiedFolderMissing(fen::ToWide(source), fen::ToWide(first), fen::ToWide(reg.RegisterFile())));
    return false;
  }
  std::string outside;
  for (const std::string& client : run.clients) {
    std::string path = strings.NormalisePath(entries.Entry(client, "VoroIniPfad"));
    if (strings.CountChar(path, '\\') == 0) return tooShort(client);
    if (path.back() == '\\') path.pop_back();
    if (!fen::LiesInside(source, path)) outside += "\n" + client + ": " + path;
  }
  if (outside.empty()) return true;
  run.StepFailed(text::DataFoldersOutside(fen::ToWide(source), fen::ToWide(outside)));
  return false;
}

// ---- drive P: and this PC --------------------------------------------------

bool CheckCloudDrive(RunContext& run, bool follow) {
  const Box box = follow ? Box::FollowDrive : Box::MasterDrive;
  // A check-only run creates no probe: an existing one must open for
  // writing, else the drive's root must be there.
  if (run.checkOnly && !IsFile("p:\\Test.txt") && IsFolder("p:\\")) {
    run.view.Tick(box, true);
    return true;
  }
  // Keeps an existing probe's content; only whether it opens for writing counts.
  if (fen::UniqueFile(CreateFileW(L"p:\\Test.txt", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  run.checkOnly ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr))) {
    run.view.Tick(box, true);
    return true;
  }
  run.StepFailed(std::wstring(text::kDriveInactive) + text::kDriveInactiveFix);
  run.view.Tick(box, false);
  return false;
}

bool IsAlreadyMigrated(RunContext& run) {
  if (!FenFiles().Exists(fen::ToWide(kPublished))) return false;
  std::wstring told = text::kSecondMigration;
  Claim claim;
  if (ReadClaim(claim) && !claim.pc.empty()) told += text::MigratedBy(MasterOf(claim), claim.since);
  told += text::kSecondMigrationFix;
  run.Inform(told);
  return true;
}

bool CheckSpace(RunContext& run, bool follow) {
  // What the run will write, with room to spare for folders, the register,
  // the report and what grows meanwhile.
  if (!run.DriveThere()) return false;
  std::uint64_t need = 0;
  if (!follow) {
    // What is read here serves again later in the run: the data folder's
    // listing for the proof of its copy, the settings for the logo step.
    // What is on P: with its size already (a run again after a stop) needs
    // no room again.
    auto notYetOnP = [](const FileSizes& files, const std::string& target, FileSizes* listed = nullptr) {
      FileSizes there = FilesBelow(target);
      std::uint64_t bytes = 0;
      for (const auto& [path, size] : files) {
        auto found = there.find(path);
        if (found == there.end() || found->second != size) bytes += size;
      }
      if (listed) *listed = std::move(there);
      return bytes;
    };
    // What is on P: below the data folder, by path in upper case: the logos
    // go to the clients' folders there, and are looked up in this listing.
    std::map<std::wstring, std::uint64_t> dataOnP;
    std::string source, target;
    if (run.DataFolders(source, target)) {
      run.reads.dataFolder = source;
      run.reads.dataFiles = FilesBelow(source, &run.reads.dataTimes);
      FileSizes there;
      need += notYetOnP(run.reads.dataFiles, target, &there);
      for (const auto& [path, size] : there) dataOnP[Folded(fen::ToWide(target) + L"\\" + path)] = size;
    }
    // A file's size on P:, 0 when it is not there.
    const std::wstring below = target.empty() ? std::wstring() : Folded(fen::ToWide(target) + L"\\");
    auto sizeOnP = [&](const std::string& file) -> std::uint64_t {
      const std::wstring folded = Folded(fen::ToWide(file));
      if (!below.empty() && folded.compare(0, below.size(), below) == 0) {
        auto found = dataOnP.find(folded);
        return found == dataOnP.end() ? 0 : found->second;
      }
      return SizeOf(file);
    };
    IniMandant reg;
    const RegisterRead entries(reg);
    for (const std::string& client : run.clients) {
      // The client's folder on P:, where CopyLogos puts its files.
      const std::string logoFolder =
          CloudFolderOf(FenStrings().NormalisePath(entries.Entry(client, "VoroIniPfad")));
      const std::string file = SettingsFileFor(client);
      Profile settings;
      const bool read = !file.empty() && settings.Load(file) && Readable(settings);
      for (const LogoEntry& entry : kLogoEntries) {
        const std::string logo =
            FenStrings().NormalisePath(read ? ValueOf(settings, file, entry.section, entry.key)
                                            : IniAccessor(file).ReadString(entry.section, entry.key, ""));
        if (logo.empty()) continue;
        // A logo whose name is on P: in the client's folder with its size
        // is there already (a run again after a stop).
        std::uint64_t size = 0;
        const size_t cut = logo.rfind('\\');
        if (!SizeIfFile(logo, size)) continue;
        if (!logoFolder.empty() && cut != std::string::npos && sizeOnP(logoFolder + logo.substr(cut)) == size)
          continue;
        need += size;
      }
      if (read) run.reads.settings[file] = std::move(settings);
    }
    run.reads.settingsFolder = FenPfade().AppDataFolder() + "\\Voro";
    run.reads.settingsFiles = FilesBelow(run.reads.settingsFolder);
    need += notYetOnP(run.reads.settingsFiles, "p:\\Temp\\Voro");
  } else {
    IniMandant published(kPublished);
    std::vector<std::string> clients;
    published.ListClients(clients);
    const RegisterRead entries(published);
    for (const std::string& client : clients) {
      std::string data = FenStrings().NormalisePath(entries.Entry(client, "VoroIniPfad"));
      for (const char* file : {"\\Stammdaten\\Doku.3db", "\\Stammdaten\\Projekt.3db"}) need += SizeOf(data + file);
    }
  }
  need += need / 10 + (32u << 20);
  const std::string drive = follow ? "C:" : "P:";
  std::uint64_t free = 0;
  if (FreeBytes(follow ? "c:\\" : "p:\\", free) && free < need) {
    run.StepFailed(text::NoRoom(fen::ToWide(drive), Amount(free), Amount(need), !follow));
    return false;
  }
  run.report.Detail(text::Room(fen::ToWide(drive), Amount(free), Amount(need)));
  if (follow) return true;
  const std::string probe = "p:\\Shiftra-Schreibprobe.tmp", renamed = "p:\\Shiftra-Schreibprobe-2.tmp";
  // A check-only run writes nothing: a probe left there must open for writing.
  std::wstring failure;
  if (!run.checkOnly)
    failure = Probe(probe, renamed);
  else if (const DWORD refused = WriteRefused(fen::ToWide(probe)))
    failure = Reason(refused);
  if (!failure.empty()) {
    run.StepFailed(text::ProbeFailed(failure, fen::ToWide(probe)));
    return false;
  }
  return true;
}

// ---- the master's run, seen from a follow PC -------------------------------

bool CheckMasterFinished(RunContext& run) {
  if (!run.DriveThere()) return false;
  if (!IsFile(kPublished)) {
    run.StepFailed(text::MasterNotFinished(text::kPublishedMissing, false));
    return false;
  }
  // A register that cannot be read would look like one without clients.
  if (!fen::UniqueFile(CreateFileW(fen::ToWide(kPublished).c_str(), GENERIC_READ,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr))) {
    run.StepFailed(text::PublishedUnreadable(Reason(GetLastError())));
    return false;
  }
  // A register that a finished run adjusted marks every client for pCloud.
  IniAccessor published(kPublished);
  const std::vector<std::string> clients = published.ReadSections();
  Profile read;
  const bool whole = read.Load(kPublished) && Readable(read);
  for (const std::string& client : clients) {
    if ((whole ? ValueOf(read, kPublished, client, "pCloud") : published.ReadString(client, "pCloud", "")) == "1")
      continue;
    run.StepFailed(text::MasterNotFinished(text::PublishedNotAdjusted(fen::ToWide(client)), true));
    return false;
  }
  if (clients.empty()) {
    run.StepFailed(text::MasterNotFinished(text::kPublishedWithoutClients, true));
    return false;
  }
  // Its names become this PC's files and folders: other people and programs
  // can write the drive.
  return ClientsUsable(run, IniMandant(kPublished), clients);
}

bool CheckMasterData(RunContext& run) {
  // What this run takes from P: must be there: each client's databases, and
  // the settings when the answer is known already. Each is taken as it is
  // now: the office may have worked on P: since the master's run, which also
  // deletes and adds files that this run does not take.
  std::set<std::wstring> databases;
  IniMandant published(kPublished);
  std::vector<std::string> clients;
  published.ListClients(clients);
  const RegisterRead entries(published);
  for (const std::string& client : clients) {
    // Every form a data folder takes (a server share adjusted to
    // p:\SERVER\..., a trailing backslash) comes to the manifest's form.
    const std::wstring data = fen::ToWide(FenStrings().NormalisePath(entries.Entry(client, "VoroIniPfad")));
    if (data.size() < 4 || CompareStringOrdinal(data.c_str(), 3, L"p:\\", 3, TRUE) != CSTR_EQUAL) continue;
    for (const wchar_t* file : {L"\\Stammdaten\\Doku.3db", L"\\Stammdaten\\Projekt.3db"})
      databases.insert(ManifestKey(data.substr(3) + file));
  }
  const bool withSettings = run.fetchSettings.value_or(false);
  std::vector<std::wstring> gone;
  Manifest listed;
  if (!run.MasterFilesThere(
          [&](const std::wstring& path) {
            return databases.count(ManifestKey(path)) != 0 || (withSettings && IsSettingsOnP(path));
          },
          &gone, &listed))
    return false;
  run.report.Detail(
      text::ManifestTaken(ManifestTime(), std::to_wstring(listed.size()), Amount(TotalSize(listed))));
  if (!gone.empty()) {
    run.report.Detail(text::GoneSince(text::CountOfFiles(gone.size())));
    for (const std::wstring& path : gone) run.report.Detail(L"  p:\\" + path);
  }
  return true;
}

bool AskSettings(RunContext& run) {
  run.fetchSettings = run.SettingsWanted(text::kSettingsQuestion);
  return true;
}

bool CheckAlreadySetUp(RunContext& run) {
  // The master run this PC would be set up from: its adjusted register and
  // its manifest, byte for byte.
  run.masterRun = MasterRunOnP();
  Record last;
  const std::wstring file = LastRecord();
  if (run.masterRun.empty() || file.empty() || !ReadRecord(file, last)) return true;
  const bool setUp = !last.master && !last.undoBegun && last.exitCode == 0 && last.setUpFrom == run.masterRun &&
                     SameText(fen::ToAnsi(last.setUpUser), run.userName) &&
                     (last.setUpWithSettings || !run.fetchSettings.value_or(false));
  if (!setUp) return true;
  run.alreadySetUp = text::AlreadySetUp(last.file.substr(last.file.rfind(L'\\') + 1, 19), ManifestTime());
  run.report.Detail(run.alreadySetUp);
  return true;
}

// ---- the master's claim on P: ----------------------------------------------

bool ClaimCloudDrive(RunContext& run) {
  if (!run.DriveThere()) return false;
  const Claim self = ThisMaster();
  Claim found;
  std::wstring unreadable;
  if (ReadClaim(found, &unreadable)) {
    // This master again, after a stop or after its mark was removed: what
    // the office changed on P: since is judged file by file. A claim with no
    // master in it, or cut short after this one's name, is this PC's.
    if (found.Mine(self) && found.whole) {
      run.report.Detail(text::DriveIsThisPcs(found.since));
      return true;
    }
    if (!found.Mine(self)) {
      run.Inform(text::DriveClaimed(found.since, MasterOf(found), kClaimFile));
      return false;
    }
  } else if (!unreadable.empty()) {
    // Whose it is stays open: no master run over it.
    run.StepFailed(text::ClaimUnreadable(kClaimFile, unreadable));
    return false;
  }
  // A check-only run writes no claim.
  const std::wstring failure = run.checkOnly ? ClaimWriteRefused() : WriteClaim(self);
  if (!failure.empty()) {
    run.StepFailed(text::ClaimNotWritten(failure, kClaimFile, SpaceLeft("p:\\")));
    return false;
  }
  if (run.checkOnly) return true;
  run.report.Detail(text::DriveClaimedNow(kClaimFile, self.pc, self.user, self.since));
  return true;
}
}  // namespace steps
}  // namespace shiftra
