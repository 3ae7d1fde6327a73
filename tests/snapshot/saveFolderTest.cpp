// Where the saves go: the data folder beside a portable program, the user's pictures folder for
// an installed one, found as xdg-user-dir finds it.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <ostream>
#include <string>

#include "ofSaveFolder.h"
#include "ofUtils.h"
#include "snapshotFixtures.h"

namespace {

namespace fs = std::filesystem;

// ofIsInstalled gets a home that does not exist, so only the executable's own folder decides it;
// the program is portable, and its save folder is then the data folder that ofToDataPath("")
// gives.
TEST(SaveFolder, ThisTestIsPortableAndSavesBesideItsExecutable) {
  EXPECT_FALSE(ofIsInstalled(ofGetExecutableFolder(), "/nonexistent-home"));
  EXPECT_EQ(ofGetSaveFolder(), ofToDataPath(""));
}

// One row of the program-folder table: a folder and whether ofIsProgramFolder should count it as a
// folder that programs are installed into.
struct LocationCase {
  const char* name;
  std::string folder;  // "~" stands for the home
  bool programFolder;
};
void PrintTo(const LocationCase& c, std::ostream* out) { *out << c.name; }

class ProgramFolder : public testing::TestWithParam<LocationCase> {};

// A leading "~" is replaced by the home, so "~/.local/bin" becomes "/home/ann/.local/bin"; every
// row is checked twice, the second time with a trailing slash on both folder and home, so the
// answer must not depend on them. Each row's folder must be non-empty, since its first character
// is read.
TEST_P(ProgramFolder, Is) {
  const std::string home = "/home/ann";
  std::string folder = GetParam().folder;
  if (folder[0] == '~') folder = home + folder.substr(1);
  EXPECT_EQ(ofIsProgramFolder(folder, home), GetParam().programFolder) << folder;
  EXPECT_EQ(ofIsProgramFolder(folder + "/", home + "/"), GetParam().programFolder) << "with trailing slashes";
}

// Standard program prefixes, a package's own folder under /usr/lib, /usr/libexec or
// /opt/<name>/bin, and the user's own ~/.local count. Build trees inside them, a bare /opt/<name>,
// a path that only begins with the same text ("/usr/binaries") and another user's ~/.local do not.
INSTANTIATE_TEST_SUITE_P(
    Table, ProgramFolder,
    testing::Values(LocationCase{"SystemPrograms", "/usr/bin", true},
                    LocationCase{"LocalPrograms", "/usr/local/bin", true},
                    LocationCase{"Games", "/usr/games", true},
                    LocationCase{"OldRootPrograms", "/bin", true},
                    LocationCase{"PackagesPrivateFolder", "/usr/lib/midicanvas", true},
                    LocationCase{"PackagesHelpers", "/usr/libexec/midicanvas", true},
                    LocationCase{"AddOnPackage", "/opt/midicanvas/bin", true},
                    LocationCase{"UsersOwnPrograms", "~/.local/bin", true},
                    LocationCase{"UsersOwnPrivateFolder", "~/.local/lib/midicanvas", true},
                    LocationCase{"BuildInTheHome", "~/src/midicanvas/build/bin", false},
                    LocationCase{"BuildInTheUsersSources", "~/.local/src/midicanvas/build/bin", false},
                    LocationCase{"BuildInTheSystemsSources", "/usr/src/midicanvas/build/bin", false},
                    LocationCase{"BuildUnderOpt", "/opt/midicanvas/build/bin", false},
                    LocationCase{"UnpackedIntoOpt", "/opt/midicanvas", false},
                    LocationCase{"OnlyStartsLikeAPrefix", "/usr/binaries", false},
                    LocationCase{"UnderAnotherHome", "/home/bob/.local/bin", false}),
    [](const testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

// Both folders exist on disk, so only where they lie decides: a build folder in the home is
// portable, the home's .local/bin is installed, and an empty folder is taken as installed.
TEST(SaveFolder, AProgramInAFolderOfItsOwnIsPortableInAProgramFolderInstalled) {
  const ScratchFolder scratch;
  const std::string home = scratch / "home";
  for (const std::string& folder : {home + "/src/midicanvas/build/bin", home + "/.local/bin"}) {
    fs::create_directories(folder);
  }
  EXPECT_FALSE(ofIsInstalled(home + "/src/midicanvas/build/bin", home));
  EXPECT_TRUE(ofIsInstalled(home + "/.local/bin", home));
  EXPECT_TRUE(ofIsInstalled("", home)) << "a folder the system cannot tell";
}

// A read-only tmpfs: even root cannot write there.
class ReadOnlyMount : public testing::Test {
protected:
  // mounted_ is set only after the mount succeeded, so TearDown unmounts only what this fixture
  // mounted.
  void mountReadOnly(const std::string& folder) {
    fs::create_directories(folder);
    if (mount("tmpfs", folder.c_str(), "tmpfs", MS_RDONLY, "size=64k") != 0) {
      GTEST_SKIP() << "mounting a tmpfs needs root with CAP_SYS_ADMIN: " << std::strerror(errno);
    }
    mounted_ = folder;
  }
  // TearDown runs before the members are destroyed, so the mount is detached before scratch_
  // removes its folder; MNT_DETACH lets it go even while something still uses it.
  void TearDown() override {
    if (!mounted_.empty()) umount2(mounted_.c_str(), MNT_DETACH);
  }

  ScratchFolder scratch_;
  std::string mounted_;
};

// The executable's folder itself is read-only.
TEST_F(ReadOnlyMount, AnExecutableInAFolderThatCannotBeWrittenIsInstalled) {
  ASSERT_NO_FATAL_FAILURE(mountReadOnly(scratch_ / "app"));
  EXPECT_TRUE(ofIsInstalled(scratch_ / "app", scratch_ / "home"));
}

// Here only the data folder beneath a writable program folder is read-only, and that alone is
// enough to count the program as installed.
TEST_F(ReadOnlyMount, ADataFolderThatCannotBeWrittenMakesItInstalled) {
  ASSERT_NO_FATAL_FAILURE(mountReadOnly(scratch_ / "app/data"));
  EXPECT_TRUE(ofIsInstalled(scratch_ / "app", scratch_ / "home"));
}

// A plain file named data is not taken as a data folder that cannot be written, so the program
// stays portable.
TEST(SaveFolder, APlainFileNamedDataLeavesItPortableSoTheSaveSaysWhatIsInTheWay) {
  const ScratchFolder scratch;
  writeFile(scratch / "data", "in the way\n");
  EXPECT_FALSE(ofIsInstalled(scratch.path(), scratch / "home"));
}

// One row of the user-dirs table: the text of a user-dirs.dirs file and the pictures folder
// expected from it, or empty when it names none that can be used.
struct UserDirsCase {
  const char* name;
  std::string text;
  std::string folder;  // "~" stands for the home
};
void PrintTo(const UserDirsCase& c, std::ostream* out) { *out << c.name; }

class PicturesFolderFromUserDirs : public testing::TestWithParam<UserDirsCase> {};

// The emptiness check comes first because rows expecting no folder have an empty string.
TEST_P(PicturesFolderFromUserDirs, Is) {
  const std::string home = "/home/ann";
  std::string expected = GetParam().folder;
  if (!expected.empty() && expected[0] == '~') expected = home + expected.substr(1);
  EXPECT_EQ(ofPicturesFolderFromUserDirs(GetParam().text, home), expected);
}

// The rows show the rules: the value must be double-quoted and begin with "$HOME/" or "/", the
// last line wins, backslashes escape quotes and dollars, and a trailing slash is dropped ("$HOME/"
// gives the home).
INSTANTIATE_TEST_SUITE_P(
    Table, PicturesFolderFromUserDirs,
    testing::Values(
        // As xdg-user-dirs-update writes it.
        UserDirsCase{"AsWritten",
                     "# This file is written by xdg-user-dirs-update\n"
                     "# If you want to change or add directories, just edit the line you're\n"
                     "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                     "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n"
                     "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n"
                     "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
                     "~/Bilder"},
        UserDirsCase{"Absolute", "XDG_PICTURES_DIR=\"/srv/pictures/ann/\"\n", "/srv/pictures/ann"},
        UserDirsCase{"TheHomeItself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "~"},
        UserDirsCase{"Escapes", "XDG_PICTURES_DIR=\"$HOME/My \\\"Best\\\" \\$Pictures\"\n", "~/My \"Best\" $Pictures"},
        UserDirsCase{"LastLineCounts", "XDG_PICTURES_DIR=\"$HOME/Old\"\nXDG_PICTURES_DIR=\"$HOME/New\"\n", "~/New"},
        UserDirsCase{"IndentedWithoutLineFeed", "  \tXDG_PICTURES_DIR=\"$HOME/Fotos\"", "~/Fotos"},
        UserDirsCase{"CommentedOut", "# XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", ""},
        UserDirsCase{"RelativeIsIgnored", "XDG_PICTURES_DIR=\"Bilder\"\n", ""},
        UserDirsCase{"AnotherVariableOfTheHome", "XDG_PICTURES_DIR=\"$HOMEPAGE/x\"\n", ""},
        UserDirsCase{"Unquoted", "XDG_PICTURES_DIR=$HOME/Bilder\n", ""},
        UserDirsCase{"NoClosingQuote", "XDG_PICTURES_DIR=\"$HOME/Bilder\n", ""},
        UserDirsCase{"OnlyOtherFolders", "XDG_MUSIC_DIR=\"$HOME/Musik\"\n", ""},
        UserDirsCase{"Empty", "", ""}),
    [](const testing::TestParamInfo<UserDirsCase>& info) { return std::string(info.param.name); });

// Without a config folder the home's .config/user-dirs.dirs is read; when one is given, only its
// own file counts, and if that is missing the result falls back to home/Pictures, not to the
// home's file.
TEST(UserPicturesFolder, IsReadFromTheConfigFolderElseTheHomesConfigElsePictures) {
  const ScratchFolder scratch;
  const std::string home = scratch / "home";
  fs::create_directories(home + "/.config");
  fs::create_directories(scratch / "config");
  EXPECT_EQ(ofUserPicturesFolder(home, ""), home + "/Pictures") << "no user-dirs.dirs";
  writeFile(home + "/.config/user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n");
  EXPECT_EQ(ofUserPicturesFolder(home, ""), home + "/Bilder");
  EXPECT_EQ(ofUserPicturesFolder(home, scratch / "config"), home + "/Pictures")
      << "XDG_CONFIG_HOME's file stands instead of the home's";
  writeFile(scratch / "config/user-dirs.dirs", "XDG_PICTURES_DIR=\"/srv/pictures\"\n");
  EXPECT_EQ(ofUserPicturesFolder(home, scratch / "config"), "/srv/pictures");
}

}  // namespace
