// The temporary files of saves: their names, and removing those in flight when the program
// ends at once. Ending at once closes the registry for good, so those cases run in a child
// process of their own.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "ofFileSaving.h"
#include "ofTemporaryFiles.h"
#include "snapshotFixtures.h"

namespace {

struct OwnerCase {
  const char* name;
  // Set only for names that follow the program's own pattern; nullopt for every other name.
  std::optional<unsigned long> owner;
};

class TemporaryFileOwner : public testing::TestWithParam<OwnerCase> {};

// Only ".saving-<digits>-<digits>.tmp" yields its first number: an empty field, a letter among the
// digits, a trailing character, a missing leading dot, a third field and the 11-digit number are
// all refused.
TEST_P(TemporaryFileOwner, IsTheProcessIdOfOnlyTheProgramsOwnPattern) {
  EXPECT_EQ(ofTemporaryFileOwner(GetParam().name), GetParam().owner);
}

// Names are not valid test names, so each case is named by its index.
INSTANTIATE_TEST_SUITE_P(Names, TemporaryFileOwner,
                         testing::Values(OwnerCase{".saving-1234-0.tmp", 1234}, OwnerCase{".saving-7-42.tmp", 7},
                                         OwnerCase{".saving-1234-.tmp", std::nullopt},
                                         OwnerCase{".saving--0.tmp", std::nullopt},
                                         OwnerCase{".saving-12a4-0.tmp", std::nullopt},
                                         OwnerCase{".saving-1234-0.tmp~", std::nullopt},
                                         OwnerCase{"saving-1234-0.tmp", std::nullopt},
                                         OwnerCase{".saving-1234-0-1.tmp", std::nullopt},
                                         OwnerCase{".saving-12345678901-0.tmp", std::nullopt}),
                         [](const testing::TestParamInfo<OwnerCase>& info) { return std::to_string(info.index); });

TEST(TemporaryFileName, IsReadBackAsItsOwner) {
  EXPECT_EQ(ofTemporaryFileName(4321, 5), ".saving-4321-5.tmp");
  EXPECT_EQ(ofTemporaryFileOwner(ofTemporaryFileName(4321, 5)), 4321ul);
}

// A save whose content is still being made when the program ends at once.
TEST(EndingAtOnce, RemovesTheTemporaryFileOfASaveInFlightAndLetsNoSaveMakeAnother) {
  // The folder is made in the parent process, and the child started by EXPECT_EXIT works in it, so
  // the registry the child closes for good leaves this process's registry open.
  ScratchFolder scratch;
  // The child exits 0 only if all three checks hold: one temporary file in flight was found and
  // removed, only the finished picture remains, and a save started after the ending is refused and
  // leaves no file.
  EXPECT_EXIT(
      {
        std::mutex mutex;
        std::condition_variable changed;
        bool writing = false;
        bool removed = false;
        std::thread save([&] {
          // This first save, with no content, completes as IMG.png, so the second save needs
          // another name and leaves its temporary file beside it.
          ofSaveFileNoReplace(scratch.path(), "IMG", ".png", {});
          ofSaveFilesNoReplace(scratch.path(), "IMG", {{".png", [&](ofByteSink& out) {
                                                          const unsigned char byte = 1;
                                                          // One byte is written first, so the temporary file
                                                          // exists before the main thread is told writing is
                                                          // under way.
                                                          out.write(&byte, 1);
                                                          std::unique_lock<std::mutex> lock(mutex);
                                                          writing = true;
                                                          changed.notify_all();
                                                          // The writer holds the save open until the
                                                          // temporaries have been removed; only then does the
                                                          // save go on, with its file already gone.
                                                          changed.wait(lock, [&] { return removed; });
                                                        }}});
        });
        {
          std::unique_lock<std::mutex> lock(mutex);
          changed.wait(lock, [&] { return writing; });
        }
        const bool oneInFlight = listFolder(scratch.path()).size() == 2 && ofRemoveTemporariesInFlight() == 1;
        const bool onlyTheSavedOneLeft = listFolder(scratch.path()) == std::vector<std::string>{"IMG.png"};
        {
          std::lock_guard<std::mutex> lock(mutex);
          removed = true;
        }
        changed.notify_all();
        save.join();
        const ofFileSaveResult later = ofSaveFileNoReplace(scratch.path(), "later", ".png", {});
        const bool laterRefused = !later.saved && listFolder(scratch.path()) == std::vector<std::string>{"IMG.png"};
        std::exit(oneInFlight && onlyTheSavedOneLeft && laterRefused ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
