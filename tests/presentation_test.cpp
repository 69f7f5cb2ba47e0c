// Screens, stored settings, sound and the camera's sinking and view, driven the way the game flow drives them:
// the screens are the scene's own (built by the scene builder), clicks go through the buttons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/HexagonScript.h"
#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/CameraController.h"
#include "presentation/SoundManager.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "scene/ScreensScene.h"
#include "test_support/Near.h"
#include "test_support/TestServices.h"

using namespace hh;
using testing::ElementsAre;
using testing::IsEmpty;

namespace {

using Services = test::TestServices;

// Indexes into UIFrameControllers, used by Screen() and passed to FrameChanger. They have to
// follow the order in which BuildScreens fills that list, otherwise the tests would look at one
// screen while another is shown.
constexpr int kStart = 0, kPlay = 1, kSettings = 2, kWin = 3, kFail = 4;

// The screens and the sound player in a small scene with a camera, subscribed to as the game flow
// subscribes at wake-up. Settings to be found at start-up are stored before Begin().
class ScreensTest : public testing::Test {
 protected:
  // The recorders are attached before the first frame, because stored settings are reported during
  // that frame and a listener added later would miss them. Waking up here does not yet read the
  // settings, so a test body can still store its own values before it calls Begin().
  ScreensTest() : world(services.Get()) {
    SceneObject* cam = world.CreateObject("Main Camera");
    camera = cam->Add<Camera>();
    cam->placement.SetPosition({0.25f, 12.5f, -7.6f});
    // The target shares the camera's x of 0.25, so the view has no sideways turn and a step along
    // +x in the world shows as a step to the right on the screen.
    cam->placement.LookAt({0.25f, 0.0f, -0.4f});
    world.SetMainCamera(camera);
    ui = BuildScreens(world, assets);
    sound = BuildSound(world, assets);
    ui->ButtonClickedAction.Add([this](ButtonEnum b) { clicks.push_back(b); });
    ui->MusicEnable.Add([this](bool v) { musicRaised.push_back(v); });
    ui->SfxEnable.Add([this](bool v) { sfxRaised.push_back(v); });
    world.WakeUpPending();
  }

  // Runs the first frame, in which the UI manager reads the stored settings. Values stored or
  // listeners added after this call come too late for the start-up reports.
  void Begin() { world.RunFrame(); }

  // The game flow's answers to the buttons that change screens.
  void FollowButtonsLikeTheGameFlow() {
    // This listener is added after the one that fills clicks, so both act on a click. Tests that
    // leave it out see the click reported while the screen stays as it is.
    ui->ButtonClickedAction.Add([this](ButtonEnum b) {
      switch (b) {
        case ButtonEnum::PlayButton:
          ui->FrameChanger(kPlay);
          break;
        case ButtonEnum::SettingsButton:
          // Has to be read before FrameChanger replaces the current screen. Any screen other than
          // play counts as the start screen, and Resume goes back to whichever was noted here.
          screenBeforeSettings = ui->currentUIFrameController == Screen(kPlay) ? kPlay : kStart;
          world.timeScale = 0;
          ui->FrameChanger(kSettings);
          break;
        case ButtonEnum::ResumeButton:
          world.timeScale = 1;
          ui->FrameChanger(screenBeforeSettings);
          break;
        case ButtonEnum::RestartButton:
          world.timeScale = 1;
          ui->ResetUI();
          // ResetUI sets RemaningTimeJson to 0, so the water time is given again after the reset
          // and before the play screen is shown. In the opposite order the bar would have no time
          // to count.
          ui->RemaningTimeJson = 30;
          ui->FrameChanger(kPlay);
          break;
        case ButtonEnum::NextLevelButton:
          break;
      }
    });
  }

  // The checked at() turns a bad index into an exception. A negative index becomes a huge size_t
  // in the cast and so throws as well.
  UIFrameController* Screen(int i) const { return ui->UIFrameControllers.at(static_cast<size_t>(i)); }
  // Slots count from 1, not 0. The result can be null where a screen has no button in that slot,
  // so callers that walk over all slots must check it.
  Button* ButtonOf(int screen, int slot) const { return Screen(screen)->ButtonAt(slot); }
  // The picture is looked up on the button's own object and used without a null check, so this is
  // only for buttons that carry one, such as the settings toggles.
  const Sprite* PictureOf(Button* b) const { return b->object->Find<ScreenPicture>()->sprite; }
  // Listeners over all five buttons of a screen.
  size_t BindingsOf(int screen) const {
    size_t n = 0;
    for (int slot = 1; slot <= 5; ++slot)
      if (Button* b = ButtonOf(screen, slot)) n += b->clicked.Count();
    return n;
  }
  // Goes through the button itself rather than raising its event, so a hidden button fails the
  // test. A missing button ends only this helper, since ASSERT returns from the function it stands
  // in, and the calling test carries on.
  void Click(int screen, int slot) {
    Button* b = ButtonOf(screen, slot);
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(b->Click()) << "button " << slot << " of screen " << screen << " is not shown";
  }
  // Keeps an absent key apart from a stored 0: comparing the result with 0 fails when nothing was
  // ever written, which a plain GetInt could hide behind a default value.
  std::optional<int> Stored(const std::string& key) const {
    if (!services.settings.HasKey(key)) return std::nullopt;
    return services.settings.GetInt(key);
  }
  // A point straight ahead of the camera projects to the middle of the screen.
  Vec3 AheadOfCamera(float distance) const {
    // For the reference screen of 1080 by 1920 that middle is (540, 960), the numbers the hand and
    // promotion tests start from.
    return camera->placement().position() + camera->placement().forward() * distance;
  }

  // Members are constructed in the order of declaration, and world is built from services.Get().
  // Moving services below world would hand the world an object that does not exist yet.
  // Destruction runs the other way, so the services also outlive the world.
  Services services;
  World world;
  SceneAssets assets;
  Camera* camera = nullptr;
  UIManager* ui = nullptr;
  SoundManager* sound = nullptr;
  std::vector<ButtonEnum> clicks;
  std::vector<bool> musicRaised;
  std::vector<bool> sfxRaised;
  int screenBeforeSettings = kStart;
};

// ---- Stored settings at start-up ------------------------------------------------------------------

TEST_F(ScreensTest, FirstStartStoresAllThreeSettingsAsOnAndRaisesNothing) {
  Begin();
  EXPECT_EQ(Stored("IsMusicEnabled"), 1);
  EXPECT_EQ(Stored("IsHapticEnabled"), 1);
  EXPECT_EQ(Stored("IsSoundEnabled"), 1);
  EXPECT_TRUE(ui->musicEnabled && ui->hapticEnabled && ui->soundEnabled);
  EXPECT_THAT(musicRaised, IsEmpty());
  EXPECT_THAT(sfxRaised, IsEmpty());
  // The sound player keeps its own defaults.
  EXPECT_TRUE(sound->MusicEnabled);
  EXPECT_TRUE(sound->SfxEnabled);
}

// Only a key found in the store leads to a report, and only for music and sound. A stored 7 is
// reported as true and stays 7, as reading does not rewrite it to 1. An absent key is filled in
// without a report.
TEST_F(ScreensTest, StoredSettingsAreReadAndTheSoundOnesReported) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    bool music, haptic, sound;
    std::vector<bool> musicRaised, sfxRaised;
  } cases[] = {
      {"music off", {{"IsMusicEnabled", 0}}, false, true, true, {false}, {}},
      {"sound off", {{"IsSoundEnabled", 0}}, true, true, false, {}, {false}},
      {"haptics off raises nothing", {{"IsHapticEnabled", 0}}, true, false, true, {}, {}},
      {"any non-zero reads as on", {{"IsMusicEnabled", 7}, {"IsSoundEnabled", -1}}, true, true, true, {true}, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs a store and a world of its own, because the settings are read once at
    // start-up. The fixture's own world is not used here.
    Services s;
    for (const auto& [k, v] : c.stored) s.settings.SetInt(k, v);
    World w(s.Get());
    SceneAssets a;
    UIManager* m = BuildScreens(w, a);
    std::vector<bool> music, sfx;
    m->MusicEnable.Add([&](bool v) { music.push_back(v); });
    m->SfxEnable.Add([&](bool v) { sfx.push_back(v); });
    // Three frames instead of one, so that a report repeated on a later frame would show up as an
    // extra element in the lists.
    w.RunFrames(3);
    EXPECT_EQ(m->musicEnabled, c.music);
    EXPECT_EQ(m->hapticEnabled, c.haptic);
    EXPECT_EQ(m->soundEnabled, c.sound);
    EXPECT_EQ(music, c.musicRaised);
    EXPECT_EQ(sfx, c.sfxRaised);
    // Stored values are left as they were; absent ones are written as on.
    for (const auto& [k, v] : c.stored) EXPECT_EQ(s.settings.GetInt(k), v) << k;
    for (const char* k : {"IsMusicEnabled", "IsHapticEnabled", "IsSoundEnabled"}) EXPECT_TRUE(s.settings.HasKey(k));
  }
}

TEST_F(ScreensTest, StoredMusicOffReachesTheSoundPlayerOnce) {
  services.settings.SetInt("IsMusicEnabled", 0);
  // Connected before Begin(), since the only report of the stored value comes in the first frame.
  ui->MusicEnable.Add(sound, &SoundManager::MusicEnabledControl);
  SoundRecorder audio;
  audio.Follow(sound->BGM);
  Begin();
  EXPECT_THAT(musicRaised, ElementsAre(false));
  EXPECT_FALSE(sound->MusicEnabled);
  // The recorder writes the action, a space and the clip name. No clip has been set at this point,
  // so nothing follows the space.
  EXPECT_THAT(audio.Of(sound->BGM), ElementsAre("stop "));
  // With music off the call returns without even setting the clip, which is why the clip is still
  // null below.
  sound->ChangeBGMMusic(1);  // the level build: music stays off
  EXPECT_FALSE(sound->BGM->isPlaying());
  EXPECT_EQ(sound->BGM->clip, nullptr);
}

// ---- Toggles --------------------------------------------------------------------------------------

TEST_F(ScreensTest, ToggleClickedTwiceGoesBackWithOppositeReports) {
  struct Case {
    int slot;
    const char* key;
    bool reported;  // haptics are only stored and shown
    // Points at the fixture's recorder for the toggle. It is null for haptics, so it may be
    // followed only where reported is true.
    std::vector<bool>* raised;
  } cases[] = {{1, "IsMusicEnabled", true, &musicRaised},
               {2, "IsHapticEnabled", false, nullptr},
               {3, "IsSoundEnabled", true, &sfxRaised}};
  // Nothing is stored beforehand, so all three toggles start as on. The first click therefore has
  // to store 0 and report false, and the second 1 and true.
  Begin();
  ui->FrameChanger(kSettings);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    Button* toggle = ButtonOf(kSettings, c.slot);
    EXPECT_EQ(PictureOf(toggle), ui->Toggle_On);
    Click(kSettings, c.slot);
    EXPECT_EQ(Stored(c.key), 0);
    EXPECT_EQ(PictureOf(toggle), ui->Toggle_Off);
    Click(kSettings, c.slot);
    EXPECT_EQ(Stored(c.key), 1);
    EXPECT_EQ(PictureOf(toggle), ui->Toggle_On);
    if (c.reported) {
      EXPECT_THAT(*c.raised, ElementsAre(false, true));
    }
  }
  EXPECT_THAT(clicks, IsEmpty());  // toggles are not screen buttons of the game flow
}

// Music has no stored value and falls back to on, which gives one lit toggle beside the two that
// were stored as off.
TEST_F(ScreensTest, SettingsScreenShowsStoredStateOnItsToggles) {
  services.settings.SetInt("IsHapticEnabled", 0);
  services.settings.SetInt("IsSoundEnabled", 0);
  Begin();
  ui->FrameChanger(kSettings);
  EXPECT_EQ(PictureOf(ButtonOf(kSettings, 1)), ui->Toggle_On);
  EXPECT_EQ(PictureOf(ButtonOf(kSettings, 2)), ui->Toggle_Off);
  EXPECT_EQ(PictureOf(ButtonOf(kSettings, 3)), ui->Toggle_Off);
}

// ---- Screens and their bindings -------------------------------------------------------------------

TEST_F(ScreensTest, EachScreenBindsItsButtonsWhileItIsShown) {
  struct Case {
    int screen;
    std::vector<std::pair<int, ButtonEnum>> buttons;
  } cases[] = {
      {kStart, {{1, ButtonEnum::PlayButton}, {2, ButtonEnum::SettingsButton}}},
      {kPlay, {{1, ButtonEnum::SettingsButton}}},
      {kSettings, {{4, ButtonEnum::ResumeButton}, {5, ButtonEnum::RestartButton}}},
      {kWin, {{1, ButtonEnum::NextLevelButton}}},
      {kFail, {{1, ButtonEnum::RestartButton}}},
  };
  // All cases run in one world, so each change of screen also checks that the screen shown before
  // has let go of its buttons. The buttons are not followed here, which is why Resume and Restart
  // can both be clicked while the settings stay open.
  Begin();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    ui->FrameChanger(c.screen);
    EXPECT_TRUE(Screen(c.screen)->object->shown());
    for (int other = 0; other < 5; ++other) {
      if (other == c.screen) continue;
      EXPECT_FALSE(Screen(other)->object->shown()) << "screen " << other;
      EXPECT_EQ(BindingsOf(other), 0u) << "screen " << other;
    }
    for (const auto& [slot, value] : c.buttons) {
      clicks.clear();
      Click(c.screen, slot);
      EXPECT_THAT(clicks, ElementsAre(value)) << "slot " << slot;
    }
  }
}

// A binding left over from an earlier showing would make one click act twice: the toggle would go
// off and on again, store 1 and report false, true. The counts catch this on all five slots, and
// the single reports at the end confirm it by behaviour.
TEST_F(ScreensTest, ShowingTheSettingsAgainBindsEachToggleOnce) {
  FollowButtonsLikeTheGameFlow();
  Begin();
  ui->RemaningTimeJson = 30;
  ui->FrameChanger(kPlay);
  // Play -> settings -> Resume -> settings, then Restart -> play -> settings.
  Click(kPlay, 1);
  Click(kSettings, 4);
  Click(kPlay, 1);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(ButtonOf(kSettings, slot)->clicked.Count(), 1u) << slot;
  // Restart goes through ResetUI, a second way of leaving the settings screen, and it has to
  // release the bindings just as Resume does.
  Click(kSettings, 5);
  EXPECT_EQ(ui->currentUIFrameController, Screen(kPlay));
  Click(kPlay, 1);
  ASSERT_EQ(ui->currentUIFrameController, Screen(kSettings));
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(ButtonOf(kSettings, slot)->clicked.Count(), 1u) << slot;
  Click(kSettings, 1);
  EXPECT_THAT(musicRaised, ElementsAre(false));
  EXPECT_EQ(Stored("IsMusicEnabled"), 0);
  Click(kSettings, 3);
  EXPECT_THAT(sfxRaised, ElementsAre(false));
  Click(kSettings, 2);
  EXPECT_EQ(Stored("IsHapticEnabled"), 0);
}

TEST_F(ScreensTest, LevelAndCoinLabels) {
  Begin();
  // Set before the screens are shown, because showing a screen is what writes these values into
  // its labels.
  ui->LevelDataCount = 12;
  ui->NumberOfCoin = 250;
  for (int screen : {kStart, kPlay}) {
    SCOPED_TRACE(screen);
    ui->FrameChanger(screen);
    EXPECT_EQ(Screen(screen)->LevelText->text, "Level 12");
    EXPECT_EQ(Screen(screen)->CoinText->text, "250");
  }
}

// The win screen shows what was earned and the start screen what is owned: 100 coins plus 7 store
// 107, while the win label reads 7.
TEST_F(ScreensTest, CoinChangerAddsStoresAndShowsTheAmountAdded) {
  Begin();
  ui->NumberOfCoin = 100;
  ui->FrameChanger(kWin);
  ui->CoinChanger(7);
  EXPECT_EQ(ui->NumberOfCoin, 107);
  EXPECT_EQ(Stored("CoinCount"), 107);
  EXPECT_EQ(Screen(kWin)->CoinText->text, "7");
  // The next start screen shows the total.
  ui->FrameChanger(kStart);
  EXPECT_EQ(Screen(kStart)->CoinText->text, "107");
}

// The sum is held within the range of an int, as signed overflow is undefined in C++. From kMax -
// 10, adding 60 would pass the limit by 50 and ends at kMax; from kMax - 60 it lands exactly on
// it. The label still shows the 60 that was asked for, even when less could be added.
TEST_F(ScreensTest, CoinChangerStopsAtTheLimitsOfAnInt) {
  Begin();
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int before, added, after;
  } cases[] = {{kMax, 60, kMax}, {kMax - 10, 60, kMax}, {kMax - 60, 60, kMax}, {kMin, -1, kMin}, {-5, 60, 55}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.added));
    ui->NumberOfCoin = c.before;
    ui->FrameChanger(kWin);
    ui->CoinChanger(c.added);
    EXPECT_EQ(ui->NumberOfCoin, c.after);
    EXPECT_EQ(Stored("CoinCount"), c.after);
    EXPECT_EQ(Screen(kWin)->CoinText->text, std::to_string(c.added));
  }
}

TEST_F(ScreensTest, ALevelMessageShowsOnTheStartAndPlayScreensAndHoldsTheBar) {
  Begin();
  const std::string message =
      "Level file /levels/LevelData_6.json: field ListOfHexagonProperties[2]: grid index 30 (row 4, column 2) is "
      "set up already by ListOfHexagonProperties[1]";
  ui->ShowLevelMessage(message);
  ui->RemaningTimeJson = 30;
  for (int screen : {kStart, kPlay}) {
    SCOPED_TRACE(screen);
    ui->FrameChanger(screen);
    UIFrameController* s = Screen(screen);
    ASSERT_NE(s->MessagePanel, nullptr);
    EXPECT_TRUE(s->MessagePanel->shownInTree());
    // Rejoins the non-empty lines with one space each. This gives back the message only because
    // its words are separated by single spaces and none is longer than a line; a word cut in two
    // would come back with a space inside.
    std::string shown;
    for (const ScreenText* line : s->MessageLines) {
      EXPECT_TRUE(line->object->shownInTree());
      EXPECT_LE(line->text.size(), UIManager::kMessageLineChars);
      if (!line->text.empty()) shown += (shown.empty() ? "" : " ") + line->text;
    }
    EXPECT_EQ(shown, message);
  }
  // Two seconds at normal time scale on the play screen would otherwise fill the bar to about 2,
  // so the exact 0 shows that the message alone holds it.
  world.RunSeconds(2.0);
  EXPECT_EQ(ui->remaningTime, 0.0f) << "no level, no water time";
  // A level in play takes the message away at once and lets the bar run again.
  ui->ShowLevelMessage("");
  // Checked before any further FrameChanger, because the panel has to go from the screen already
  // on view and not just from the next one shown.
  EXPECT_FALSE(Screen(kPlay)->MessagePanel->shown());
  ui->FrameChanger(kPlay);
  world.RunSeconds(1.0);
  EXPECT_GT(ui->remaningTime, 0.9f);
  ui->FrameChanger(kStart);
  EXPECT_FALSE(Screen(kStart)->MessagePanel->shownInTree());
}

// Traced for "one two three four five six" with width 9 and two lines: "one two" takes 7, adding
// "three" would pass 9, and "three four" would take 10. Words remain after the second line, so it
// ends as "three...". In the long word cut at 5, the last line keeps only "fg" to leave room for
// the three dots.
TEST(WrapLines, BreaksAtSpacesCutsLongWordsAndMarksWhatDoesNotFit) {
  using Lines = std::vector<std::string>;
  struct Case {
    const char* text;
    // The width counts bytes, not characters. In the accented case the fifth byte would split a
    // two-byte letter, so the first line stops at 4 and the second takes the letter and "fgh", 5
    // bytes. That literal is written in two pieces because a hex escape would otherwise swallow
    // the f as another digit.
    size_t width, count;
    Lines lines;
  } cases[] = {
      {"", 10, 3, {}},
      {"short", 10, 3, {"short"}},
      {"exactly 10", 10, 3, {"exactly 10"}},
      {"one two three four", 9, 3, {"one two", "three", "four"}},
      {"  spaced   out  ", 20, 3, {"spaced   out"}},
      {"/a/very/long/path/LevelData_6.json", 10, 5, {"/a/very/lo", "ng/path/Le", "velData_6.", "json"}},
      {"one two three four five six", 9, 2, {"one two", "three..."}},
      {"abcdefghijklmnop", 5, 2, {"abcde", "fg..."}},
      {"abcd\xc3\xa9" "fgh", 5, 3, {"abcd", "\xc3\xa9" "fgh"}},  // the two bytes of an accented e stay together
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UIManager::WrapLines(c.text, c.width, c.count), c.lines);
  }
}

// Index 5 is one past the last screen. The current screen is hidden and unbound before the lookup
// throws, so a caller that catches the exception has no screen on view until it shows a valid one.
TEST_F(ScreensTest, FrameChangerOutsideTheScreensThrowsAfterReleasingTheCurrentOne) {
  Begin();
  ui->FrameChanger(kStart);
  EXPECT_THROW(ui->FrameChanger(5), std::out_of_range);
  EXPECT_FALSE(Screen(kStart)->object->shown());
  EXPECT_EQ(BindingsOf(kStart), 0u);
  ui->FrameChanger(kFail);  // the screens still work
  EXPECT_EQ(BindingsOf(kFail), 1u);
}

// ---- The water-time bar ---------------------------------------------------------------------------

TEST_F(ScreensTest, SettingsFromThePlayScreenHoldTheBarAndResumeContinuesIt) {
  // The follower is needed here because it sets the time scale to 0 for the settings and back to 1
  // on Resume.
  FollowButtonsLikeTheGameFlow();
  Begin();
  ui->RemaningTimeJson = 30;
  ui->FrameChanger(kPlay);
  Slider* bar = Screen(kPlay)->RemaningTimeProgressBar;
  world.RunSeconds(1.0);
  EXPECT_NEAR(ui->remaningTime, 1.0f, 1e-3f);
  EXPECT_NEAR(bar->value, 1.0f, 1e-3f);
  EXPECT_EQ(bar->maxValue, 30.0f);

  Click(kPlay, 1);
  EXPECT_FALSE(ui->CalculateRemaningTimeProgressBarCountDown);
  // Time passes for the world but not for the game: the scale is 0 and the countdown flag is off,
  // so the bar has to stay at 1.
  world.RunSeconds(2.0);
  EXPECT_NEAR(ui->remaningTime, 1.0f, 1e-3f);
  EXPECT_NEAR(bar->value, 1.0f, 1e-3f);

  Click(kSettings, 4);
  EXPECT_TRUE(ui->CalculateRemaningTimeProgressBarCountDown);
  EXPECT_NEAR(bar->value, 1.0f, 1e-3f);  // not reset by showing the play screen again
  world.RunSeconds(1.0);
  EXPECT_NEAR(ui->remaningTime, 2.0f, 1e-3f);
  EXPECT_NEAR(bar->value, 2.0f, 1e-3f);
}

// The bar does not follow scaled time. One second at half speed would add 0.5 if it did, but the
// expected amount is exactly 0.
TEST_F(ScreensTest, BarFillsOnlyAtTheNormalTimeScale) {
  Begin();
  ui->RemaningTimeJson = 30;
  ui->FrameChanger(kPlay);
  world.timeScale = 0.5f;
  world.RunSeconds(1.0);
  EXPECT_EQ(ui->remaningTime, 0.0f);
  world.timeScale = 1.0f;
  world.RunSeconds(0.5);
  EXPECT_NEAR(ui->remaningTime, 0.5f, 1e-3f);
  ui->FrameChanger(kWin);  // any other screen stops it
  world.RunSeconds(1.0);
  EXPECT_NEAR(ui->remaningTime, 0.5f, 1e-3f);
}

TEST_F(ScreensTest, ResetUIReleasesTheScreenEmptiesTheBarAndHidesTheHand) {
  Begin();
  ui->RemaningTimeJson = 30;
  ui->FrameChanger(kPlay);
  world.RunSeconds(1.0);
  // The tutorial is under way: the hand follows its ring.
  ui->TutorialHand->object->SetShown(true);
  ui->SimitPos = &world.CreateObject("Ring")->placement;
  ui->TutorialHandMove = true;

  // Puts back more than the bar: the water time itself becomes 0, so whoever starts a level
  // afterwards must set RemaningTimeJson again before showing the play screen.
  ui->ResetUI();
  Slider* bar = Screen(kPlay)->RemaningTimeProgressBar;
  EXPECT_EQ(ui->currentUIFrameController, nullptr);
  EXPECT_FALSE(Screen(kPlay)->object->shown());
  EXPECT_EQ(BindingsOf(kPlay), 0u);
  EXPECT_EQ(bar->maxValue, 0.0f);
  EXPECT_EQ(bar->value, 0.0f);
  EXPECT_EQ(ui->remaningTime, 0.0f);
  EXPECT_EQ(ui->RemaningTimeJson, 0.0f);
  EXPECT_FALSE(ui->CalculateRemaningTimeProgressBarCountDown);
  EXPECT_FALSE(ui->TutorialHandMove);
  EXPECT_FALSE(ui->TutorialHand->object->shown());
  world.RunSeconds(1.0);
  EXPECT_EQ(ui->remaningTime, 0.0f);
  // CoinChanger has to check for a current screen before it writes the label, as ResetUI has left
  // that pointer null. The count starts from 0 here, so 3 is stored.
  ui->CoinChanger(3);  // no screen is current: the coins are still kept
  EXPECT_EQ(Stored("CoinCount"), 3);
}

// ---- Tutorial hand and promotion label ------------------------------------------------------------

TEST_F(ScreensTest, TutorialHandFollowsTheRing125PixelsBelow) {
  Begin();
  SceneObject* ring = world.CreateObject("Ring");
  ring->placement.SetPosition(AheadOfCamera(6.0f));
  ui->SimitPos = &ring->placement;
  ui->TutorialHandMove = true;
  auto* rect = ui->TutorialHand->object->Find<ScreenRect>();
  world.RunFrame();
  EXPECT_NEAR(rect->position.x, 540.0f, 0.05f);
  // Screen y grows upwards, so 125 pixels below the ring means subtracting: 960 - 125 = 835.
  EXPECT_NEAR(rect->position.y, 960.0f - 125.0f, 0.05f);

  const Vec3 moved = ring->placement.position() + Vec3(1, 0, 0.5f);
  ring->placement.SetPosition(moved);
  world.RunFrame();
  const Vec3 expected = camera->ToScreen(moved);
  EXPECT_NEAR(rect->position.x, expected.x, 0.05f);
  EXPECT_NEAR(rect->position.y, expected.y - 125.0f, 0.05f);
  // Makes sure the ring really moved across the screen. If it had stayed near 540, a hand that
  // does not follow would pass the checks above.
  EXPECT_GT(rect->position.x, 545.0f);

  // With the flag off the hand keeps its last place, even though the ring goes back to the middle
  // and SimitPos still points at it.
  ui->TutorialHandMove = false;
  ring->placement.SetPosition(AheadOfCamera(6.0f));
  world.RunFrame();
  EXPECT_NEAR(rect->position.y, expected.y - 125.0f, 0.05f);
}

// Makes a tile of the given kind at a world position. The fixture only keeps a pointer and removes
// nothing when it goes out of scope, so tiles from earlier cases stay in the world.
struct TileFixture {
  explicit TileFixture(World& world, Vec3 at, HexagonTypeEnum kind) {
    SceneObject* g = world.CreateObject("Tile");
    g->placement.SetPosition(at);
    tile = g->Add<HexagonScript>();
    tile->ThisHexagonType = kind;
  }
  HexagonScript* tile;
};

// Black has no capacity to show, so its label text is left alone. The text is set to "shown
// before" ahead of each call to tell a label that was not written from one that was written empty.
TEST_F(ScreensTest, PromotionShowsTheKindsCapacityAboveTheTileForFiveSeconds) {
  struct Case {
    HexagonTypeEnum kind;
    const char* text;
  } cases[] = {{HexagonTypeEnum::Sand, "Max 8"},
               {HexagonTypeEnum::Wood, "Max 4"},
               {HexagonTypeEnum::Stone, "Max 12"},
               {HexagonTypeEnum::Black, "shown before"}};
  Begin();
  ScreenText* label = ui->HexagonPromotionLabel;
  SceneObject* panel = label->object->placement.parent()->object;
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.kind));
    TileFixture t(world, AheadOfCamera(8.0f), c.kind);
    label->text = "shown before";
    ui->HexagonPromotionActivator(t.tile);
    EXPECT_TRUE(panel->shown());
    EXPECT_EQ(label->text, c.text);
    ExpectNear(panel->Find<ScreenRect>()->position.x, 540.0f, 0.05f);
    ExpectNear(panel->Find<ScreenRect>()->position.y, 960.0f + 200.0f, 0.05f);
    EXPECT_EQ(PlacementOf(label->object), panel->Find<ScreenRect>());
    // 4.9 and then 0.2 seconds bracket the five-second limit from both sides, leaving 0.1 for the
    // length of a frame. Hiding also empties the label, for Black too.
    world.RunSeconds(4.9);
    EXPECT_TRUE(panel->shown());
    world.RunSeconds(0.2);
    EXPECT_FALSE(panel->shown());
    EXPECT_EQ(label->text, "");
  }
}

TEST_F(ScreensTest, AnEarlierPromotionHidesThePanelAtItsOwnTime) {
  Begin();
  ScreenText* label = ui->HexagonPromotionLabel;
  SceneObject* panel = label->object->placement.parent()->object;
  TileFixture sand(world, AheadOfCamera(8.0f), HexagonTypeEnum::Sand);
  TileFixture stone(world, AheadOfCamera(9.0f), HexagonTypeEnum::Stone);
  ui->HexagonPromotionActivator(sand.tile);
  world.RunSeconds(3.0);
  ui->HexagonPromotionActivator(stone.tile);
  EXPECT_EQ(label->text, "Max 12");
  world.RunSeconds(2.1);
  EXPECT_FALSE(panel->shown());
  EXPECT_EQ(label->text, "");
  // Paused time holds the later one.
  ui->HexagonPromotionActivator(sand.tile);
  world.timeScale = 0;
  // Twice the five seconds, so a timer that ran on real time would have hidden the panel by now.
  world.RunSeconds(10.0);
  EXPECT_TRUE(panel->shown());
  world.timeScale = 1;
  world.RunSeconds(5.1);
  EXPECT_FALSE(panel->shown());
}

// ---- Sound ----------------------------------------------------------------------------------------

class SoundTest : public ScreensTest {
 protected:
  // The base constructor has already built the sound player, so its two sources can be followed
  // here, and this happens before the first frame so that nothing played in it is missed.
  SoundTest() {
    audio.Follow(sound->BGM);
    audio.Follow(sound->SFX);
    Begin();
  }
  SoundRecorder audio;
};

TEST_F(SoundTest, EachEffectPlaysItsClipOnTheSharedSource) {
  const std::pair<SFXEnum, const char*> cases[] = {
      {SFXEnum::FailCase, "sfx_FailCase"},       {SFXEnum::IslandSinking, "sfx_IslandSinking"},
      {SFXEnum::IslandSinkingWarning, "sfx_IslandSinkingWarning"}, {SFXEnum::Replace, "sfx_Replace"},
      {SFXEnum::ThrowSimit, "sfx_ThrowSimit"},   {SFXEnum::WinCase, "sfx_WinCase"}};
  for (const auto& [which, clip] : cases) {
    SCOPED_TRACE(clip);
    // Cleared for each case so that only the current effect is counted. The effects share one
    // source, so each call replaces the clip of the one before and must add exactly one play
    // event, with no stop event in between.
    audio.Clear();
    sound->UseSFX(which);
    ASSERT_NE(sound->SFX->clip, nullptr);
    EXPECT_EQ(sound->SFX->clip->name, clip);
    EXPECT_TRUE(sound->SFX->isPlaying());
    EXPECT_THAT(audio.Of(sound->SFX), ElementsAre(std::string("play ") + clip));
    EXPECT_THAT(audio.Of(sound->BGM), IsEmpty());
  }
}

// The switch is checked before the clip is changed. While effects are off the source therefore
// still names the last effect that played, and the refused one is not made up for later.
TEST_F(SoundTest, EffectsOffPlayNothingAndKeepTheClip) {
  sound->UseSFX(SFXEnum::Replace);
  sound->SfxEnabled = false;
  audio.Clear();
  sound->UseSFX(SFXEnum::WinCase);
  EXPECT_EQ(sound->SFX->clip->name, "sfx_Replace");
  EXPECT_THAT(audio.events, IsEmpty());
  sound->SfxEnabled = true;
  sound->UseSFX(SFXEnum::WinCase);
  EXPECT_THAT(audio.Of(sound->SFX), ElementsAre("play sfx_WinCase"));
}

// ChangeBGMMusic does nothing while music is off, so the choice of track 2 is lost and not
// remembered. Switching on plays music_1 from its beginning, and track 2 is heard only after it is
// asked for again.
TEST_F(SoundTest, MusicOffAtABuildKeepsTheClipAndSwitchingOnPlaysThePreviousOne) {
  sound->ChangeBGMMusic(1);
  EXPECT_THAT(audio.Of(sound->BGM), ElementsAre("play music_1"));
  EXPECT_TRUE(sound->BGM->loop);
  sound->MusicEnabledControl(false);
  EXPECT_FALSE(sound->MusicEnabled);
  EXPECT_FALSE(sound->BGM->isPlaying());
  sound->ChangeBGMMusic(2);  // the next level is built while music is off
  EXPECT_EQ(sound->BGM->clip->name, "music_1");
  sound->MusicEnabledControl(true);
  EXPECT_TRUE(sound->BGM->isPlaying());
  EXPECT_EQ(sound->BGM->playTime(), 0.0f);
  EXPECT_THAT(audio.Of(sound->BGM), ElementsAre("play music_1", "stop music_1", "play music_1"));
  sound->ChangeBGMMusic(2);
  EXPECT_EQ(sound->BGM->clip->name, "music_2");
}

// The tracks are numbered 0 to 2, so 3 and -1 lie just outside at either end. The index is checked
// before the source is touched, which keeps music_0 and its single play event.
TEST_F(SoundTest, AMusicIndexOutsideTheTracksThrowsAndChangesNothing) {
  sound->ChangeBGMMusic(0);
  EXPECT_THROW(sound->ChangeBGMMusic(3), std::out_of_range);
  EXPECT_THROW(sound->ChangeBGMMusic(-1), std::out_of_range);
  EXPECT_EQ(sound->BGM->clip->name, "music_0");
  EXPECT_EQ(audio.PlayCount(sound->BGM), 1);
}

TEST(SoundChannel, ClipsEndLoopAndNeedAClip) {
  Services s;
  World world(s.Get());
  SceneObject* g = world.CreateObject("Speaker");
  auto* bank = g->Add<SoundBank>();
  auto* source = g->Add<SoundChannel>();
  world.RunFrame();
  source->Play();  // no clip: nothing plays
  EXPECT_FALSE(source->isPlaying());

  source->clip = bank->Make("short", 0.5f);
  EXPECT_EQ(bank->Find("short"), source->clip);
  source->Play();
  world.timeScale = 0;  // sound goes on in a paused game
  world.RunSeconds(0.4);
  EXPECT_TRUE(source->isPlaying());
  // 0.4 + 0.2 = 0.6 seconds, past the clip's 0.5. The time scale is 0 throughout, so the channel
  // has to count unscaled time to reach its end.
  world.RunSeconds(0.2);
  EXPECT_FALSE(source->isPlaying());

  source->loop = true;
  source->Play();
  world.RunSeconds(2.0);
  EXPECT_TRUE(source->isPlaying());
  // After 2 seconds of a looping 0.5 second clip the position has wrapped round and does not keep
  // adding up.
  EXPECT_LT(source->playTime(), 0.5f);
}

// ---- Camera ---------------------------------------------------------------------------------------

class CameraTest : public testing::Test {
 protected:
  // The camera is placed before the controller wakes up, because the controller takes its start
  // position from the placement it finds. Placed later, startCamPos would hold another point and
  // the reset would return there.
  CameraTest() : world(services.Get()) {
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->Add<Camera>();
    cam->placement.SetPosition(kStartPos);
    cam->placement.LookAt({0.25f, 0.0f, -0.4f});
    camera = cam->Add<CameraController>();
    camera->IslandSankAction.Add([this] { ++sank; });
    world.WakeUpPending();
    world.RunFrame();
  }
  float Height() const { return camera->placement().position().y; }

  static constexpr Vec3 kStartPos{0.25f, 12.5f, -7.6f};
  Services services;
  World world;
  CameraController* camera = nullptr;
  int sank = 0;
};

TEST_F(CameraTest, TheIslandSinksAfterTheWaterTime) {
  EXPECT_EQ(camera->startCamPos, kStartPos);
  camera->SinkingDelayController(30);
  world.RunSeconds(15.0);
  // The camera goes down from 12.5 to 4.4, a way of 8.1. Half the time covers 4.05 of it, so the
  // height is about 8.45.
  EXPECT_NEAR(Height(), 12.5f - (12.5f - 4.4f) / 2, 0.02f);  // linear
  world.RunSeconds(14.9);
  EXPECT_EQ(sank, 0);
  // Brings the total from 29.9 to 30.1 seconds, across the end of the water time. The ten seconds
  // that follow show that the action is raised once and not on each later frame.
  world.RunSeconds(0.2);
  EXPECT_EQ(sank, 1);
  ExpectNear(camera->placement().position(), {kStartPos.x, 4.4f, kStartPos.z});
  world.RunSeconds(10.0);
  EXPECT_EQ(sank, 1);
}

// Only game time counts: 10 seconds before the pause and 19.9 after it make 29.9, while the 60
// paused seconds would have ended the sinking long before.
TEST_F(CameraTest, PausedGameTimeHoldsTheSinking) {
  camera->SinkingDelayController(30);
  world.RunSeconds(10.0);
  world.timeScale = 0;
  world.RunSeconds(60.0);
  EXPECT_EQ(sank, 0);
  world.timeScale = 1;
  world.RunSeconds(19.9);
  EXPECT_EQ(sank, 0);
  world.RunSeconds(0.2);
  EXPECT_EQ(sank, 1);
}

TEST_F(CameraTest, StopSinkingKeepsTheHeightReachedAndTheResetPutsTheCameraBack) {
  // Must do nothing when no sinking has been started, so callers need not keep track of that.
  camera->StopSinking();  // nothing to stop yet
  camera->SinkingDelayController(30);
  world.RunSeconds(10.0);
  camera->StopSinking();
  // After 10 of 30 seconds the height is near 12.5 - 2.7 = 9.8. The bounds below are wide and only
  // tell a camera under way from one at its start or its end.
  const float reached = Height();
  EXPECT_LT(reached, 12.4f);
  EXPECT_GT(reached, 4.5f);
  world.RunSeconds(40.0);
  EXPECT_EQ(Height(), reached);
  EXPECT_EQ(sank, 0);

  // The reset ends every tween of the game, not only the camera's.
  SceneObject* ring = world.CreateObject("Ring");
  // The flight takes 2 seconds and the reset comes after 1, so this tween is still running when
  // the reset has to end it.
  TweenPtr flight = world.tweens().Move(&ring->placement, {5, 0, 0}, 2.0f);
  camera->SinkingDelayController(30);
  world.RunSeconds(1.0);
  const Vec3 ringAt = ring->placement.position();
  camera->ResetCameraAndWatherSinking();
  ExpectNear(camera->placement().position(), kStartPos);
  EXPECT_EQ(world.tweens().ActiveCount(), 0);
  world.RunSeconds(40.0);
  EXPECT_EQ(sank, 0);
  ExpectNear(camera->placement().position(), kStartPos);
  // The reset drops the tween where it is. Completing it instead would have moved the ring to (5,
  // 0, 0).
  ExpectNear(ring->placement.position(), ringAt);
}

// The window's shape: the reference screen fits it whole and centred, the rest widens the view one
// way only, and points in the widened margins map to rays and back like any other.
TEST(CameraView, TheWindowWidensTheReferenceScreenOneWayOnly) {
  Services services;
  World world(services.Get());
  SceneObject* object = world.CreateObject("Main Camera");
  Camera* cam = object->Add<Camera>();
  cam->fieldOfView = 60.0f;
  object->placement.SetPosition({0, 6, -10});
  object->placement.SetAngles({36, 0, 0});
  // viewAspect is width over height, and the reference screen is 9:16. A wider window keeps the
  // height: 1920 * 16 / 9 = 3413.33, or 1706.667 to each side of x = 540. A narrower one keeps the
  // width: 1080 * 19.5 / 9 = 2340, or 1170 above and below y = 960.
  struct Case {
    float aspect;
    Vec2 min, max;
  } cases[] = {
      {9.0f / 16.0f, {0, 0}, {1080, 1920}},
      {16.0f / 9.0f, {540 - 1706.667f, 0}, {540 + 1706.667f, 1920}},
      {3.0f / 4.0f, {540 - 720, 0}, {540 + 720, 1920}},
      {9.0f / 19.5f, {0, 960 - 1170}, {1080, 960 + 1170}},
  };
  const float tanHalf = std::tan(30.0f * kDegToRad);
  for (const Case& c : cases) {
    cam->viewAspect = c.aspect;
    const ScreenArea v = cam->VisibleArea();
    EXPECT_NEAR(v.min.x, c.min.x, 0.01f) << c.aspect;
    EXPECT_NEAR(v.min.y, c.min.y, 0.01f) << c.aspect;
    EXPECT_NEAR(v.max.x, c.max.x, 0.01f) << c.aspect;
    EXPECT_NEAR(v.max.y, c.max.y, 0.01f) << c.aspect;
    // Tangents scale with the visible height, angles do not, so the ratio is applied to the
    // tangent. For the tall window it is 2340 / 1920 = 1.21875, which turns 60 degrees into about
    // 70.3. In the other cases the ratio is 1 and the angle stays 60.
    const float tall = (c.max.y - c.min.y) / 1920.0f;
    EXPECT_NEAR(cam->ViewFieldOfView(), 2.0f * std::atan(tanHalf * tall) * kRadToDeg, 1e-3f) << c.aspect;
    // A corner of the window, outside the reference screen in wide and tall windows alike.
    const Vec2 corner = v.min + Vec2(1, 1);
    const Ray ray = cam->RayThrough(corner);
    // The distance of 7 is arbitrary, as all points on the ray in front of the camera project to
    // the same screen point.
    const Vec3 back = cam->ToScreen(ray.origin + ray.direction * 7.0f);
    EXPECT_NEAR(back.x, corner.x, 0.01f) << c.aspect;
    EXPECT_NEAR(back.y, corner.y, 0.01f) << c.aspect;
  }
}

TEST_F(CameraTest, ASecondMovementLeavesTheFirstRunning) {
  camera->SinkingDelayController(30);
  world.RunSeconds(10.0);
  camera->SinkingDelayController(30);
  world.RunSeconds(20.1);
  EXPECT_EQ(sank, 1);
  camera->StopSinking();  // stops the second only
  world.RunSeconds(20.0);
  EXPECT_EQ(sank, 1);
}

}  // namespace
