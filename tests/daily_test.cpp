// The daily puzzle: the calendar, the record of solved days and streaks, the pack built into the
// game, and a day played through the whole game beside the progression.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/HexagonController.h"
#include "daily/CivilDate.h"
#include "daily/DailyPack.h"
#include "daily/DailyPuzzle.h"
#include "daily/DailyRecord.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/EmbeddedResources.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "scene/GameHost.h"
#include "test_support/Autoplay.h"
#include "test_support/TempDir.h"
#include "tools/checker/LevelChecker.h"

namespace hh {
namespace {

// Checks the daily puzzle from the bottom up: calendar arithmetic first, then the stored record of
// solved days, then the pack that maps dates to level texts, and at last whole games driven by
// button clicks. The small tests work on values or an in-memory store, while the game tests share
// a fixture whose data folder outlasts each boot, so what one run stores is what the next run
// reads. Dates are written as text and turned into values by one helper, which reports a mistyped
// date as a test failure and carries on with a default date. In the game tests the order of steps
// matters, since streaks, coins and events build on the steps before.
CivilDate Day(const std::string& text) {
  const auto d = CivilDate::Parse(text);
  EXPECT_TRUE(d) << text;
  return d.value_or(CivilDate{});
}

TEST(CivilDateTest, CountsDaysAndWeekdaysAcrossMonthsYearsAndLeapDays) {
  struct Case {
    const char* text;
    // Days are counted from 1970-01-01, which is 0, so the day before it is -1 and conversions
    // must also work below zero.
    long long dayNumber;
    int weekday;  // 0 Monday
  } cases[] = {
      {"1970-01-01", 0, 3},      {"2027-01-01", 20819, 4}, {"2027-01-04", 20822, 0},
      {"2027-01-10", 20828, 6},  {"2028-02-29", 21243, 1}, {"2028-03-01", 21244, 2},
      {"2000-02-29", 11016, 1},  {"1969-12-31", -1, 2},    {"2100-03-01", 47541, 0},
  };
  for (const Case& c : cases) {
    const CivilDate d = Day(c.text);
    EXPECT_EQ(d.DayNumber(), c.dayNumber) << c.text;
    EXPECT_EQ(d.Weekday(), c.weekday) << c.text;
    // The way back from number to date is checked on the same rows, so an error that cancels out
    // in one direction still shows against the fixed numbers.
    EXPECT_EQ(CivilDate::FromDayNumber(c.dayNumber), d) << c.text;
    EXPECT_EQ(d.ToString(), c.text);
  }
  // 2027 has 365 days, so adding one to its last day must carry through day, month and year at
  // once.
  EXPECT_EQ(Day("2027-12-31").Plus(1), Day("2028-01-01"));
  // The compact form puts the date's digits in one integer: 2027 * 10000 + 1 * 100 + 1 = 20270101.
  // The same digits appear in event names such as Daily20270104.
  EXPECT_EQ(Day("2027-01-01").Compact(), 20270101);
}

TEST(CivilDateTest, ReadsOnlyRealDays) {
  // The first five have the right shape but name no real day: 2100 divides by 100 and not by 400,
  // so its February ends on the 28th. The other seven break the shape itself, by a short year or
  // month, wrong separators, extra characters at either end, letters, or no text.
  for (const char* bad : {"2027-02-29", "2100-02-29", "2027-13-01", "2027-00-10", "2027-04-31", "27-01-01",
                          "2027/01/01", "2027-1-01", " 2027-01-01", "2027-01-01x", "abcd-ef-gh", ""})
    EXPECT_FALSE(CivilDate::Parse(bad)) << bad;
  EXPECT_TRUE(CivilDate::Parse("2028-02-29"));
}

TEST(DailyRecordTest, AStreakGrowsDayByDayAndBreaksOnAMissedDay) {
  // One store serves every step, so each row's numbers follow from the rows before it and the rows
  // cannot be reordered.
  MemorySettingsStore store;
  struct Step {
    const char* solve;  // the day solved
    bool first;
    int streak;
    int best;
    int daysSolved;
  } steps[] = {
      {"2027-01-04", true, 1, 1, 1},  {"2027-01-05", true, 2, 2, 2},
      {"2027-01-05", false, 2, 2, 2},  // the same day again changes nothing
      {"2027-01-06", true, 3, 3, 3},  {"2027-01-08", true, 1, 3, 4},  // the 7th went by unsolved
      {"2027-01-09", true, 2, 3, 5},  {"2027-01-07", true, 2, 3, 6},  // the clock set back: no streak
  };
  // Traced: the 4th, 5th and 6th give 1, 2, 3. The 8th is two days after the 6th, so the streak
  // restarts at 1 while the best stays 3. The 9th makes 2. Solving the 7th after that counts as a
  // sixth solved day but leaves the streak at 2.
  for (const Step& s : steps) {
    DailyRecord record(store);  // a fresh reader each time, as after a restart
    const DailyRecord::Outcome o = record.Solve(Day(s.solve));
    EXPECT_EQ(o.firstSolve, s.first) << s.solve;
    EXPECT_EQ(o.streak, s.streak) << s.solve;
    EXPECT_EQ(record.BestStreak(), s.best) << s.solve;
    EXPECT_EQ(record.DaysSolved(), s.daysSolved) << s.solve;
    EXPECT_TRUE(record.IsSolved(Day(s.solve)));
  }
  const DailyRecord record(store);
  // The streak still rests on the 9th: the late solve of the 7th did not pull the last day of the
  // streak back, or the 10th below would already read 0.
  EXPECT_EQ(record.CurrentStreak(Day("2027-01-09")), 2);
  EXPECT_EQ(record.CurrentStreak(Day("2027-01-10")), 2) << "yesterday's solve keeps the streak";
  EXPECT_EQ(record.CurrentStreak(Day("2027-01-11")), 0) << "a missed day breaks it";
  EXPECT_FALSE(record.IsSolved(Day("2027-01-10")));
}

TEST(DailyRecordTest, ADamagedRecordReadsAsNoStreak) {
  // 20271399 would be month 13, day 99, so there is no last day for the stored streak of 7 to hang
  // on. The negative count must read as 0, so that the next solve makes it 1 and not -3.
  MemorySettingsStore store({{"DailyLastSolved", 20271399}, {"DailyStreak", 7}, {"DailyDaysSolved", -4}});
  DailyRecord record(store);
  EXPECT_EQ(record.CurrentStreak(Day("2027-01-01")), 0);
  EXPECT_EQ(record.DaysSolved(), 0);
  EXPECT_EQ(record.Solve(Day("2027-01-01")).streak, 1);
  EXPECT_EQ(record.DaysSolved(), 1);
}

TEST(DailyPackTest, FindsADayAndSaysWhyADayHasNone) {
  // "notes" is no date and must be passed over. Sorted as text it would come after both dates, so
  // a pack that took it in would give the wrong last day.
  const DailyPack pack({{"2027-01-01", "one"}, {"2027-01-03", "three"}, {"notes", "x"}});
  ASSERT_TRUE(pack.first() && pack.last());
  EXPECT_EQ(*pack.first(), Day("2027-01-01"));
  EXPECT_EQ(*pack.last(), Day("2027-01-03"));
  ASSERT_TRUE(pack.LevelText(Day("2027-01-03")));
  EXPECT_EQ(*pack.LevelText(Day("2027-01-03")), "three");
  // The index counts calendar days from the first day, starting at 1, and not entries: the 3rd is
  // the second puzzle here but still day 3.
  EXPECT_EQ(pack.DayIndex(Day("2027-01-03")), 3);
  EXPECT_FALSE(pack.LevelText(Day("2027-01-02")));
  EXPECT_EQ(pack.MissingMessage(Day("2028-06-01")),
            "There is no daily puzzle for 2028-06-01. The daily puzzles run from 2027-01-01 to 2027-01-03. A newer "
            "version of the game brings more.");
  // A day before the first puzzle gets another ending than a day after the last one. Only that
  // part is looked for, so the rest of the sentence may change.
  EXPECT_NE(pack.MissingMessage(Day("2026-12-31")).find("Come back then!"), std::string::npos);
}

// The pack built into the game: every day from the first release for at least 400 days, the texts
// exactly the files of resources/DailyLevels (the browser build embeds the same files).
TEST(DailyPackTest, TheShippedPackCoversFourHundredDaysFromTheFirstRelease) {
  const DailyPack& pack = DailyPack::Shipped();
  ASSERT_TRUE(pack.first()) << "no daily puzzles are built into the game";
  const CivilDate firstRelease = Day("2027-01-01");
  EXPECT_EQ(*pack.first(), firstRelease);
  // Day 0 is 2027-01-01 and day 399 is 2028-02-04, so the loop also crosses a year's end.
  for (long long d = 0; d < 400; ++d) {
    const CivilDate day = firstRelease.Plus(d);
    const auto text = pack.LevelText(day);
    // This has to stop the test, since the text is dereferenced on the next line.
    ASSERT_TRUE(text) << "no puzzle for " << day.ToString();
    EXPECT_EQ(*text, ReadFile(std::string(HH_SOURCE_DIR) + "/resources/DailyLevels/" + DailyPack::FileName(day)))
        << day.ToString();
  }
}

// Monday's puzzle is the easiest of its week and Sunday's the hardest, rising day by day.
TEST(DailyPackTest, TheRatingRisesOverTheWeek) {
  const DailyPack& pack = DailyPack::Shipped();
  // The last of these weeks ends on 2028-02-06, two days past the 400 days checked above, so this
  // test needs the pack to reach that far.
  for (const char* monday : {"2027-01-04", "2027-06-14", "2028-01-31"}) {
    // Starting below zero lets a Monday score of 0 pass. It is set again for each week because a
    // Monday is only compared with its own week, not with the Sunday before.
    double before = -1;
    for (int d = 0; d < 7; ++d) {
      const CivilDate day = Day(monday).Plus(d);
      ASSERT_EQ(day.Weekday(), d);
      const auto text = pack.LevelText(day);
      ASSERT_TRUE(text) << day.ToString();
      const levels::LevelReport r = levels::CheckLevel(levels::SourceFromText(day.ToString(), 0, std::string(*text)));
      ASSERT_TRUE(r.ok()) << levels::DescribeCheck(r);
      ASSERT_TRUE(r.rated) << day.ToString();
      // The rise is strict: two days with equal scores fail.
      EXPECT_GT(r.rating.score, before) << day.ToString();
      before = r.rating.score;
    }
  }
}

// A small pack of shipped levels for the game tests: days 1 to 3 and 5 (the 4th has none).
const DailyPack& TestPack() {
  // Built on the first call and kept until the program ends. Boot hands the game a pointer to it,
  // so it has to outlive every host.
  static const DailyPack pack = [] {
    const auto& levels = EmbeddedLevelTexts();
    return DailyPack({{"2027-01-04", levels.at("LevelDatas/LevelData_5")},
                      {"2027-01-05", levels.at("LevelDatas/LevelData_8")},
                      {"2027-01-06", levels.at("LevelDatas/LevelData_13")},
                      {"2027-01-08", levels.at("LevelDatas/LevelData_6")}});
  }();
  return pack;
}

// Runs the real game on a temporary folder. A test may call Boot several times to act out restarts
// or new days, and the stored settings carry over. Each test gets its own fixture and so begins
// with an empty folder. The helpers reach through the current host, so Boot, or a host made by
// hand, must come before them.
class DailyGameTest : public testing::Test {
 protected:
  // A run of the game on the data folder, today being `today`.
  void Boot(const std::string& today) {
    // The driver works on the host, so it goes first. Both go before the new host is made, because
    // a plain assignment would build the new game while the old one still had the same folder
    // open.
    driver.reset();
    host.reset();
    GameHostOptions o;
    o.dataDir = data.path();
    o.recordEvents = true;
    o.dailyPack = &TestPack();
    o.today = Day(today);
    host = std::make_unique<GameHost>(o);
    driver = std::make_unique<GameDriver>(*host);
    driver->Start();
  }
  GameManager& gm() { return *host->scene->gameManager; }
  UIManager& ui() { return *host->scene->uiManager; }
  DailyPuzzle& daily() { return *host->scene->dailyPuzzle; }
  // The indices used here are 0 for the start screen, 1 for play, 3 for a win and 4 for a loss. An
  // index outside the list throws.
  UIFrameController& ScreenShown(int i) { return *ui().UIFrameControllers.at(static_cast<size_t>(i)); }
  std::string Status() { return ScreenShown(0).DailyText->text; }
  // Plays today's puzzle from the start screen to a win and back to the start screen; the win
  // screen's line.
  std::string SolveToday() {
    // EXPECT is used throughout because the function returns a value, and the ASSERT macros only
    // work in functions returning void.
    EXPECT_EQ(driver->CurrentScreen(), 0);
    EXPECT_TRUE(driver->Click("Daily"));
    EXPECT_EQ(driver->CurrentScreen(), 1) << "the daily puzzle starts at once";
    EXPECT_EQ(test::WinCurrentLevel(*host, *driver), 3) << ui().FailReason;
    // Taken before Continue, which leaves the win screen.
    const std::string line = ScreenShown(3).LevelText->text;
    EXPECT_TRUE(driver->Click("Continue"));
    EXPECT_EQ(driver->CurrentScreen(), 0);
    return line;
  }
  std::vector<std::pair<std::string, int>> MainKeys() {
    std::vector<std::pair<std::string, int>> out;
    // Keeps every setting whose key does not begin with "Daily". Comparing two of these lists
    // shows whether a daily puzzle has touched the progression's storage.
    for (const auto& [key, value] : host->settings->All())
      if (key.rfind("Daily", 0) != 0) out.emplace_back(key, value);
    return out;
  }
  std::vector<std::string> Events() {
    std::vector<std::string> out;
    // Events become short texts such as "start Level00007" or "design Daily:20270104:Streak", and
    // other kinds are left out. The recorder belongs to the host, so the list starts anew with
    // each Boot.
    for (const AnalyticsEvent& e : host->recordedAnalytics->events) {
      if (e.kind == AnalyticsEvent::Kind::Progression) out.push_back(std::string(ToString(e.status)) + " " + e.name);
      if (e.kind == AnalyticsEvent::Kind::Design) out.push_back("design " + e.name);
    }
    return out;
  }

  // Declared first so that it is destroyed last: the driver and the host are gone before their
  // folder is removed.
  TempDir data;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<GameDriver> driver;
};

TEST_F(DailyGameTest, ADayIsPlayedBesideTheProgressionWhichStaysAsItWas) {
  // A player on level 7 with 120 coins, who has met every kind and learned the hints.
  Boot("2027-01-04");
  for (const auto& [key, value] : std::vector<std::pair<const char*, int>>{
           {"LevelDataCount", 7}, {"ShowingLevelDataCount", 7}, {"CoinCount", 120}})
    host->settings->SetInt(key, value);
  // The level is chosen while the game starts, so the values written above only count after this
  // second boot.
  Boot("2027-01-04");
  // Taken after the boot, so keys that starting the game writes by itself are not mistaken for
  // changes made by the daily puzzle.
  const auto keysBefore = MainKeys();
  const int boardBefore = static_cast<int>(host->scene->hexagonController->createdHexagons.size());
  EXPECT_EQ(Events(), std::vector<std::string>{"start Level00007"});

  ASSERT_TRUE(driver->Click("Daily"));
  EXPECT_EQ(ScreenShown(1).LevelText->text, "Day 1");
  // The progression's level number stays put while a daily level is on the board.
  EXPECT_EQ(gm().levelDataCount, 7);
  ASSERT_EQ(test::WinCurrentLevel(*host, *driver), 3);
  EXPECT_EQ(ScreenShown(3).LevelText->text, "Day 1 solved, streak 1");
  const int coins = host->settings->GetInt("CoinCount");
  EXPECT_GT(coins, 120) << "the first win of a day pays like a level";
  EXPECT_EQ(ScreenShown(3).CoinText->text, std::to_string(coins - 120));

  ASSERT_TRUE(driver->Click("Continue"));
  EXPECT_EQ(driver->CurrentScreen(), 0);
  EXPECT_EQ(ScreenShown(0).LevelText->text, "Level 7");
  EXPECT_EQ(static_cast<int>(host->scene->hexagonController->createdHexagons.size()), boardBefore)
      << "the progression's level is built again";
  EXPECT_EQ(Status(), "Today's daily solved, streak 1");
  // Every key of the progression as before but the coins.
  auto keysAfter = MainKeys();
  for (auto& [key, value] : keysAfter)
    if (key == "CoinCount") value = 120;
  EXPECT_EQ(keysAfter, keysBefore);
  // Level 7 is built again on the way back to the start screen, yet it appears as started only
  // once.
  EXPECT_EQ(Events(), (std::vector<std::string>{"start Level00007", "start Daily20270104", "complete Daily20270104",
                                                "design Daily:20270104:Streak"}));
  EXPECT_TRUE(host->recordedPublisher->events.size() == 1) << "the publisher hears of the progression's levels only";

  // The progression goes on as if nothing had happened: Play, a win, Next level.
  ASSERT_EQ(test::WinCurrentLevel(*host, *driver), 3);
  EXPECT_EQ(ScreenShown(3).LevelText->text, "Level 7");
  ASSERT_TRUE(driver->Click("NextLevel"));
  EXPECT_EQ(gm().levelDataCount, 8);
  EXPECT_EQ(host->settings->GetInt("ShowingLevelDataCount"), 8);
  const auto events = Events();
  // The first four events were compared above, so only what the progression added since is looked
  // at.
  EXPECT_EQ(std::vector<std::string>(events.begin() + 4, events.end()),
            (std::vector<std::string>{"complete Level00007", "design Level:00007:Coin", "start Level00008"}));

  // A solved day played again pays nothing and leaves the streak.
  Boot("2027-01-04");
  const int coinsNow = host->settings->GetInt("CoinCount");
  EXPECT_EQ(SolveToday(), "Day 1 solved, streak 1");
  EXPECT_EQ(host->settings->GetInt("CoinCount"), coinsNow);
  EXPECT_EQ(host->settings->GetInt("DailyDaysSolved"), 1);
}

TEST_F(DailyGameTest, TheFirstRunKeepsItsTutorialAndKindsAfterADailyPuzzle) {
  Boot("2027-01-06");
  ASSERT_TRUE(gm().isTutorialActive);
  const auto keysBefore = MainKeys();
  ASSERT_TRUE(ui().HexagonPromotionLabel->object->shownInTree()) << "level 1 introduces sand";
  ASSERT_TRUE(driver->Click("Daily"));  // three colours, wood and stone
  EXPECT_FALSE(gm().isTutorialActive);
  EXPECT_FALSE(ui().HexagonPromotionLabel->object->shownInTree()) << "no kind is introduced in the daily puzzle";
  ASSERT_EQ(test::WinCurrentLevel(*host, *driver), 3);
  ASSERT_TRUE(driver->Click("Continue"));
  EXPECT_TRUE(gm().isTutorialActive) << "level 1 still teaches the first throw";
  EXPECT_EQ(gm().levelDataCount, 1);
  // A stored "Wood" key would mean the kind had been introduced. The daily level held wood and
  // stone, so this shows that playing them there does not use up their introduction.
  EXPECT_FALSE(host->settings->HasKey("Wood")) << "wood is still to be introduced on level 2";
  EXPECT_FALSE(host->settings->HasKey("Stone"));
  EXPECT_FALSE(host->settings->HasKey("LevelDataCount")) << "still a first run";
  auto keysAfter = MainKeys();
  // Here the key is removed, not set back to a number: a first run has no stored coins until the
  // daily win pays out.
  std::erase_if(keysAfter, [](const auto& kv) { return kv.first == "CoinCount"; });
  EXPECT_EQ(keysAfter, keysBefore);
  // Settings and Resume on the start screen come back to it, as before any play.
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Resume"));
  EXPECT_EQ(driver->CurrentScreen(), 0);
}

TEST_F(DailyGameTest, ASolvedDayStaysSolvedAndTheStreakBreaksOnlyOnAMissedDay) {
  Boot("2027-01-04");
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(SolveToday(), "Day 1 solved, streak 1");
  Boot("2027-01-04");  // a restart the same day
  EXPECT_EQ(Status(), "Today's daily solved, streak 1");
  EXPECT_TRUE(DailyRecord(*host->settings).IsSolved(Day("2027-01-04")));
  Boot("2027-01-05");  // the next day
  EXPECT_EQ(Status(), "Daily streak 1: keep it going today");
  EXPECT_EQ(SolveToday(), "Day 2 solved, streak 2");
  Boot("2027-01-06");
  Boot("2027-01-06");  // restarts do not break it
  EXPECT_EQ(Status(), "Daily streak 2: keep it going today");
  EXPECT_EQ(SolveToday(), "Day 3 solved, streak 3");
  // The test pack has no puzzle for the 7th, and the streak breaks all the same: only calendar
  // days count. The 8th is day 5, counted from the 4th, though it is the pack's fourth puzzle.
  Boot("2027-01-08");  // the 7th went by
  EXPECT_EQ(Status(), "");
  EXPECT_EQ(SolveToday(), "Day 5 solved, streak 1");
  EXPECT_EQ(host->settings->GetInt("DailyBestStreak"), 3);
  EXPECT_EQ(host->settings->GetInt("DailyDaysSolved"), 4);
}

TEST_F(DailyGameTest, TheDateMovesOnWhileTheGameRuns) {
  Boot("2027-01-04");
  EXPECT_EQ(SolveToday(), "Day 1 solved, streak 1");
  // The date is changed inside the running game, without a boot. The frame that follows is needed
  // for the start screen to take it up before its text is read.
  daily().today = Day("2027-01-05");  // midnight passes on the start screen
  driver->Frames(1);
  EXPECT_EQ(Status(), "Daily streak 1: keep it going today");
  EXPECT_EQ(SolveToday(), "Day 2 solved, streak 2");
}

TEST_F(DailyGameTest, ADayWithoutAPuzzleSaysSoAndPlaysNothing) {
  // One day in a gap of the pack, one before its first day and one after its last.
  for (const char* day : {"2027-01-07", "2026-12-31", "2029-01-01"}) {
    Boot(day);
    // The tile count before the click shows afterwards that the progression's board was left
    // standing.
    const int tiles = static_cast<int>(host->scene->hexagonController->createdHexagons.size());
    ASSERT_TRUE(driver->Click("Daily"));
    EXPECT_EQ(driver->CurrentScreen(), 0) << day;
    EXPECT_FALSE(daily().playing());
    EXPECT_EQ(ui().Notice, TestPack().MissingMessage(Day(day)));
    EXPECT_TRUE(ScreenShown(0).MessagePanel->shownInTree()) << day;
    EXPECT_EQ(static_cast<int>(host->scene->hexagonController->createdHexagons.size()), tiles);
    // Play goes on to the progression's level, the notice gone.
    ASSERT_TRUE(driver->Click("Play"));
    EXPECT_TRUE(ui().Notice.empty());
    EXPECT_TRUE(ui().CalculateRemaningTimeProgressBarCountDown) << "the water runs";
  }
}

TEST_F(DailyGameTest, ADayWhoseLevelCannotBeBuiltSaysWhyOnTheStartScreen) {
  const DailyPack broken(std::map<std::string, std::string>{{"2027-01-04", "{\"DurationOfWaterSinking\": 30, \"ListOfHexagonProperties\": 7}"}});
  // The host is set up by hand because Boot always uses the test pack. The tile list in this pack
  // is the number 7 instead of a list, so the text is found for the day but no level can be built
  // from it.
  GameHostOptions o;
  o.dataDir = data.path();
  o.recordEvents = true;
  o.dailyPack = &broken;
  o.today = Day("2027-01-04");
  host = std::make_unique<GameHost>(o);
  driver = std::make_unique<GameDriver>(*host);
  driver->Start();
  const int tiles = static_cast<int>(host->scene->hexagonController->createdHexagons.size());
  ASSERT_TRUE(driver->Click("Daily"));
  EXPECT_EQ(driver->CurrentScreen(), 0);
  EXPECT_FALSE(daily().playing());
  EXPECT_NE(ui().Notice.find("daily puzzle 2027-01-04"), std::string::npos) << ui().Notice;
  EXPECT_TRUE(ScreenShown(0).MessagePanel->shownInTree());
  EXPECT_EQ(static_cast<int>(host->scene->hexagonController->createdHexagons.size()), tiles);
  EXPECT_TRUE(gm().levelLoadError.empty()) << "the progression's level is built again";
  ASSERT_TRUE(driver->Click("Play"));
  EXPECT_TRUE(ui().CalculateRemaningTimeProgressBarCountDown);
}

TEST_F(DailyGameTest, ALostDayCanBeTriedAgainOrLeft) {
  Boot("2027-01-05");
  host->settings->SetInt("LevelDataCount", 5);
  host->settings->SetInt("ShowingLevelDataCount", 5);
  Boot("2027-01-05");
  ASSERT_TRUE(driver->Click("Daily"));
  driver->Frames(1);
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_EQ(driver->CurrentScreen(), 1) << "the day again, at once";
  EXPECT_EQ(ScreenShown(1).LevelText->text, "Day 2");
  // Let the water win.
  ASSERT_EQ(test::UntilResultScreen(*driver, 60 * 120), 4);
  EXPECT_EQ(ScreenShown(4).LevelText->text, "Day 2");
  Button* back = driver->FindButton("Back");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->object->shownInTree());
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_EQ(driver->CurrentScreen(), 1);
  ASSERT_EQ(test::UntilResultScreen(*driver, 60 * 120), 4);
  ASSERT_TRUE(driver->Click("Back"));
  EXPECT_EQ(driver->CurrentScreen(), 0);
  EXPECT_FALSE(DailyRecord(*host->settings).IsSolved(Day("2027-01-05")));
  // Three starts but two fails: the first restart came from the settings in the middle of play,
  // which does not count as a loss. Running out of time does, both times.
  EXPECT_EQ(Events(), (std::vector<std::string>{"start Level00005", "start Daily20270105", "start Daily20270105",
                                                "fail Daily20270105", "start Daily20270105", "fail Daily20270105"}));
  // The main level's own fail screen has no Back button.
  ASSERT_TRUE(driver->Click("Play"));
  ASSERT_EQ(test::UntilResultScreen(*driver, 60 * 120), 4);
  // Click returns false when the button is not there to be pressed, so Back, shown after a lost
  // daily, must be hidden again for a progression level.
  EXPECT_FALSE(driver->Click("Back"));
  EXPECT_EQ(ScreenShown(4).LevelText->text, "Level 5");
}

}  // namespace
}  // namespace hh
namespace hh {
namespace {

// Turns a path into positions in the board's tile list. Tile pointers differ from one game to the
// next, while positions can be compared across boots. A tile not in the list would give the list's
// size.
std::vector<int> PathTiles(GameHost& h, HexagonScript* base) {
  std::vector<int> out;
  const auto& tiles = h.scene->hexagonController->Hexagons;
  for (HexagonScript* t : base->TheHexagonsAboveThePathsOfTheMainCharacters)
    out.push_back(static_cast<int>(std::find(tiles.begin(), tiles.end(), t) - tiles.begin()));
  return out;
}

// The daily puzzle can be started in the first frame, before the paths of the progression's level
// have been traced: the old level's tracing must not run on into the new level's paths.
TEST_F(DailyGameTest, ALevelTakenDownBeforeItsPathsAreTracedLeavesTheNextLevelsPathsAlone) {
  // The lambda looks up the host on each call, so after another Boot it reads the new game's
  // bases.
  const auto& paths = [this] {
    const auto& hc = *host->scene->hexagonController;
    return std::vector<std::vector<int>>{PathTiles(*host, hc.GreenBase), PathTiles(*host, hc.RedBase)};
  };
  // Day 1 (level 5's layout) after a level whose paths were traced long ago.
  Boot("2027-01-04");
  driver->Frames(10);
  ASSERT_TRUE(driver->Click("Daily"));
  driver->Frames(2);
  const auto traced = paths();
  // This stops the test if the reference path is wrong, since the comparison below would then
  // prove nothing.
  ASSERT_EQ(traced[1], (std::vector<int>{30, 31, 32}));
  // The same day started in the first frame of level 8, whose red path is still being traced.
  host->settings->SetInt("LevelDataCount", 8);
  Boot("2027-01-04");
  // No frame is run between Boot and this click, which is what takes level 8 down with its tracing
  // unfinished. Running frames first would let the tracing end and the test would pass without
  // testing anything.
  ASSERT_TRUE(driver->Click("Daily"));
  driver->Frames(2);
  EXPECT_EQ(paths(), traced);
  EXPECT_EQ(test::WinCurrentLevel(*host, *driver), 3) << ui().FailReason;
}

}  // namespace
}  // namespace hh
