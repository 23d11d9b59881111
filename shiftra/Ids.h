// Control ids of the wizard window; tests find the controls by them.
#pragma once

namespace shiftra_id {
enum : int {
  StartMaster = 100,  // pIStart
  StartFollow = 101,  // pBBFolge
  UserName = 110,     // pEUsername
  ClientCountLabel = 111,
  ProgressLine = 112,  // under the row of the step under way
  CountMand = 200,
  pCloud,
  DataCopy,
  MandIniToP,
  KopiereLogos,
  MandIni,
  Appdata,
  MandIniToC,
  TarvosSynch,
  Db3,
  pCloudFL,
  ElCheckBoxFL,
  AppDatap2CFL,
  TarvosSynchFL,
  pSynchCFL,
  MandIniToCF,
  AppDatap2C,
  TarvosSynchFS,
  Db3FS,
};
}  // namespace shiftra_id
