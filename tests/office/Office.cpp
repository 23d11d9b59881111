#include "tests/office/Office.h"

#include <cctype>

#include "tests/office/Files.h"

namespace office {

namespace {

const char* const kDatabaseFiles[] = {"Doku.3db", "Projekt.3db"};

bool OnDriveC(const std::string& windowsPath) {
  return windowsPath.size() > 2 && std::toupper(static_cast<unsigned char>(windowsPath[0])) == 'C' &&
         windowsPath[1] == ':';
}

// Where the product on this PC keeps the client's data: its register says
// (empty when the register does not list the client).
fs::path LocalDataOf(const Pc& pc, const Client& client, bool& onC) {
  onC = false;
  for (const RegisterEntry& entry : ReadRegister(ReadBytes(pc.Register())))
    if (entry.client == Utf8ToAnsi(client.name)) {
      onC = OnDriveC(entry.dataFolder);
      return pc.DriveC() / BelowDrive(entry.dataFolder);
    }
  return {};
}

}  // namespace

std::string TokenText(std::uint64_t seed, int token) {
  return "TOKEN-" + std::to_string(seed) + "-" + std::to_string(token);
}

WorkDone DoOfficeWork(World& world, const Action& a, std::uint64_t seed) {
  const std::vector<Client>& clients = world.plan().clients;
  const Client& client = clients[static_cast<size_t>(a.client) % clients.size()];
  const std::string token = TokenText(seed, a.token);
  const fs::path onP = world.P() / "Voro4000Data" / client.folder;
  const Pc& pc = world.pc(a.pc);
  world.NextHour();
  WorkDone work;
  auto key = [&](const fs::path& path) {
    return path.string().compare(0, world.P().string().size(), world.P().string()) == 0
               ? World::Show("P/" + fs::relative(path, world.P()).generic_string())
               : World::Show(pc.Key(path));
  };
  // Appends a line with the token, as the product adds a record.
  auto grow = [&](const fs::path& file, const char* how) {
    if (!IsFile(file)) {
      work.what = "nothing to work on: " + key(file) + " is not there";
      return;
    }
    AppendBytes(file, std::string(how) + " " + token + "\r\n");
    world.Stamp(file);
    work = {true, key(file) + " " + how};
  };
  // The document of that index among those there are, in name order.
  auto document = [&](const fs::path& folder) -> fs::path {
    const std::vector<std::string> documents = SortedFiles(folder);
    if (documents.empty()) return folder / "(kein Dokument)";
    return folder / documents[static_cast<size_t>(a.item) % documents.size()];
  };
  switch (a.verb) {
    case Verb::GrowOnP:
      grow(onP / "Stammdaten" / kDatabaseFiles[a.item & 1], "Buchung");
      break;
    case Verb::ChangeOnP: {
      const fs::path file = onP / "Stammdaten" / kDatabaseFiles[a.item & 1];
      if (!IsFile(file)) {
        work.what = "nothing to work on: " + key(file) + " is not there";
        break;
      }
      world.OfficeWrite(file, std::string(kDatabaseFiles[a.item & 1]) + " neu aufgebaut " + token + "\r\n");
      work = {true, key(file) + " rewritten"};
      break;
    }
    case Verb::EditDocOnP:
      grow(document(onP / "Dokumente"), "Nachtrag");
      break;
    case Verb::AddDocOnP:
      if (!fs::is_directory(onP)) {
        work.what = "nothing to work on: " + key(onP) + " is not there";
        break;
      }
      world.OfficeWrite(onP / "Dokumente" / ("Neu " + std::to_string(a.token) + ".txt"), "Neu " + token + "\r\n");
      work = {true, key(onP / "Dokumente" / ("Neu " + std::to_string(a.token) + ".txt")) + " added"};
      break;
    case Verb::DeleteDocOnP: {
      const fs::path file = document(onP / "Dokumente");
      if (!IsFile(file)) {
        work.what = "nothing to work on: no document in " + key(onP / "Dokumente");
        break;
      }
      fs::remove(file);
      work = {true, key(file) + " deleted"};
      break;
    }
    case Verb::WorkOnC: {
      bool onC = false;
      const fs::path data = LocalDataOf(pc, client, onC);
      if (!onC) {
        work.what = "nothing to work on: " + pc.name + " works on P: for " + client.name;
        break;
      }
      grow(a.database ? data / "Stammdaten" / kDatabaseFiles[a.item & 1] : document(data / "Dokumente"),
           a.database ? "Buchung" : "Nachtrag");
      break;
    }
    case Verb::EditSettings: {
      // The user changes a setting; the product writes the settings file,
      // making it when the user never had one.
      const fs::path file = pc.Settings() / ("VoroAppData_" + client.name + ".fen");
      AppendBytes(file, "[Notiz" + std::to_string(a.token) + "]\r\nText=" + token + "\r\n");
      world.Stamp(file);
      work = {true, key(file) + " changed"};
      break;
    }
    case Verb::WorkInSync: {
      // Only a PC whose register points at P: works on the databases of
      // c:\pTarvosSynch; before its follow run it works where it did.
      bool onC = false;
      if (LocalDataOf(pc, client, onC).empty() || onC) {
        work.what = "nothing to work on: " + pc.name + " does not work on P: for " + client.name;
        break;
      }
      grow(pc.SyncDatabases() / client.folder / kDatabaseFiles[a.item & 1], "Buchung");
      break;
    }
    default:
      work.what = "no office work";
      break;
  }
  return work;
}

}  // namespace office
