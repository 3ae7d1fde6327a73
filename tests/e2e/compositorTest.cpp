// The program under the compositors of the desktops people run, through their Xwayland: the
// canvas opens full-screen and focused and stays so, takes strokes and keys, ends its note when
// the focus goes elsewhere without being minimised, and plays again once activated.
// On the 1366x768 screen: a press at (400, 300) is note 67 (43), at (683, 384) note 60 (3C),
// at (900, 200) note 77 (4D).
#include <gmock/gmock.h>

#include <thread>

#include "MidicanvasTest.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// GNOME minimised the window within 0.3 s of its opening; a second is well past that.
constexpr auto kSettleTime = 1s;

// The note-ons and note-offs among the messages, in their order.
std::vector<std::string> notesOf(const std::vector<std::string>& messages) {
  std::vector<std::string> notes;
  for (const std::string& m : messages) {
    if (m[0] == '8' || m[0] == '9') notes.push_back(m);
  }
  return notes;
}

struct DesktopCase {
  CompositorKind compositor;
  // Headless weston has no keyboard: the X focus follows the pointer, and nothing takes it
  // from the full-screen canvas.
  bool focusMoves;
};

bool shownAndFocused(const WindowState& s) { return s.viewable && s.fullScreen && s.focused && !s.minimised; }
bool shownUnfocused(const WindowState& s) { return s.viewable && s.fullScreen && !s.focused && !s.minimised; }

void PrintTo(const DesktopCase& c, std::ostream* os) { *os << nameOf(c.compositor); }

}  // namespace

class CompositorTest : public MidicanvasTest, public ::testing::WithParamInterface<DesktopCase> {
protected:
  WindowState windowState() { return compositor().client().stateOf(programPid()); }

  bool waitForWindow(const std::string& what, const std::function<bool(const WindowState&)>& wanted) {
    WindowState last;
    const bool reached = waitUntil(what, [&] {
      last = windowState();
      return wanted(last);
    });
    if (!reached) ADD_FAILURE() << "the window was last " << last.describe();
    return reached;
  }

  // The state holds at every look for kSettleTime.
  void expectWindowStays(const std::string& what, const std::function<bool(const WindowState&)>& wanted) {
    const auto end = std::chrono::steady_clock::now() + kSettleTime;
    while (std::chrono::steady_clock::now() < end) {
      const WindowState state = windowState();
      if (!wanted(state)) {
        ADD_FAILURE() << "the window did not stay " << what << ": it became " << state.describe();
        return;
      }
      std::this_thread::sleep_for(20ms);
    }
  }

  void playThroughAFocusChange();

  bool waitForNotes(std::size_t count) {
    return waitUntil(std::to_string(count) + " note messages on port 1",
                     [&] { return notesOf(midiOn(1)).size() >= count; });
  }
};

TEST_P(CompositorTest, OpensFullScreenFocusedStaysSoAndPlaysThroughAFocusChange) {
  Launch options;
  options.compositor = GetParam().compositor;
  ASSERT_NO_FATAL_FAILURE(launch(options));
  ASSERT_TRUE(waitForWindow("full-screen and focused", shownAndFocused));
  expectWindowStays("full-screen and focused", shownAndFocused);

  keys({"2"});
  ASSERT_TRUE(waitForStatus("> STROKE WIDTH : 6"));
  press(400, 300);
  moveTo(1100, 300);
  ASSERT_TRUE(waitForScreen("the stroke's far end drawn", [](const Picture& p) { return p.at(1099, 300) == kBlack; }));
  release();
  ASSERT_TRUE(waitForNotes(2));
  EXPECT_THAT(notesOf(midiOn(1)), ElementsAre("90 43 64", "80 43 64"));

  if (GetParam().focusMoves) {
    ASSERT_NO_FATAL_FAILURE(playThroughAFocusChange());
  }

  keys({"Escape"});
  const ExitStatus status = waitForExit();
  EXPECT_TRUE(status.exited && status.code == 0) << status.describe();
  // mutter names a focus request without a timestamp.
  EXPECT_THAT(compositor().log(), Not(HasSubstr("_NET_ACTIVE_WINDOW message with a timestamp of 0")));
}

void CompositorTest::playThroughAFocusChange() {
  // A press held while the performer turns to another program: the note ends, the window stays.
  press(683, 384);
  ASSERT_TRUE(waitForNotes(3));
  compositor().takeFocusAway();
  ASSERT_TRUE(waitForNotes(4)) << "the note did not end when the focus went";
  release();
  ASSERT_TRUE(waitForWindow("full-screen without the focus", shownUnfocused));
  expectWindowStays("full-screen and not minimised", shownUnfocused);

  compositor().client().activate(compositor().client().windowOf(programPid()));
  ASSERT_TRUE(waitForWindow("full-screen and focused again", shownAndFocused));
  press(900, 200);
  release();
  ASSERT_TRUE(waitForNotes(6));
  EXPECT_THAT(notesOf(midiOn(1)), ElementsAre("90 43 64", "80 43 64", "90 3C 64", "80 3C 64", "90 4D 64", "80 4D 64"))
      << "the held note ends once when the focus goes, and a press plays again after the activation";
}

INSTANTIATE_TEST_SUITE_P(Desktops, CompositorTest,
                         ::testing::Values(DesktopCase{CompositorKind::Mutter, true},
                                           DesktopCase{CompositorKind::Weston, false},
                                           DesktopCase{CompositorKind::Sway, true}),
                         [](const ::testing::TestParamInfo<DesktopCase>& info) {
                           return nameOf(info.param.compositor);
                         });
