// Saving through CreateFileW, FlushFileBuffers and MoveFileExW, in a scratch folder whose name
// is not ASCII, so every path goes through the wide calls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ofFileSaving.h"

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

}  // namespace
