/*
 * Works in two stages around items_. Find reads the last record into record_ and compares each
 * file's present state with it, giving every file not yet done an action; PlanText, AnyChanged and
 * Run then work from those results, so Find must have succeeded first. Run copies the needed
 * originals beside their targets before it touches a target, then handles the files one by one and
 * appends each finished one to the record. The outcome and message_ go to the report and to this
 * PC's status.
 */
#include "shiftra/engine/Undo.h"

#include <windows.h>

#include "fenbase/Fenerrortext.h"
#include "fenbase/Fentext.h"
#include "shiftra/engine/Files.h"
#include "shiftra/engine/PcStatus.h"
#include "shiftra/engine/StepTools.h"
#include "shiftra/engine/Texts.h"

namespace shiftra {

namespace {

// Appended to the target's full path, which puts the working copy in the target's own folder. The
// last step is then a rename within one volume, which MoveFileExW needs here because it is not
// given leave to copy.
const wchar_t kWorkSuffix[] = L".shiftra-zurueck";

// True for folders too. A path whose attributes can't be read for another reason, such as a drive
// that is away, also counts as absent.
bool Exists(const std::wstring& path) {
  return GetFileAttributesW(LongPath(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A read-only file would refuse its replacement or deletion.
void Writable(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(LongPath(path).c_str());
  // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing file would look
  // read-only.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
    SetFileAttributesW(LongPath(path).c_str(), attributes & ~FILE_ATTRIBUTE_READONLY);
}

// A copy proven byte for byte against its source.
bool CopyProven(const std::wstring& from, const std::wstring& to, std::wstring& failure) {
  // A copy left over from an earlier attempt may be read-only, and CopyFileW would then refuse to
  // overwrite it.
  Writable(to);
  if (!CopyFileW(LongPath(from).c_str(), LongPath(to).c_str(), FALSE)) {
    failure = text::FailedOn(Reason(GetLastError()), from, to);
    return false;
  }
  // CopyFileW carries the attributes over, so a read-only source gives a read-only copy that
  // DeleteFileW would later refuse to remove.
  Writable(to);
  if (!SameContent(from, to)) {
    failure = text::FailedOn(text::kCopyDiffers, from, to);
    return false;
  }
  return true;
}

// Run asks for this text only for Same and Unkept items, the ones it leaves alone without counting
// them.
const wchar_t* ActionText(Undo::Item::Action action) {
  switch (action) {
    case Undo::Item::Restore:
      return text::kActionRestore;
    case Undo::Item::Remove:
      return text::kActionRemove;
    case Undo::Item::Changed:
      return text::kActionChanged;
    case Undo::Item::Unkept:
      return text::kActionUnkept;
    case Undo::Item::Same:
      break;
  }
  return text::kActionSame;
}

}  // namespace

// Changes no file. On false, items_ is empty and message_ holds the reason.
bool Undo::Find() {
  items_.clear();
  const std::wstring file = LastRecord();
  if (file.empty() || !ReadRecord(file, record_)) {
    message_ = text::kNothingRecorded;
    return false;
  }
  if (record_.undone) {
    message_ = text::AlreadyUndone(record_.undoneAt, file);
    return false;
  }
  for (const RecordedFile& recorded : record_.files) {
    // Skipping finished files lets another undo go on where a stopped one ended.
    if (recorded.done) continue;
    Item item{recorded, Item::Same};
    const std::wstring now = StampOfFile(recorded.path);
    // The run's own state: the stamp it left. Without one (the run stopped
    // while writing it) nothing proves the file is the run's: it counts as
    // changed since, and is kept unless the original is wanted back.
    const bool runs = !recorded.stamp.empty() && now == recorded.stamp;
    switch (recorded.kind) {
      case RecordedFile::Replaced:
        // Content decides first: a target equal to its original stays Same whatever its stamp. If
        // it differs, a matching stamp gives Restore and any other stamp gives Changed. A missing
        // target is restored outright, as there is no later work in it to lose.
        if (now.empty() || !SameContent(recorded.path, recorded.original))
          item.action = runs || now.empty() ? Item::Restore : Item::Changed;
        break;
      case RecordedFile::Created:
        // A created file that is already gone stays Same.
        if (!now.empty()) item.action = runs ? Item::Remove : Item::Changed;
        break;
      case RecordedFile::Unkept:
        item.action = Item::Unkept;
        break;
    }
    items_.push_back(item);
  }
  return true;
}

// Without a Changed item, the changedBack given to Run alters nothing but one line of the report.
bool Undo::AnyChanged() const {
  for (const Item& item : items_)
    if (item.action == Item::Changed) return true;
  return false;
}

std::wstring Undo::PlanText() const {
  std::wstring back, gone, changed, unkept;
  for (const Item& item : items_) {
    const std::wstring line = L"\n  " + item.file.path;
    if (item.action == Item::Restore) back += line;
    if (item.action == Item::Remove) gone += line;
    if (item.action == Item::Changed) changed += line;
    if (item.action == Item::Unkept) unkept += line;
  }
  std::wstring plan = text::UndoPlanHead(record_.file.substr(record_.file.rfind(L'\\') + 1, 19), record_.master);
  if (!back.empty()) plan += text::kPlanRestored + back;
  if (!gone.empty()) plan += text::kPlanRemoved + gone;
  if (!changed.empty()) plan += text::kPlanChanged + changed;
  if (!unkept.empty()) plan += text::kPlanUnkept + unkept;
  // Unkept files don't count here: with nothing but those, the plan lists them and still says that
  // all is as before.
  if (back.empty() && gone.empty() && changed.empty()) plan += text::kPlanAllSame;
  return plan + L"\n\n" + text::kUndoLeavesP;
}

std::wstring Undo::ReportPath() const { return fen::ToWide(report_.Path()); }

// The number goes before the extension so that the file keeps its type: for "C:\d\a.txt" the
// suffix follows "C:\d\a", and if that name is taken, " (2)" is added before ".txt", then " (3)".
// A dot before the last backslash belongs to a folder, so "C:\a.b\file" counts as having no
// extension.
std::wstring Undo::BesideName(const std::wstring& file) {
  const size_t slash = file.rfind(L'\\');
  size_t dot = file.rfind(L'.');
  if (dot == std::wstring::npos || dot < slash) dot = file.size();
  const std::wstring stem = file.substr(0, dot) + text::kChangedBesideSuffix, suffix = file.substr(dot);
  std::wstring name = stem + suffix;
  for (int n = 2; Exists(name); ++n) name = stem + L" (" + std::to_wstring(n) + L")" + suffix;
  return name;
}

Undo::Outcome Undo::Stop(Outcome outcome, const std::wstring& message) {
  message_ = message;
  report_.Detail(text::Message(message));
  report_.End(message);
  return outcome;
}

Undo::Outcome Undo::Run(bool changedBack) {
  report_ = RunReport();
  PcStatus status = StartedRun(record_.master, L"");
  status.undo = true;
  WriteStatus(status);
  // The lambda gives the early returns and the normal end one common way out, so the status
  // written above is closed in every case.
  const Outcome outcome = [&] {
    report_.BeginSequence(text::kUndoSequence, L"");
    report_.Detail(text::kUndoRecordDetail + record_.file);
    report_.Detail(PlanText());
    report_.Detail(changedBack ? text::kChangedGoBack : text::kChangedStay);
    report_.Flush();  // the plan is in the report before the first file changes
    // Just these items need a working copy. A created file has no original, so it is removed or
    // moved aside without one.
    auto wanted = [&](const Item& item) {
      return item.action == Item::Restore ||
             (changedBack && item.action == Item::Changed && item.file.kind == RecordedFile::Replaced);
    };
    // Every original beside its target, proven, before the first file changes.
    std::vector<std::wstring> work;
    auto dropWork = [&] {
      for (const std::wstring& copy : work) DeleteFileW(LongPath(copy).c_str());
    };
    for (const Item& item : items_) {
      if (!wanted(item)) continue;
      std::wstring failure;
      // Listed before the copy is tried, so that dropWork also deletes a partly written one.
      work.push_back(item.file.path + kWorkSuffix);
      if (!Exists(item.file.original)) failure = text::OriginalMissing(item.file.original);
      if (failure.empty()) CopyProven(item.file.original, work.back(), failure);
      if (!failure.empty()) {
        dropWork();
        return Stop(Outcome::NotStarted, text::UndoImpossible(failure));
      }
    }
    // Written once all copies are proven, so an undo that ends as NotStarted adds nothing to the
    // record.
    AppendToRecord(record_.file, std::wstring(kUndoBegun) + L"\t" + TimeForText());
    int restored = 0, removed = 0, kept = 0;
    for (const Item& item : items_) {
      const std::wstring& path = item.file.path;
      if (fileHook_) fileHook_(path);
      std::wstring failure;
      const bool changed = item.action == Item::Changed;
      if (changed && !changedBack) {
        report_.Detail(text::kChangedKept + path);
        ++kept;
      } else if (changed || item.action == Item::Restore || item.action == Item::Remove) {
        // The current file first beside it, when it was changed since.
        const std::wstring beside = changed ? BesideName(path) : std::wstring();
        // For a created file, moving it aside both keeps the current content and clears its path,
        // so no separate deletion follows. The move may not replace anything, and fails if the
        // name has been taken meanwhile.
        if (changed && item.file.kind == RecordedFile::Created) {
          if (!MoveFileExW(LongPath(path).c_str(), LongPath(beside).c_str(), MOVEFILE_WRITE_THROUGH))
            failure = text::FailedOn(Reason(GetLastError()), path, beside);
        } else if (changed && !CopyProven(path, beside, failure)) {
          // told below
        } else if (item.action == Item::Remove) {
          Writable(path);
          // A file that vanished after Find is as good as deleted.
          if (!DeleteFileW(LongPath(path).c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            failure = text::FailedOn(Reason(GetLastError()), path);
        } else {
          Writable(path);
          // The rename swaps in the complete copy, so the target is never half written.
          if (!MoveFileExW(LongPath(path + kWorkSuffix).c_str(), LongPath(path).c_str(),
                           MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            failure = text::FailedOn(Reason(GetLastError()), path + kWorkSuffix, path);
        }
        // Files handled earlier in the loop stay as they are now. The remaining working copies go;
        // the next undo makes new ones.
        if (!failure.empty()) {
          dropWork();
          return Stop(Outcome::Stopped, text::UndoStopped(failure));
        }
        if (!beside.empty()) report_.Detail(text::kChangedKeptBeside + beside);
        report_.Detail(
            std::wstring(item.action == Item::Remove || (changed && item.file.kind == RecordedFile::Created)
                             ? text::kRemovedDetail
                             : text::kRestoredDetail) +
            path);
        (item.action == Item::Remove ? removed : restored) += 1;
      } else {
        report_.Detail(std::wstring(ActionText(item.action)) + L": " + path);
      }
      // Appended after the file is in place, never before. If the program dies between the two,
      // the next Find sees the file again, and a restored one then compares as Same.
      AppendToRecord(record_.file, std::wstring(kFileDone) + L"\t" + path);
    }
    // Folders the run made go when nothing else is in them.
    for (auto folder = record_.folders.rbegin(); folder != record_.folders.rend(); ++folder)
      if (RemoveDirectoryW(LongPath(*folder).c_str())) report_.Detail(text::kFolderRemovedDetail + *folder);
    // A stop returns before this line, so the record gets its end mark only when the loop has
    // passed every item.
    AppendToRecord(record_.file, std::wstring(kUndoEnded) + L"\t" + TimeForText());
    message_ = text::UndoDone(restored, removed, kept) + L"\n\n" + text::kUndoLeavesP;
    report_.End(message_);
    return Outcome::Completed;
  }();
  EndedRun(status,
           outcome == Outcome::Completed    ? 0
           : outcome == Outcome::NotStarted ? 1
                                            : 2,
           message_, ReportPath());
  WriteStatus(status);
  return outcome;
}

}  // namespace shiftra
