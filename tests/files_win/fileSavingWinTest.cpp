// Saving through CreateFileW, FlushFileBuffers and MoveFileExW, in a scratch folder whose name
// is not ASCII, so every path goes through the wide calls; paths past MAX_PATH; the temporary
// files that an earlier run left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ofFileSaving.h"
#include "ofFileSystem.h"
#include "ofTemporaryFiles.h"

namespace fs = std::filesystem;

namespace {

std::string utf8(const fs::path& path) { return path.u8string(); }

fs::path fromUtf8(const std::string& text) { return fs::u8path(text); }

std::string contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::vector<std::string> names(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::directory_iterator(folder)) found.push_back(utf8(entry.path().filename()));
  std::sort(found.begin(), found.end());
  return found;
}

std::vector<unsigned char> bytes(const std::string& text) { return {text.begin(), text.end()}; }

class WindowsFileSaving : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string name = std::string(u8"midicanvas-Bilder-\u00e4\u00f8-") + std::to_string(GetCurrentProcessId());
    folder_ = fs::temp_directory_path() / fs::u8path(name);
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder_, ignored);
  }
  fs::path folder_;
};

TEST_F(WindowsFileSaving, SavesOfOneNameGetNumberedNamesAndNeverReplace) {
  std::ofstream(folder_ / "IMG.png", std::ios::binary) << "old";
  const ofFileSaveResult second = ofSaveFileNoReplace(utf8(folder_), "IMG", ".png", bytes("two"));
  const ofFileSaveResult third = ofSaveFileNoReplace(utf8(folder_), "IMG", ".png", bytes("three"));
  ASSERT_TRUE(second.saved) << second.error;
  ASSERT_TRUE(third.saved) << third.error;
  EXPECT_EQ(fromUtf8(second.path), folder_ / "IMG 2.png");
  EXPECT_EQ(fromUtf8(third.path), folder_ / "IMG 3.png");
  EXPECT_EQ(contents(folder_ / "IMG.png"), "old");
  EXPECT_EQ(contents(folder_ / "IMG 2.png"), "two");
  EXPECT_EQ(contents(folder_ / "IMG 3.png"), "three");
  // No temporary file outlives its save.
  EXPECT_THAT(names(folder_), ::testing::ElementsAre("IMG 2.png", "IMG 3.png", "IMG.png"));
}

TEST_F(WindowsFileSaving, MissingFoldersAreCreatedWithEitherSeparator) {
  const std::string nested = utf8(folder_) + "\\one/two";
  const ofFileSaveResult result = ofSaveFileNoReplace(nested, "IMG", ".png", bytes("png"));
  ASSERT_TRUE(result.saved) << result.error;
  EXPECT_EQ(contents(folder_ / "one" / "two" / "IMG.png"), "png");
}

TEST_F(WindowsFileSaving, APlainFileInTheWayFailsWithTheSystemsTextAndLeavesNothing) {
  std::ofstream(folder_ / "data", std::ios::binary) << "not a folder";
  const ofFileSaveResult result = ofSaveFileNoReplace(utf8(folder_ / "data"), "IMG", ".png", bytes("png"));
  EXPECT_FALSE(result.saved);
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 ERROR_DIRECTORY, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  ASSERT_NE(text, nullptr);
  std::wstring expected(text);
  LocalFree(text);
  while (!expected.empty() && (expected.back() == L'\n' || expected.back() == L'\r' || expected.back() == L' ' ||
                               expected.back() == L'.')) {
    expected.pop_back();
  }
  EXPECT_EQ(fromUtf8(result.error).wstring(), expected);
  EXPECT_THAT(names(folder_), ::testing::ElementsAre("data"));
}

// A folder deep enough that its files' paths are longer than MAX_PATH (260), as beside an
// executable deep in a synced folder. Looked at through the "\\?\" form, which has no limit.
fs::path longForm(const fs::path& path) { return fs::path(L"\\\\?\\" + fs::absolute(path).wstring()); }

TEST_F(WindowsFileSaving, PathsLongerThanMaxPathAreSavedInto) {
  fs::path deep = folder_;
  for (int i = 0; i < 6; ++i) deep /= "a folder of a synced drive with a long name " + std::to_string(i);
  std::string data = utf8(deep) + "\\data";
  ASSERT_GT(data.size(), static_cast<size_t>(MAX_PATH));
  const ofFileSaveResult first = ofSaveFileNoReplace(data, "IMG", ".png", bytes("one"));
  const ofFileSaveResult second = ofSaveFileNoReplace(data, "IMG", ".png", bytes("two"));
  ASSERT_TRUE(first.saved) << first.error;
  ASSERT_TRUE(second.saved) << second.error;
  EXPECT_EQ(contents(longForm(fromUtf8(data) / "IMG.png")), "one");
  EXPECT_EQ(contents(longForm(fromUtf8(data) / "IMG 2.png")), "two");
  EXPECT_THAT(names(longForm(fromUtf8(data))), ::testing::ElementsAre("IMG 2.png", "IMG.png"));
  std::error_code ignored;
  fs::remove_all(longForm(folder_), ignored);
}

TEST_F(WindowsFileSaving, FoldersThatExistAreNoError) {
  fs::create_directories(folder_ / "data");
  EXPECT_EQ(ofCreateFolders(utf8(folder_ / "data")), "");
  EXPECT_EQ(ofCreateFolders(utf8(folder_) + "/data/"), "");
  const ofFileSaveResult result = ofSaveFileNoReplace(utf8(folder_ / "data"), "IMG", ".png", bytes("png"));
  ASSERT_TRUE(result.saved) << result.error;
  EXPECT_EQ(contents(folder_ / "data" / "IMG.png"), "png");
}

// Another process that runs now: the first the system lists (Wine's own services at least).
DWORD anotherRunningProcess() {
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof(entry);
  DWORD found = 0;
  for (BOOL more = Process32FirstW(snapshot, &entry); more && !found; more = Process32NextW(snapshot, &entry)) {
    if (entry.th32ProcessID != 0 && entry.th32ProcessID != GetCurrentProcessId()) found = entry.th32ProcessID;
  }
  CloseHandle(snapshot);
  return found;
}

// Process ids are multiples of four, so an odd one never runs. This process's own id counts as
// an earlier run's: the program removes them at start, before it saves anything.
TEST_F(WindowsFileSaving, TemporaryFilesOfProcessesThatNoLongerRunAreRemovedAndLiveOnesKept) {
  const DWORD other = anotherRunningProcess();
  ASSERT_NE(other, 0u);
  const std::string live = ofTemporaryFileName(other, 3);
  for (const std::string& name : {ofTemporaryFileName(999999999, 0), ofTemporaryFileName(GetCurrentProcessId(), 1),
                                  live, std::string(".saving-notes.txt")}) {
    std::ofstream(folder_ / name, std::ios::binary) << "partly";
  }
  ofRemoveStaleTemporaries(utf8(folder_));
  EXPECT_THAT(names(folder_), ::testing::ElementsAre(live, ".saving-notes.txt"));
}

}  // namespace
