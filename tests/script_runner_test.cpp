// The scenario driver: its commands through the real game, the events it reports, its errors, and
// the hexharbor-script program around it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "driver/ObservedAdsNetwork.h"
#include "driver/ScriptFile.h"
#include "driver/ScriptRunner.h"
#include "platform/outside/OfflineAds.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "test_support/GameFixture.h"

using namespace hh;
using namespace hh::test;
using Json = ScriptRunner::Json;
namespace fs = std::filesystem;

namespace {

// Plays short scripts through a real GameHost and checks the JSON events that ScriptRunner reports
// for them. The fixture writes a designed level into a temporary folder, builds host and runner
// around it and gathers the events in `lines`, which Of and Story then cut down for the checks.
// Make has to come before Run, and a later Run carries on with the same game until Make builds a
// new one. The ScriptTool tests start the hexharbor-script program through a shell and check its
// printed lines and exit status; the ScriptFile test calls the script reader directly at its size
// cap.
enum Kind { S = 0, W = 1, T = 2, B = 3, GB = 4, RB = 5, PB = 6, GBo = 7, RBo = 8, PBo = 9 };

// Green along row 4: base 29, sand 30, stone 31, boat 32 (capacity 4); sand 23 beside the line.
// Rings of 3, 1 and 5 wait on row 8: 3 on 30 and 1 on 31 win.
LevelSpec GreenLine(int water = 60) {
  LevelSpec l;
  l.water = water;
  // A tile is given by row, column and kind, while scripts name it by index, row * 7 + column: row
  // 4, column 1 is 29 and row 3, column 2 is 23. Moving a tile here means changing the throw and
  // drag commands in the scripts too.
  l.tiles = {{4, 1, GB, 0, 1}, {4, 2, S}, {4, 3, T}, {4, 4, GBo, 4}, {3, 2, S}};
  // The counts allow both endings: 3 + 1 fills the boat's 4 exactly, and 1 + 5 = 6 overfills it.
  // The ring left over still has to be laid, on 23 beside the path, because the decision comes
  // with the third ring.
  l.rings = {{8, 1, 3}, {8, 3, 1}, {8, 5, 5}};
  return l;
}

class ScriptRunnerTest : public testing::Test {
 protected:
  // The order of these members matters. They are destroyed from the last to the first, so the
  // runner goes before the host it watches, and the host before the ads it holds a pointer to.
  TempDir levels;
  OfflineAdsNetwork offline;
  ObservedAdsNetwork ads{offline};
  std::unique_ptr<GameHost> host;
  std::unique_ptr<ScriptRunner> runner;
  // Filled by the callback given to the runner in Make. Make does not empty it, so a test that
  // builds a second game clears it first.
  std::vector<Json> lines;

  // The game as hexharbor-script makes it, with level file 1 written from `design`.
  void Make(const LevelSpec& design) {
    runner.reset();  // it watches the host
    host.reset();
    // The stream is a temporary that closes at the end of this statement, so the level is fully on
    // disk before the host is made.
    std::ofstream(levels / "LevelData_1.json") << design.Json();
    GameHostOptions o;
    o.levelsDir = levels.path();
    o.ads = &ads;
    o.recordEvents = true;
    host = std::make_unique<GameHost>(o);
    runner = std::make_unique<ScriptRunner>(*host, [this](const Json& j) { lines.push_back(j); }, &ads);
  }
  void Run(const std::string& script) { runner->Run(script); }
  std::vector<Json> Of(const std::string& event) const {
    std::vector<Json> out;
    // Each line must carry an "event" key: reading a missing key from a const Json is not allowed
    // and does not just give null.
    for (const Json& j : lines)
      if (j["event"] == event) out.push_back(j);
    return out;
  }
  // The events in order, each as "event" or "event:detail", leaving out the noisy kinds.
  std::vector<std::string> Story() const {
    std::vector<std::string> out;
    for (const Json& j : lines) {
      const std::string e = j["event"];
      // Errors are not among the kinds left out, so a command that fails unexpectedly shows up in
      // the story and breaks the comparison.
      if (e == "log" || e == "ad" || e == "store" || e == "analytics" || e == "publisher" || e == "music") continue;
      std::string s = e;
      if (e == "screen") s += ":" + std::to_string(j["index"].get<int>());
      if (e == "sfx") s += ":" + j["name"].get<std::string>();
      if (e == "boat") s += ":" + j["colour"].get<std::string>() + " " + j["outcome"].get<std::string>();
      if (e == "decision") s += j["won"].get<bool>() ? ":won" : ":lost";
      out.push_back(s);
    }
    return out;
  }
};

// Rings 0 and 1 put 3 + 1 = 4 on the path, the boat's capacity. Both level settings are 1, so this
// is not a first run and no tutorial moves ring 0. The wait of 6 s outlasts the 5 s between the
// decision and the win screen.
const char* kWin =
    "set LevelDataCount 1\n"
    "set ShowingLevelDataCount 1\n"
    "start\n"
    "click Play\n"
    "throw 0 30   # 3 on the path\n"
    "throw 1 31   # 1 on the path: 4\n"
    "throw 2 23   # 5 beside it\n"
    "wait 6\n";

}  // namespace

TEST_F(ScriptRunnerTest, AWonLevelTellsItsWholeStoryWithFrameAndTimeOnEveryLine) {
  Make(GreenLine());
  Run(kWin);
  Run("click NextLevel\n");
  EXPECT_EQ(runner->ExitStatus(), 0);
  for (const Json& j : lines) {
    ASSERT_GE(j.size(), 3u);
    // Holds only if Json keeps its keys in the order they were added; plain nlohmann::json sorts
    // them, which would put "event" before "frame".
    auto it = j.begin();
    EXPECT_EQ(it.key(), "frame");
    EXPECT_EQ((++it).key(), "time");
    EXPECT_EQ((++it).key(), "event");
  }
  // Screen 0 is the start, 1 the play screen and 3 the win screen. The last screen:1 comes from
  // the second Run, whose NextLevel click goes on in the same game.
  EXPECT_EQ(Story(), (std::vector<std::string>{"screen:0", "screen:1", "sfx:ThrowSimit", "sfx:ThrowSimit",
                                               "sfx:ThrowSimit", "decision:won", "boat:green sail", "screen:3",
                                               "coins", "sfx:WinCase", "screen:1"}));
  const Json decision = Of("decision").at(0);
  EXPECT_EQ(decision["green"], (Json{{"count", 4}, {"capacity", 4}}));
  // The level has no red boat, and a colour without one is reported as 0 of 0, not left out.
  EXPECT_EQ(decision["red"], (Json{{"count", 0}, {"capacity", 0}}));
  const Json coins = Of("coins").at(0);
  EXPECT_EQ(coins["total"], host->settings->GetInt("CoinCount"));
  // Total and added agree because the script stored no coins before start.
  EXPECT_EQ(coins["added"], host->settings->GetInt("CoinCount"));
  // The settings written before start come first, at frame 0; the game's own follow.
  const auto stores = Of("store");
  ASSERT_GE(stores.size(), 2u);
  EXPECT_EQ(stores[0]["frame"], 0);
  EXPECT_EQ(stores[0]["key"], "LevelDataCount");
  std::vector<std::string> analytics;
  for (const Json& j : Of("analytics")) {
    const std::string name = j.at("name");
    // The value of a design event is a floating-point number, which dump() writes with its
    // fraction, hence the ".0" after the coin total below. The other kind has a status in place of
    // a value.
    analytics.push_back(j.at("kind") == "design" ? name + "=" + j.at("value").dump()
                                                 : j.at("status").get<std::string>() + " " + name);
  }
  EXPECT_EQ(analytics, (std::vector<std::string>{"start Level00001", "complete Level00001",
                                                 "Level:00001:Coin=" + std::to_string(coins["total"].get<int>()) + ".0",
                                                 "start Level00002"}));
  std::vector<std::string> publisher;
  for (const Json& j : Of("publisher"))
    publisher.push_back(j.at("kind").get<std::string>() + " " + j.at("level").dump());
  EXPECT_EQ(publisher, (std::vector<std::string>{"started 1", "completed 1", "started 2"}));
  // The screen comes when the frame that shows it runs: 5 s after the decision.
  const double decided = decision["time"], shown = Of("screen")[2]["time"];
  // Screens seen so far are 0, 1, 3 and 1, so index 2 above is the win screen. The tolerance of
  // 0.02 s is a little more than one frame of 1/60 s.
  EXPECT_NEAR(shown - decided, 5.0, 0.02);
}

TEST_F(ScriptRunnerTest, ALostDecisionReportsTheCountsAndTheBoatSinks) {
  Make(GreenLine());
  // Ring 1 on 30 and ring 2 on 31 put 1 + 5 = 6 on the path, two more than the boat takes; ring 0
  // lies beside it on 23.
  Run("set LevelDataCount 1\nstart\nclick Play\nthrow 1 30\nthrow 0 23\nthrow 2 31\nwait 6\n");
  // Losing the level is a normal outcome of a script; only commands that fail change the exit
  // status.
  EXPECT_EQ(runner->ExitStatus(), 0);
  const Json decision = Of("decision").at(0);
  EXPECT_FALSE(decision["won"].get<bool>());
  EXPECT_EQ(decision["green"], (Json{{"count", 6}, {"capacity", 4}}));
  EXPECT_EQ(Story(), (std::vector<std::string>{"screen:0", "screen:1", "sfx:ThrowSimit", "sfx:ThrowSimit",
                                               "sfx:ThrowSimit", "decision:lost", "boat:green sink", "screen:4",
                                               "sfx:FailCase"}));
}

TEST_F(ScriptRunnerTest, TheIslandSinksOnlyWhenTheWaterRunsOutBeforeTheDecision) {
  Make(GreenLine(8));
  // With one ring of three laid there is no decision, so the water runs its full 8 s. The first
  // wait passes that moment, and the second reaches the fail screen, which follows the sinking
  // after some seconds.
  Run("set LevelDataCount 1\nstart\nclick Play\nthrow 0 30\nwait 9\nwait 5\n");
  // The game flow hears the water run out first: its sound comes before the report.
  EXPECT_EQ(Story(), (std::vector<std::string>{"screen:0", "screen:1", "sfx:ThrowSimit", "sfx:IslandSinkingWarning",
                                               "sfx:IslandSinking", "island_sank", "screen:4", "sfx:FailCase"}));
  const double sank = Of("island_sank").at(0)["time"];
  EXPECT_NEAR(sank - Of("screen")[1]["time"].get<double>(), 8.0, 0.05);

  // Without this the island_sank event of the first game would still be in the list and fail the
  // check for none below.
  lines.clear();
  Make(GreenLine(10));
  // All three rings are laid at once, and the wait of 12 s runs past the 10 s of water. That no
  // sinking is reported shows that the decision stopped the water.
  Run("set LevelDataCount 1\nstart\nclick Play\nthrow 0 30\nthrow 1 31\nthrow 2 23\nwait 12\n");
  EXPECT_TRUE(Of("island_sank").empty());
  EXPECT_EQ(Of("decision").size(), 1u);
}

// On a first run the tutorial flies ring 0 to tile 31 by itself: a throw there waits for it to land,
// anything else done with ring 0 before then is refused with a reason, and the other rings play on.
TEST_F(ScriptRunnerTest, TheTutorialsRingIsThrownByWaitingForItsFlight) {
  Make(GreenLine());
  Run("start\nclick Play\npress 0\nthrow 0 30\nthrow 2 23\nthrow 0 31\nthrow 1 30\nwait 7\n");
  std::vector<std::string> errors;
  for (const Json& j : Of("error")) errors.push_back(std::to_string(j["line"].get<int>()) + " " + j["message"].get<std::string>());
  EXPECT_EQ(errors, (std::vector<std::string>{
                        "3 press: ring 0 is flying to tile 31 by itself (the tutorial); throw it there or wait until it lands",
                        "4 throw: ring 0 is flying to tile 31 by itself (the tutorial); throw it there or wait until it lands"}));
  const auto throws = Of("sfx");
  ASSERT_GE(throws.size(), 2u);
  // Ring 2 lands at once; ring 0 when the tutorial's flight ends, 3 s after Play.
  EXPECT_NEAR(throws[1]["time"].get<double>() - Of("screen")[1]["time"].get<double>(), 3.0, 0.1);
  // The rings lie the other way round than in kWin, 3 on tile 31 and 1 on tile 30; only their sum
  // counts, so the level is still won.
  const Json decision = Of("decision").at(0);
  EXPECT_TRUE(decision["won"].get<bool>()) << decision.dump();
  EXPECT_EQ(decision["green"], (Json{{"count", 4}, {"capacity", 4}}));
}

TEST_F(ScriptRunnerTest, ACommandThatCannotRunGivesAnErrorWithItsLineAndTheRunGoesOn) {
  Make(GreenLine());
  // The rows are joined into one script, so each runs in the state the earlier ones left, and the
  // order matters: "press 0" leaves a ring held, which the first release needs and the second no
  // longer finds. Row i is script line i + 1, so a new row shifts the expected line numbers by
  // itself.
  struct Case {
    const char* line;
    const char* message;  // a part of the error it gives, "" for none
  } cases[] = {
      {"frames 1", "has not started"},
      {"start", ""},
      {"start", "started already"},
      {"set LevelDataCount 3", "before start"},
      {"jump 3", "unknown command"},
      {"frames x", "not a frame count"},
      {"frames -2", "not a frame count"},
      {"wait soon", "not a number of seconds"},
      {"wait -1", "not a number of seconds"},
      {"click Jump", "unknown button"},
      {"click NextLevel", "screen 0 has no NextLevel button"},
      {"click Resume", "screen 0 has no Resume button"},
      {"press 3", "no ring \"3\" (the level has 3 rings)"},
      {"press 0", ""},  // the press runs; the ring does not follow before Play
      {"drag 31", "did not get over tile 31 (rings cannot be dragged now)"},
      {"release", ""},
      {"release", "no ring is held"},
      {"drag 12", "no ring is held"},
      {"drag 70", "not a tile index"},
      {"tap -1", "not a tile index"},
      {"throw 0", "usage: throw RING TILE"},
      {"set Key x", "not a 32-bit integer"},
      {"dump extra", "usage: dump"},
      {"dump", ""},
  };
  std::string script;
  for (const Case& c : cases) script += std::string(c.line) + "\n";
  Run(script);

  std::vector<std::pair<int, std::string>> errors, expected;
  for (const Json& j : Of("error")) errors.emplace_back(j["line"].get<int>(), j["message"].get<std::string>());
  // Only rows with a message are expected to fail. A row marked "" that gives an error makes the
  // two lists differ in length.
  for (size_t i = 0; i < std::size(cases); ++i)
    if (*cases[i].message) expected.emplace_back(static_cast<int>(i) + 1, cases[i].message);
  // Has to stop the test on a mismatch, because the loop below indexes both lists with the same i.
  ASSERT_EQ(errors.size(), expected.size());
  for (size_t i = 0; i < errors.size(); ++i) {
    SCOPED_TRACE(errors[i].second);
    EXPECT_EQ(errors[i].first, expected[i].first);
    EXPECT_NE(errors[i].second.find(expected[i].second), std::string::npos) << "expected " << expected[i].second;
  }
  EXPECT_EQ(Of("state").size(), 1u);  // the last line still ran
  // One failed command is enough for status 2, even though the commands after it ran and
  // succeeded.
  EXPECT_EQ(runner->ExitStatus(), 2);
  EXPECT_EQ(runner->errorCount(), static_cast<int>(expected.size()));
}

TEST_F(ScriptRunnerTest, WaitRunsSixtyFramesASecondOfRealTimeAlsoWhilePaused) {
  Make(GreenLine());
  Run("set LevelDataCount 1\nstart\nclick Play\nclick Settings\nwait 1.5\ndump\nclick Resume\nwait 0.5\ndump\n");
  const auto states = Of("state");
  ASSERT_EQ(states.size(), 2u);
  // The 1 is the frame run by start; the clicks add none. 1.5 s at 60 frames a second gives 90
  // more, and the 0.5 s after Resume another 30, so the second dump is at frame 121.
  EXPECT_EQ(states[0]["frame"], 1 + 90);
  EXPECT_EQ(states[0]["time_scale"], 0.0);
  EXPECT_NEAR(states[0]["time"].get<double>(), 0.0, 1e-9);  // game time held on the settings screen
  EXPECT_EQ(states[1]["frame"], 1 + 90 + 30);
  EXPECT_NEAR(states[1]["time"].get<double>(), 0.5, 1e-3);
}

TEST_F(ScriptRunnerTest, DumpDescribesTheGameAndTheSettingsBeforeStartAreWhatItReads) {
  Make(GreenLine());
  // The two level settings are set apart on purpose: LevelDataCount picks the level file, 1, and
  // ShowingLevelDataCount the number shown, 9. The script stops with one ring laid, one in hand
  // and one untouched, so the dump has a ring in each of three states.
  Run("set LevelDataCount 1\nset ShowingLevelDataCount 9\nset CoinCount 50\nstart\nclick Play\nthrow 0 30\n"
      "press 1\ndrag 23\ndump\n");
  const Json state = Of("state").at(0);
  EXPECT_EQ(state["screen"], 1);
  EXPECT_EQ(state["level_data"], 1);
  EXPECT_EQ(state["shown_level"], 9);
  EXPECT_EQ(state["coins"], 50);
  EXPECT_EQ(state["startedGame"], false);
  EXPECT_EQ(state["rings"]["count"], 3);
  EXPECT_EQ(state["rings"]["list"][0], (Json{{"index", 0}, {"count", 3}, {"state", "placed"}, {"tile", 30}}));
  EXPECT_EQ(state["rings"]["list"][1]["count"], 1);
  EXPECT_EQ(state["rings"]["list"][1]["state"], "held");
  EXPECT_EQ(state["rings"]["list"][2]["state"], "waiting");
  Json tile30;
  // Tiles are looked up by their "index" field, since only the five tiles of the design are listed
  // and a place in the list is not a tile index. If 30 were absent, tile30 would stay null and the
  // comparison would fail.
  for (const Json& t : state["tiles"])
    if (t["index"] == 30) tile30 = t;
  EXPECT_EQ(tile30, (Json{{"index", 30}, {"kind", "Sand"}, {"shell", 3}, {"label", "3"}}));
  EXPECT_EQ(state["tiles"].size(), 5u);
  // The boat still has all 4 places free although a ring of 3 lies on its path: laying a ring does
  // not board anyone. Json::array is spelled out because braces around a single Json can be taken
  // for a copy of it instead of a list.
  EXPECT_EQ(state["boats"], (Json::array({Json{{"colour", "green"}, {"tile", 32}, {"free", 4}, {"capacity", 4}}})));
  EXPECT_EQ(state["store"]["ShowingLevelDataCount"], 9);
  // The script never set this key; the dump also shows settings that the game holds by itself.
  EXPECT_EQ(state["store"]["IsMusicEnabled"], 1);
}

TEST_F(ScriptRunnerTest, DigestLinesAgreeBetweenRunsAndFollowTheBoard) {
  // Builds a new game for each script and returns its digest values in order. Each script used
  // here takes three: before the throw, right after it and one second later.
  auto digests = [this](const std::string& script) {
    lines.clear();
    Make(GreenLine());
    Run(script);
    std::vector<std::string> out;
    for (const Json& j : Of("digest")) out.push_back(j["value"]);
    return out;
  };
  const std::string head = "set LevelDataCount 1\nset ShowingLevelDataCount 1\nstart\nclick Play\ndigest\n";
  const auto first = digests(head + "throw 0 30\ndigest\nwait 1\ndigest\n");
  ASSERT_EQ(first.size(), 3u);
  for (const std::string& d : first) EXPECT_EQ(d.size(), 16u) << d;
  EXPECT_EQ(digests(head + "throw 0 30\ndigest\nwait 1\ndigest\n"), first) << "the same script, the same states";
  const auto other = digests(head + "throw 0 23\ndigest\nwait 1\ndigest\n");
  ASSERT_EQ(other.size(), 3u);
  EXPECT_EQ(other[0], first[0]) << "nothing differs before the throw";
  EXPECT_NE(other[1], first[1]) << "the ring lies on another tile";
  EXPECT_NE(first[1], first[2]) << "a second of play moves something";
  lines.clear();
  Make(GreenLine());
  Run("digest\n");
  ASSERT_EQ(Of("error").size(), 1u) << "digest needs a started game";
}

TEST_F(ScriptRunnerTest, TheSoundSettingsDecideWhichSoundsAreReported) {
  Make(GreenLine());
  // Sound and music are both off for the first throw and both on for the second. The third ring
  // stays unlaid, so no decision comes and no sound other than those of the throws can enter the
  // count.
  Run("set LevelDataCount 1\nstart\nclick Play\nclick Settings\nclick Sound\nclick Music\nclick Resume\n"
      "throw 0 30\nclick Settings\nclick Music\nclick Sound\nclick Resume\nthrow 1 31\n");
  EXPECT_EQ(runner->ExitStatus(), 0);
  const auto sfx = Of("sfx");
  ASSERT_EQ(sfx.size(), 1u);  // the first throw was silent
  EXPECT_EQ(sfx[0]["name"], "ThrowSimit");
  std::vector<std::string> music;
  for (const Json& j : lines)
    if (j["event"] == "music" || j["event"] == "music_stop") music.push_back(j["event"]);
  // The music starts with the game, stops at the first click on Music and starts again at the
  // second.
  EXPECT_EQ(music, (std::vector<std::string>{"music", "music_stop", "music"}));
}

TEST_F(ScriptRunnerTest, AdsReportTheirRequestsAndLoads) {
  Make(GreenLine());
  // The 3 s are there for the loads to arrive: the requests come first, in one go, and the loads
  // follow later in the same order.
  Run("set LevelDataCount 1\nstart\nwait 3\n");
  std::vector<std::string> seen;
  for (const Json& j : Of("ad")) seen.push_back(j["format"].get<std::string>() + " " + j["what"].get<std::string>());
  EXPECT_EQ(seen, (std::vector<std::string>{"banner request", "interstitial request", "rewarded request",
                                            "banner loaded", "interstitial loaded", "rewarded loaded"}));
}

TEST_F(ScriptRunnerTest, AGoneRunnerLeavesTheGameRunningWithoutIt) {
  Make(GreenLine());
  Run("set LevelDataCount 1\nstart\n");
  runner.reset();
  const size_t before = lines.size();
  // The runner must take its handlers off the game's signals when it is destroyed. One left behind
  // would be called during the play below, after its runner is gone.
  EXPECT_EQ(host->log.Line.Count(), 0u);
  EXPECT_EQ(host->settings->Written.Count(), 0u);
  EXPECT_EQ(host->scene->gameManager->DecisionTaken.Count(), 0u);
  // The game is now driven directly, with the same winning throws as kWin. That it reaches screen
  // 3 shows that the host does not need the runner, and the unchanged size of `lines` that nothing
  // reports any more.
  GameDriver driver(*host);
  ASSERT_TRUE(driver.Click("Play"));
  EXPECT_TRUE(driver.Throw(0, 30));
  EXPECT_TRUE(driver.Throw(1, 31));
  EXPECT_TRUE(driver.Throw(2, 23));
  driver.Seconds(6);
  EXPECT_EQ(driver.CurrentScreen(), 3);
  EXPECT_EQ(lines.size(), before);
}

// ---- the program ---------------------------------------------------------------------------------

namespace {

struct ToolRun {
  std::vector<nlohmann::json> lines;
  // Stays -1 if the program could not be started or was ended by a signal.
  int status = -1;
  // Turns false at the first line that does not parse. Such a line is not put in `lines`, so a
  // test that counts lines should check this too.
  bool allJson = true;
};

ToolRun RunTool(const std::string& arguments) {
  ToolRun r;
  // The arguments go to the shell unquoted, which lets a test redirect standard input with "<"; a
  // path with a space in it would be split. Standard error is dropped, so the tests judge standard
  // output alone.
  const std::string command = std::string(HH_SCRIPT_TOOL) + " " + arguments + " 2>/dev/null";
  FILE* p = popen(command.c_str(), "r");
  if (!p) return r;
  std::string text;
  char buffer[4096];
  // Reads to the end of the output before splitting it, since a chunk of 4096 bytes may end in the
  // middle of a line. It also has to come before pclose, which closes the pipe.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) text.append(buffer, n);
  const int status = pclose(p);
  // pclose gives a wait status, not an exit code, and WEXITSTATUS has a meaning only after a
  // normal exit.
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The false turns exceptions off: a bad line comes back as a discarded value instead of ending
    // the test.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (j.is_discarded()) r.allJson = false;
    else r.lines.push_back(j);
  }
  return r;
}

}  // namespace

TEST(ScriptTool, PrintsOneJsonObjectALineAndExitsWithTwoAfterAnError) {
  TempDir dir;
  WriteFile(dir / "win.txt", "set LevelDataCount 1\nstart\nclick Play\nthrow 0 31\nwait 7\n");
  ToolRun ok = RunTool((dir / "win.txt").string());
  EXPECT_EQ(ok.status, 0);
  EXPECT_TRUE(ok.allJson);
  ASSERT_FALSE(ok.lines.empty());
  bool won = false;
  for (const auto& j : ok.lines) won = won || (j["event"] == "screen" && j["index"] == 3);
  EXPECT_TRUE(won) << "level 1: the ring of 3 on tile 31 wins";

  WriteFile(dir / "bad.txt", "start\nclick NextLevel\ndump\n");
  ToolRun bad = RunTool((dir / "bad.txt").string());
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.allJson);
  // Guards the size() - 2 below, which is unsigned and would wrap round with fewer than two lines.
  ASSERT_GE(bad.lines.size(), 2u);
  EXPECT_EQ(bad.lines[bad.lines.size() - 2]["event"], "error");
  EXPECT_EQ(bad.lines[bad.lines.size() - 2]["line"], 2);
  // The dump after the failed click still ran, so an error ends neither the script nor the output.
  EXPECT_EQ(bad.lines.back()["event"], "state");

  ToolRun missing = RunTool((dir / "none.txt").string());
  EXPECT_EQ(missing.status, 2);
  ASSERT_EQ(missing.lines.size(), 1u);
  EXPECT_EQ(missing.lines[0]["event"], "error");
}

TEST(ScriptTool, ADamagedSettingsFileInTheDataFolderIsOneLogLineAndTheGameStarts) {
  TempDir dir;
  fs::create_directories(dir / "data");
  // 3000 bytes of x have no SQLite header, so the file exists but cannot be read as a database.
  // The folder has to be made first, or nothing would be written.
  WriteFile(dir / "data" / SqliteSettingsStore::kFileName, std::string(3000, 'x'));
  WriteFile(dir / "start.txt", "start\n");
  ToolRun r = RunTool((dir / "start.txt").string() + " --data-dir " + (dir / "data").string());
  EXPECT_EQ(r.status, 0);
  ASSERT_FALSE(r.lines.empty());
  // The log line comes before any screen event, because the settings are opened before the game
  // shows its first screen.
  EXPECT_EQ(r.lines[0]["event"], "log");
  EXPECT_NE(r.lines[0]["message"].get<std::string>().find("damaged"), std::string::npos);
  int logs = 0;
  bool startScreen = false;
  for (const auto& j : r.lines) {
    logs += j["event"] == "log" ? 1 : 0;
    startScreen = startScreen || (j["event"] == "screen" && j["index"] == 0);
  }
  EXPECT_EQ(logs, 1);
  EXPECT_TRUE(startScreen);
}

// A script is read whole before it runs, so what is read is capped: a wrong path gives one error
// line instead of taking all memory.
TEST(ScriptTool, AScriptTooLargeOrNotAFileIsOneErrorLine) {
  TempDir dir;
  // "start\n" is 6 bytes and the last line break 1, so kMaxScriptBytes - 7 signs in between fill
  // the cap exactly. They form one long comment line, which leaves start as the only command.
  const std::string fits = "start\n" + std::string(kMaxScriptBytes - 7, '#') + "\n";
  ASSERT_EQ(fits.size(), kMaxScriptBytes);
  WriteFile(dir / "fits.txt", fits);
  WriteFile(dir / "large.txt", fits + "#");
  fs::create_directories(dir / "folder.txt");
  // /dev/zero never ends, so those two rows finish only if the reader stops at the cap. In the
  // second of them "-" stands for standard input, and the shell does the redirecting.
  struct Case {
    const char* what;
    std::string arguments;
    const char* says;  // nullptr: the script runs
  } cases[] = {
      {"the largest script", (dir / "fits.txt").string(), nullptr},
      {"a byte more", (dir / "large.txt").string(), "larger than 4194304 bytes"},
      {"a device without end", "/dev/zero", "larger than 4194304 bytes"},
      {"standard input without end", "- < /dev/zero", "larger than 4194304 bytes"},
      {"a folder", (dir / "folder.txt").string(), "it is a folder"},
      {"no such file", (dir / "none.txt").string(), "cannot read the script"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ToolRun r = RunTool(c.arguments);
    EXPECT_TRUE(r.allJson);
    ASSERT_FALSE(r.lines.empty());
    if (!c.says) {
      EXPECT_EQ(r.status, 0);
      // Checks the first line as well as the status, as an error about reading the script would be
      // the first thing printed.
      EXPECT_NE(r.lines.front()["event"], "error");
      continue;
    }
    EXPECT_EQ(r.status, 2);
    ASSERT_EQ(r.lines.size(), 1u);
    EXPECT_EQ(r.lines[0]["event"], "error");
    EXPECT_NE(r.lines[0]["message"].get<std::string>().find(c.says), std::string::npos) << r.lines[0]["message"];
  }
}

TEST(ScriptFile, ReadsUpToTheCapAndNoFurther) {
  std::string text, error;
  std::istringstream exact(std::string(kMaxScriptBytes, 'a'));
  EXPECT_TRUE(ReadScriptStream(exact, "exact", text, error)) << error;
  EXPECT_EQ(text.size(), kMaxScriptBytes);
  std::istringstream over(std::string(kMaxScriptBytes + 1, 'a'));
  EXPECT_FALSE(ReadScriptStream(over, "over", text, error));
  EXPECT_NE(error.find("the script over is larger than"), std::string::npos) << error;
  // `text` still held the full script of the first call, so this shows that a failed read empties
  // it and hands over no cut-off script.
  EXPECT_TRUE(text.empty());
  std::istringstream empty("");
  // An empty script is valid: only a read that goes over the cap or fails is an error, not one
  // that finds nothing.
  EXPECT_TRUE(ReadScriptStream(empty, "empty", text, error));
  EXPECT_TRUE(text.empty());
}
