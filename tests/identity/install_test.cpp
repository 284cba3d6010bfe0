/*
 * Imports a synthetic store installation into a temporary home folder and checks both the result
 * and what is left on disk. The Install fixture writes the source files and a matching manifest
 * into g_release, then calls tov_install_game, with g_before_commit as a hook between the copy and
 * the final step. Prepare builds on it to run tov_prepare_game, which checks an existing folder or
 * asks a picker for one; a shell script on PATH plays that picker.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "fixtures/pe_build.h"
#include "frontend/game_install.h"
#include "frontend/identity.h"
#include "release_hooks.h"
#include "support/process.h"

namespace {

using namespace tov_test;
namespace fs = std::filesystem;

std::string sha256sum(const std::string& path) {
  const process_result r = run_process({find_tool("sha256sum"), path});
  EXPECT_EQ(r.status, 0) << r.err;
  // The tool prints the digest first, as 64 hex digits, followed by the file name.
  return r.out.substr(0, 64);
}

// A synthetic store installation: the markers, the six data folders, a file larger than one
// read piece, and a file whose manifest name differs in letter case.
const std::map<std::string, std::string> kStoreFiles = {
    {"TOV.exe", "MZ not really an executable"},
    {"AVI/TOV000.AVI", "movie 0"},
    {"AVI/TOV001.AVI", "movie 1"},
    {"IDL/TOV000.IDL", "idle"},
    {"LEV/TOV001.LEV", std::string(200000, 'L')},
    {"LEV/TOV125.LEV", "level 125"},
    {"MUS/TOV012.MUS", "music"},
    {"SFX/tov.sfx", "effects"},
    {"VFX/TOV049.VFX", "voice 49"},
};

// The store folder is the source and home holds the destination. SetUp only names the destination
// and does not create it, because an import refuses one that exists.
class Install : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [rel, content] : kStoreFiles) store.write(rel, content);
    // SetUp also runs again between the cases of one test, so the old manifest has to go or its
    // entries would pile up.
    g_release = {};
    for (const auto& [rel, content] : kStoreFiles) {
      // The manifest lists VFX/Tov049.vfx while the disk has VFX/TOV049.VFX, so the import must
      // match names without regard to case. The digest is taken from the name on disk.
      const std::string name = rel == "VFX/TOV049.VFX" ? "VFX/Tov049.vfx" : rel;
      add_asset(name, content.size(), sha256sum(store.file(rel)));
    }
    g_release.executable = sha256sum(store.file("TOV.exe"));
    g_before_commit = nullptr;
    destination = home.file("Tov");
  }
  // Tests install hooks that capture their locals by reference, so none may stay behind after the
  // test.
  void TearDown() override { g_before_commit = nullptr; }

  static void add_asset(const std::string& path, u64 size, const std::string& digest) {
    g_release.texts.push_back(path);
    // The asset entries keep bare pointers into texts, so texts must not move its strings as it
    // grows. A vector would move short strings and leave the earlier pointers dangling.
    const char* p = g_release.texts.back().c_str();
    g_release.texts.push_back(digest);
    g_release.assets.push_back({p, size, g_release.texts.back().c_str()});
  }

  // What lies beside the destination apart from the source.
  std::vector<std::string> leftovers() const {
    std::vector<std::string> names;
    // Names that begin with a dot are listed too, so a forgotten staging folder shows up. The
    // order is unspecified, which is harmless while the expected lists hold at most one name.
    for (const auto& e : fs::directory_iterator(home.path)) names.push_back(e.path().filename().string());
    return names;
  }

 public:
  int install(std::string* message) {
    char m[1024] = {};
    const int r = tov_install_game(store.path.c_str(), destination.c_str(), m, sizeof m);
    *message = m;
    return r;
  }

  // Public because the refusal cases are lambdas that change another fixture through an Install
  // reference, which protected members would not allow.
  temp_dir store, home;
  std::string destination;
};

TEST_F(Install, GoodImportAppearsAtOnceAndWhole) {
  std::string staging_seen;
  // The hook runs when the copy is complete and the destination does not exist yet. That is what
  // shows the game appears in one go and not file by file.
  g_before_commit = [&](const char* staging, const char* dest) {
    staging_seen = staging;
    EXPECT_FALSE(fs::exists(dest));
    EXPECT_EQ(read_file(std::string(staging) + "/LEV/TOV001.LEV"), kStoreFiles.at("LEV/TOV001.LEV"));
    // Staging sits in the destination's own parent folder, which normally keeps both on one
    // filesystem, as a rename requires.
    EXPECT_EQ(fs::path(staging).parent_path(), fs::path(home.path));
    EXPECT_EQ(fs::path(staging).filename().string().rfind(".tov-import-" + std::to_string(getpid()) + "-", 0),
              0u);
  };
  std::string message;
  ASSERT_EQ(install(&message), 0) << message;
  // If the hook never ran, its checks would pass unnoticed; the recorded name rules that out.
  EXPECT_FALSE(staging_seen.empty());
  EXPECT_FALSE(fs::exists(staging_seen));
  for (const auto& [rel, content] : kStoreFiles)
    EXPECT_EQ(read_file(home.file("Tov/" + rel)), content) << rel;
  EXPECT_EQ(leftovers(), std::vector<std::string>{"Tov"});
}

TEST_F(Install, FileOneByteTooLongLeavesNothing) {
  // 200001 bytes against 200000 in the manifest: the size is reported, not a failed integrity
  // check.
  store.write("LEV/TOV001.LEV", kStoreFiles.at("LEV/TOV001.LEV") + "L");
  std::string message;
  EXPECT_EQ(install(&message), -1);
  EXPECT_EQ(message,
            "Required game file has an incorrect size: LEV/TOV001.LEV. Reinstall the game from VAK.");
  EXPECT_TRUE(leftovers().empty());
}

// The folder appears after the import found the destination free. The final step must then fail
// with "File exists", leave the other folder's content alone and still remove the staging copy.
TEST_F(Install, DestinationCreatedMeanwhileIsKept) {
  g_before_commit = [&](const char*, const char* dest) {
    ASSERT_EQ(mkdir(dest, 0700), 0);
    std::ofstream(std::string(dest) + "/mine.txt") << "someone else's";
  };
  std::string message;
  EXPECT_EQ(install(&message), -1);
  EXPECT_EQ(message, "Cannot finish the import without replacing existing files: File exists");
  EXPECT_EQ(read_file(home.file("Tov/mine.txt")), "someone else's");
  EXPECT_FALSE(fs::exists(home.file("Tov/TOV.exe")));
  EXPECT_EQ(leftovers(), std::vector<std::string>{"Tov"});
}

// Each case spoils one thing in a good setup and expects its own message. The messages are built
// once from destination, which stays valid because SetUp gives it the same path each time.
TEST_F(Install, RefusedBeforeAnyCopy) {
  struct refusal {
    const char* what;
    std::function<void(Install&)> prepare;
    std::string message;
  };
  const std::vector<refusal> cases = {
      {"destination exists", [](Install& t) { fs::create_directory(t.destination); },
       "Cannot import into " + destination +
           ": the destination already exists or is inaccessible. It will not be overwritten. Use --data to "
           "select "
           "an existing installation."},
      {"marker missing", [](Install& t) { fs::remove(t.store.file("LEV/TOV125.LEV")); },
       "Choose the original Tov installation folder. Missing or invalid: LEV/TOV125.LEV"},
      {"marker is a link",
       [](Install& t) {
         // The link leads to a readable file, so it is the link itself that makes the marker
         // invalid.
         fs::remove(t.store.file("AVI/TOV001.AVI"));
         fs::create_symlink(t.store.file("AVI/TOV000.AVI"), t.store.file("AVI/TOV001.AVI"));
       },
       "Choose the original Tov installation folder. Missing or invalid: AVI/TOV001.AVI"},
      {"data folder missing", [](Install& t) { fs::remove_all(t.store.file("MUS")); },
       "The selected game folder is missing MUS"},
      {"manifest file missing", [](Install& t) { fs::remove(t.store.file("SFX/tov.sfx")); },
       "Missing or invalid required game file: SFX/tov.sfx"},
      {"manifest file altered", [](Install& t) { t.store.write("AVI/TOV000.AVI", "movie X"); },
       "Required game file failed integrity check: AVI/TOV000.AVI. Reinstall the game from VAK."},
      {"no manifest in this build", [](Install&) { g_release.assets.clear(); },
       "This build has no manifest of the VAK release, so no game folder can be imported. Use --data PATH "
       "with "
       "an existing installation."},
      {"destination inside the source", [](Install& t) { t.destination = t.store.file("LEV/Tov"); },
       "The import destination must not be inside the selected game folder"},
      {"destination is the source's child", [](Install& t) { t.destination = t.store.file("Tov"); },
       "The import destination must not be inside the selected game folder"},
      {"destination inside the source through a link",
       [](Install& t) {
         // By its text alias/Tov lies in home, but through the link it lands in the store, so the
         // paths must be compared after links are resolved.
         fs::create_directory_symlink(t.store.path, t.home.file("alias"));
         t.destination = t.home.file("alias/Tov");
       },
       "The import destination must not be inside the selected game folder"},
  };
  for (const refusal& c : cases) {
    SCOPED_TRACE(c.what);
    // Puts both folders back to their starting state. Home must exist and be empty, while the
    // store is only deleted, since the writes in SetUp create the folders they need. SetUp also
    // restores the manifest and the destination that some cases change.
    Install::TearDown();
    fs::remove_all(home.path);
    fs::create_directory(home.path);
    fs::remove_all(store.path);
    SetUp();
    c.prepare(*this);
    std::string message;
    EXPECT_EQ(install(&message), -1);
    EXPECT_EQ(message, c.message);
    // Some cases leave their own entries in home, such as the alias link or an existing Tov, so
    // only staging names are forbidden here.
    for (const auto& name : leftovers()) EXPECT_EQ(name.rfind(".tov-import-", 0), std::string::npos) << name;
  }
}

TEST_F(Install, LinksAmongTheCopiedFilesAreRefusedAndCleanedUp) {
  // The extra file is not in the manifest, so the manifest checks say nothing about it and the
  // refusal comes from the copy. The staging folder exists by then and has to be removed.
  fs::create_symlink("/etc/passwd", store.file("VFX/extra"));
  std::string message;
  EXPECT_EQ(install(&message), -1);
  EXPECT_EQ(message,
            "Cannot copy the game folder: Invalid argument. Links and special files are not supported.");
  EXPECT_TRUE(leftovers().empty());
}

// tov_prepare_game with a folder picker of our own on PATH in place of the desktop's.
class Prepare : public Install {
 protected:
  void SetUp() override {
    Install::SetUp();
    // Copied into a string because the pointer from getenv may not survive the setenv below; a
    // missing PATH becomes an empty one.
    saved_path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    // The test's own folder comes first, so its zenity hides an installed one, and the system
    // folders still supply the commands the scripts use.
    setenv("PATH", (bin.path + ":/usr/bin:/bin").c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", saved_path_.c_str(), 1);
    Install::TearDown();
  }
  // SDL shows its message boxes through zenity too where no display exists: those say OK.
  void picker(const std::string& body) {
    // The script looks at its arguments: a call with --file-selection runs the given body, and
    // other calls print OK and succeed.
    bin.write("zenity",
              "#!/bin/sh\ncase \"$*\" in *--file-selection*) ;; *) echo OK; exit 0;; esac\n" + body + "\n");
    // Without the execute bit the script would not be found as a command.
    chmod(bin.file("zenity").c_str(), 0755);
  }
  // Returns 0 when the game folder is ready, 1 when the user cancelled and -1 on failure.
  int prepare(int interactive, std::string* err) {
    testing::internal::CaptureStderr();
    const int r = tov_prepare_game(destination.c_str(), interactive);
    *err = testing::internal::GetCapturedStderr();
    return r;
  }
  temp_dir bin;
  std::string saved_path_;
};

TEST_F(Prepare, NonInteractiveWithoutAFolder) {
  std::string err;
  EXPECT_EQ(prepare(0, &err), -1);
  EXPECT_EQ(err, "[setup] game data not found in " + destination +
                     "; use --data PATH or launch interactively to import it\n");
}

TEST_F(Prepare, ExistingFolderIsCheckedAndLeftAlone) {
  fs::copy(store.path, destination, fs::copy_options::recursive);
  std::string err;
  EXPECT_EQ(prepare(0, &err), 0) << err;
  EXPECT_EQ(err, "");

  // The files are unchanged; only the digest this build expects differs, so the folder must be
  // refused but kept.
  g_release.executable = std::string(64, '0');  // another release
  EXPECT_EQ(prepare(0, &err), -1);
  EXPECT_EQ(err,
            "[setup] The installed TOV.exe is unreadable or is not the supported VAK executable; existing "
            "files in " +
                destination + " will not be overwritten\n");
  // The expected digest is still the wrong one, yet the missing marker is what gets reported:
  // markers are checked before the executable.
  fs::remove(home.file("Tov/IDL/TOV000.IDL"));
  EXPECT_EQ(prepare(0, &err), -1);
  EXPECT_EQ(
      err,
      "[setup] Choose the original Tov installation folder. Missing or invalid: IDL/TOV000.IDL; existing "
      "files in " +
          destination + " will not be overwritten\n");
  EXPECT_EQ(read_file(home.file("Tov/TOV.exe")), kStoreFiles.at("TOV.exe"));

  fs::remove_all(destination);
  // A plain file in the destination's place must be told apart from a missing folder, which would
  // lead to an import.
  std::ofstream(destination) << "a file";
  EXPECT_EQ(prepare(0, &err), -1);
  EXPECT_EQ(err, "[setup] The game destination " + destination +
                     " is inaccessible or is not a directory. It will not be overwritten.\n");
}

TEST_F(Prepare, InteractiveImportThroughThePicker) {
  // Like the real zenity, the script prints the chosen folder and exits with 0.
  picker("echo '" + store.path + "'");
  std::string err;
  EXPECT_EQ(prepare(1, &err), 0);
  // Looks for the line inside the output, so other messages may stand around it.
  EXPECT_NE(err.find("[setup] copied original game to " + destination + "\n"), std::string::npos) << err;
  EXPECT_EQ(read_file(home.file("Tov/VFX/TOV049.VFX")), kStoreFiles.at("VFX/TOV049.VFX"));
}

TEST_F(Prepare, PickerCancelledOrMissing) {
  // zenity exits with 1 when the user cancels.
  picker("exit 1");
  std::string err;
  EXPECT_EQ(prepare(1, &err), 1);
  EXPECT_NE(err.find("[setup] game import cancelled\n"), std::string::npos) << err;

  fs::remove(bin.file("zenity"));
  // PATH now names just the emptied folder, so a zenity or kdialog installed on the machine cannot
  // be found either.
  setenv("PATH", bin.path.c_str(), 1);
  EXPECT_EQ(prepare(1, &err), -1);
  EXPECT_NE(
      err.find(
          "[setup] Cannot open the game folder picker (neither zenity nor kdialog is installed). You can "
          "also supply --data PATH.\n"),
      std::string::npos)
      << err;
  EXPECT_FALSE(fs::exists(destination));
}

// A failed import lets the user pick again while the destination is still absent.
TEST_F(Prepare, FailedImportAsksAgain) {
  temp_dir state;
  // The marker file tells the two calls apart. The first creates it and offers home, which has no
  // TOV.exe, so the import fails; the second finds it and cancels. The result is therefore 1, with
  // both messages in order of the attempts. The marker lives in its own folder to keep home
  // unchanged.
  picker("if [ -f '" + state.file("once") + "' ]; then exit 1; fi; touch '" + state.file("once") +
         "'; echo '" + home.path + "'");
  std::string err;
  EXPECT_EQ(prepare(1, &err), 1);
  EXPECT_NE(err.find("[setup] Choose the original Tov installation folder. Missing or invalid: TOV.exe\n"),
            std::string::npos)
      << err;
  EXPECT_NE(err.find("[setup] game import cancelled\n"), std::string::npos) << err;
}

}  // namespace
