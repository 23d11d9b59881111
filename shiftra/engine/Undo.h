// Undo of the last run on this PC, for this Windows user, from its record:
// what the run replaced goes back from the original it kept, what it
// created goes, a file changed since the run stays unless the admin wants
// the original back (the current one is then kept beside it). Complete or
// nothing: every original is first copied beside its target and proven,
// then renamed into place; a stop leaves each file as before or restored,
// and undo again finishes. P: is not touched.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "shiftra/engine/Report.h"
#include "shiftra/engine/RunRecord.h"

namespace shiftra {

class Undo {
 public:
  enum class Outcome { Completed, NotStarted, Stopped };
  struct Item {
    enum Action {
      Restore,  // the original goes back
      Remove,   // the run created it; it goes
      Changed,  // changed since the run: kept, or the original back with the current one beside it
      Unkept,   // replaced without an original: stays as it is
      Same,     // already as before the run
    };
    RecordedFile file;
    Action action = Same;
  };

  // Finds the last run's record. False: nothing to undo; Message() says why.
  bool Find();
  const std::vector<Item>& Items() const { return items_; }
  bool AnyChanged() const;
  // What undo will do, German, for the question and the report.
  std::wstring PlanText() const;
  // `changedBack`: files changed since the run get their original back, the
  // current one kept beside it; else they stay.
  Outcome Run(bool changedBack);
  // What ended it (the final message), and the report's path.
  const std::wstring& Message() const { return message_; }
  std::wstring ReportPath() const;
  std::string ReportText() const { return report_.Text(); }

  // Tests act just before each file is put in place.
  using FileHook = std::function<void(const std::wstring& file)>;
  void SetFileHook(FileHook hook) { fileHook_ = std::move(hook); }

 private:
  Outcome Stop(Outcome outcome, const std::wstring& message);
  // Where a changed file is kept when its original goes back.
  static std::wstring BesideName(const std::wstring& file);

  Record record_;
  std::vector<Item> items_;
  RunReport report_;
  std::wstring message_;
  FileHook fileHook_;
};

}  // namespace shiftra
