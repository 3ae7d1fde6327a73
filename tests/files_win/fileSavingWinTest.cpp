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
// executable deep in a synced folder. Windows refuses such paths unless they come in the
// "\\?\" form; Wine takes them either way, so under Wine this shows only that the saves get
// through in that form. The test looks at the folder through Win32's own calls in that form
// (std::filesystem mistakes it here for the working folder).
std::wstring longForm(const std::string& path) { return L"\\\\?\\" + fromUtf8(path).wstring(); }

std::string longContents(const std::string& path) {
  const HANDLE file = CreateFileW(longForm(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<cannot open: error " + std::to_string(GetLastError()) + ">";
  char buffer[64];
  DWORD read = 0;
  ReadFile(file, buffer, sizeof(buffer), &read, nullptr);
  CloseHandle(file);
  return std::string(buffer, read);
}

std::vector<std::string> longNames(const std::string& folder) {
  std::vector<std::string> found;
  WIN32_FIND_DATAW entry;
  const HANDLE search = FindFirstFileW((longForm(folder) + L"\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring name = entry.cFileName;
    if (name != L"." && name != L"..") found.push_back(utf8(fs::path(name)));
  } while (FindNextFileW(search, &entry));
  FindClose(search);
  std::sort(found.begin(), found.end());
  return found;
}

TEST_F(WindowsFileSaving, PathsLongerThanMaxPathAreSavedInto) {
  std::vector<std::string> folders{utf8(folder_)};
  for (int i = 0; i < 6; ++i) {
    folders.push_back(folders.back() + "\\a folder of a synced drive with a long name " + std::to_string(i));
  }
  folders.push_back(folders.back() + "\\data");
  const std::string data = folders.back();
  ASSERT_GT(data.size(), static_cast<size_t>(MAX_PATH));
  const ofFileSaveResult first = ofSaveFileNoReplace(data, "IMG", ".png", bytes("one"));
  const ofFileSaveResult second = ofSaveFileNoReplace(data, "IMG", ".png", bytes("two"));
  EXPECT_TRUE(first.saved) << first.error;
  EXPECT_TRUE(second.saved) << second.error;
  EXPECT_EQ(longContents(data + "\\IMG.png"), "one");
  EXPECT_EQ(longContents(data + "\\IMG 2.png"), "two");
  EXPECT_THAT(longNames(data), ::testing::ElementsAre("IMG 2.png", "IMG.png"));
  // What the saves made, deepest first, so that the fixture removes a folder of normal length.
  DeleteFileW(longForm(data + "\\IMG.png").c_str());
  DeleteFileW(longForm(data + "\\IMG 2.png").c_str());
  for (size_t i = folders.size() - 1; i > 0; --i) RemoveDirectoryW(longForm(folders[i]).c_str());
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
