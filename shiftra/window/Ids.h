// Control ids of the wizard window; tests find the controls by them. A box's
// id is named after the engine's Box it shows.
#pragma once

namespace shiftra_id {
enum : int {
  StartMaster = 100,
  StartFollow = 101,
  UserName = 110,
  ClientCountLabel = 111,
  ProgressLine = 112,  // under the row of the step under way
  // master panel
  ClientCount = 200,
  MasterDrive,
  DataCopy,
  RegisterToP,
  Logos,
  RegisterAdjusted,
  SettingsToP,
  RegisterToC,
  MasterSyncFolders,
  MasterDatabases,
  // follow panel
  FollowDrive,
  FollowRegisterToC,
  SettingsToC,
  FollowDatabases,
  FollowSyncFolders,
  // beneath the follow panel, never seen; the last three no step ticks
  RegisterFetched,
  BeneathSettingsToC,
  BeneathSyncFolders,
  BeneathDatabases,
};
}  // namespace shiftra_id
