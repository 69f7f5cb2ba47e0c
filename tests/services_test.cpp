/*
 * Exercises the local analytics and publisher services and the text resource lookup. PlayOneLevel
 * sends one fixed script of calls to a pair of services, either recorders that keep events in
 * memory or writers that append to one shared JSON-lines file, and the expected lists and line
 * indexes follow its order. The file tests then reopen, cut short or block analytics.jsonl, and
 * check the numbering and the count of log lines. ResourcesFixture lays out a folder with servable
 * files and decoys beside a map of embedded texts, and its tests compare what the lookup methods
 * say of the same name.
 */
#include "platform/outside/Services.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/EmbeddedResources.h"
#include "platform/outside/JsonLinesFile.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/outside/LocalPublisherSdk.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "test_support/TempDir.h"

using namespace hh;
namespace fs = std::filesystem;
using nlohmann::json;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Splits at newlines. A closing newline adds no empty entry, while an unfinished last line still
// counts, and an empty text gives no lines at all.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every line must parse on its own; a reader of the file relies on that.
std::vector<json> ParseLines(const fs::path& file) {
  std::vector<json> out;
  for (const auto& line : Lines(ReadFile(file))) {
    // With exceptions off, bad text gives a discarded value, which is not an object, so the check
    // below reports the line instead of throwing. The value is stored even then, which keeps
    // positions in the result in step with the lines of the file.
    const json j = json::parse(line, nullptr, false);
    EXPECT_TRUE(j.is_object()) << "not a JSON object: " << line;
    out.push_back(j);
  }
  return out;
}

// Makes six analytics calls and three SDK calls, interleaved. Tests pick lines by position, so a
// call added, removed or moved here shifts the indexes and the total of nine per run that they
// expect.
void PlayOneLevel(Analytics& analytics, PublisherSdk& sdk) {
  analytics.Initialize();
  analytics.ProgressionEvent(ProgressionStatus::Start, "Level00001");
  sdk.LevelStarted(1);
  analytics.ProgressionEvent(ProgressionStatus::Complete, "Level00001");
  analytics.DesignEvent("Level:00001:Coin", 25.0f);
  sdk.LevelCompleted(1);
  analytics.DesignEvent("Interstitial:NotLoaded");
  analytics.ProgressionEvent(ProgressionStatus::Fail, "Level00002");
  sdk.LevelFailed(2);
}

// --- recorders -------------------------------------------------------------------------------------

TEST(RecordingServices, KeepEveryCallInOrderAndRaiseTheHook) {
  RecordingAnalytics analytics;
  RecordingPublisherSdk sdk;
  std::vector<std::string> printed;
  // Both hooks append to the same list, since the two separate event lists cannot show how
  // analytics and SDK calls interleave.
  analytics.Recorded.Add([&](const AnalyticsEvent& e) { printed.push_back(ToJsonLine(ToJson(e))); });
  sdk.Recorded.Add([&](const PublisherEvent& e) { printed.push_back(ToJsonLine(ToJson(e))); });
  PlayOneLevel(analytics, sdk);

  using K = AnalyticsEvent::Kind;
  // A design event has no status of its own: Start merely fills the field that comes before the
  // name, and the JSON for such an event leaves the status out.
  EXPECT_THAT(
      analytics.events,
      ElementsAre(AnalyticsEvent{K::Initialize}, AnalyticsEvent{K::Progression, ProgressionStatus::Start, "Level00001"},
                  AnalyticsEvent{K::Progression, ProgressionStatus::Complete, "Level00001"},
                  AnalyticsEvent{K::Design, ProgressionStatus::Start, "Level:00001:Coin", 25.0f},
                  AnalyticsEvent{K::Design, ProgressionStatus::Start, "Interstitial:NotLoaded"},
                  AnalyticsEvent{K::Progression, ProgressionStatus::Fail, "Level00002"}));
  using P = PublisherEvent::Kind;
  EXPECT_THAT(sdk.events, ElementsAre(PublisherEvent{P::LevelStarted, 1}, PublisherEvent{P::LevelCompleted, 1},
                                      PublisherEvent{P::LevelFailed, 2}));
  // Exact text is compared, so the order of the keys matters too: nlohmann's default object type
  // sorts them, which puts "level" after "kind" and "value" after "name".
  EXPECT_THAT(
      printed,
      ElementsAre(
          R"({"kind":"initialize"})", R"({"kind":"progression","name":"Level00001","status":"start"})",
          R"({"kind":"level_started","level":1})", R"({"kind":"progression","name":"Level00001","status":"complete"})",
          R"({"kind":"design","name":"Level:00001:Coin","value":25.0})", R"({"kind":"level_completed","level":1})",
          R"({"kind":"design","name":"Interstitial:NotLoaded","value":null})",
          R"({"kind":"progression","name":"Level00002","status":"fail"})", R"({"kind":"level_failed","level":2})"));
}

TEST(RecordingServices, AHookMayClearTheRecordWhileItIsRaised) {
  RecordingAnalytics analytics;
  std::vector<std::string> names;
  analytics.Recorded.Add([&](const AnalyticsEvent& e) {
    // The event passed to the hook must outlive this clear, because its name is read afterwards. A
    // reference into the vector itself would dangle here.
    analytics.events.clear();
    names.push_back(e.name);
  });
  analytics.DesignEvent("a");
  analytics.DesignEvent("b");
  EXPECT_THAT(names, ElementsAre("a", "b"));
}

TEST(AnalyticsEvents, NamesThatAreNotUtf8StillGiveAValidLine) {
  // The bytes ff and fe cannot occur in UTF-8, and nlohmann's dump throws on such text unless told
  // otherwise, so ToJsonLine has to cope with them. The quotes and the newline need escaping as
  // well, or one event would spread over two lines.
  const std::string line = ToJsonLine(
      ToJson(AnalyticsEvent{AnalyticsEvent::Kind::Design, ProgressionStatus::Start, "bad\xff\xfe name \"q\"\n"}));
  const json j = json::parse(line, nullptr, false);
  ASSERT_TRUE(j.is_object()) << line;
  EXPECT_THAT(j["name"].get<std::string>(), HasSubstr("name \"q\"\n"));
  EXPECT_EQ(line.find('\n'), std::string::npos);
}

// --- the local analytics file -----------------------------------------------------------------------

TEST(LocalAnalyticsFile, WritesOneObjectPerLineNumberedOnAcrossRuns) {
  TempDir dir;
  Log log;
  // The second pass finds the file left by the first and must append to it. Within a pass both
  // writers share one file object, hence one sequence of numbers.
  for (int run = 0; run < 2; ++run) {
    auto file = OpenAnalyticsFile(dir / "data", log);
    LocalAnalytics analytics(file);
    LocalPublisherSdk sdk(file);
    PlayOneLevel(analytics, sdk);
  }
  EXPECT_THAT(log.lines, IsEmpty());
  const auto lines = ParseLines(dir / "data" / "analytics.jsonl");
  ASSERT_EQ(lines.size(), 18u);
  // Numbers start at 1 and do not restart: index 0 has seq 1, and index 9, the first line of the
  // second run, has seq 10.
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i]["seq"], static_cast<int>(i) + 1) << lines[i];
  // Offsets of the two runs. Offset 4 is the coin event with a value, so it is checked at indexes
  // 4 and 13; offset 6 is the design event without one, which must come out as null and not 0.
  for (size_t run : {0u, 9u}) {
    EXPECT_EQ(lines[run + 0]["kind"], "initialize");
    EXPECT_EQ(lines[run + 1]["kind"], "progression");
    EXPECT_EQ(lines[run + 1]["status"], "start");
    EXPECT_EQ(lines[run + 1]["name"], "Level00001");
    EXPECT_EQ(lines[run + 2]["kind"], "level_started");
    EXPECT_EQ(lines[run + 2]["level"], 1);
    EXPECT_EQ(lines[run + 4]["kind"], "design");
    EXPECT_EQ(lines[run + 4]["value"], 25.0);
    EXPECT_TRUE(lines[run + 6]["value"].is_null());
    EXPECT_EQ(lines[run + 8]["kind"], "level_failed");
    EXPECT_EQ(lines[run + 8]["level"], 2);
  }
}

// A run that died halfway through a line must not glue the next run's first line onto it.
TEST(LocalAnalyticsFile, ACutOffLastLineIsClosedAndTheNumberingGoesOn) {
  TempDir dir;
  WriteFile(dir / "analytics.jsonl", "{\"kind\":\"initialize\",\"seq\":41}\n{\"kind\":\"design\",\"na");
  Log log;
  auto file = OpenAnalyticsFile(dir.path(), log);
  LocalAnalytics(file).DesignEvent("Interstitial:Showed");
  // Lines is used and not ParseLines, because the cut-off line stays in the file and is not valid
  // JSON.
  const auto lines = Lines(ReadFile(dir / "analytics.jsonl"));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[1], "{\"kind\":\"design\",\"na");
  const json last = json::parse(lines[2]);
  // The cut-off line shows no number, so counting resumes from the last line that has one: 41
  // gives 42.
  EXPECT_EQ(last["seq"], 42);
  EXPECT_EQ(last["name"], "Interstitial:Showed");
}

TEST(LocalAnalyticsFile, NumberingGoesOnFromTheEndOfALongFile) {
  TempDir dir;
  std::string text;
  // Each line is 58 characters plus the digits of its number, about 309,000 in all, so the newest
  // number lies far from the start of the file.
  for (int i = 1; i <= 5000; ++i)
    text += "{\"kind\":\"design\",\"name\":\"padding padding padding\",\"seq\":" + std::to_string(i) + "}\n";
  ASSERT_GT(text.size(), 200000u);
  WriteFile(dir / "analytics.jsonl", text);
  Log log;
  auto file = OpenAnalyticsFile(dir.path(), log);
  LocalPublisherSdk(file).LevelStarted(3);
  EXPECT_EQ(file->LastSeq(), 5001);
}

TEST(LocalAnalyticsFile, AFileThatCannotBeOpenedCostsOneLogLine) {
  TempDir dir;
  fs::create_directories(dir / "analytics.jsonl");  // a folder where the file should be
  Log log;
  auto file = OpenAnalyticsFile(dir.path(), log);
  LocalAnalytics analytics(file);
  LocalPublisherSdk sdk(file);
  PlayOneLevel(analytics, sdk);
  EXPECT_FALSE(file->IsOpen());
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], HasSubstr((dir / "analytics.jsonl").string()));
}

TEST(LocalAnalyticsFile, AFullDiskCostsOneLogLine) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  TempDir dir;
  // Linux's /dev/full can be opened, but every write to it fails for lack of space. Through the
  // link the analytics file opens normally, and the trouble shows up only in writing.
  fs::create_symlink("/dev/full", dir / "analytics.jsonl");
  Log log;
  auto file = OpenAnalyticsFile(dir.path(), log);
  ASSERT_TRUE(file->IsOpen());
  LocalAnalytics analytics(file);
  LocalPublisherSdk sdk(file);
  PlayOneLevel(analytics, sdk);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], HasSubstr("cannot write"));
}

TEST(LocalAnalyticsFile, AnUncreatableFolderCostsOneLogLine) {
  TempDir dir;
  WriteFile(dir / "plainfile", "x");
  Log log;
  // A folder cannot be made below a plain file, so the failure comes before there is a file to
  // open.
  auto file = OpenAnalyticsFile(dir / "plainfile" / "data", log);
  LocalAnalytics(file).Initialize();
  EXPECT_FALSE(file->IsOpen());
  EXPECT_EQ(log.lines.size(), 1u);
}

// --- resources --------------------------------------------------------------------------------------

class ResourcesFixture : public testing::Test {
 protected:
  // Puts three kinds of file in place: two that may be served, two above the levels folder, and
  // three inside it that the naming rule must not reach.
  void SetUp() override {
    fs::create_directories(levels_);
    WriteFile(levels_ / "LevelData_7.json", R"({"DurationOfWaterSinking": 70})");
    WriteFile(levels_ / "LevelData_1.json", "");  // an empty file is still the designer's file
    // Files that no name may reach.
    WriteFile(root_ / "LevelData_9.json", "outside");
    WriteFile(root_ / "secret.json", "outside");
    fs::create_directories(levels_ / "sub");
    WriteFile(levels_ / "sub" / "LevelData_2.json", "nested");
    WriteFile(levels_ / "LevelData_3.txt", "wrong extension");
    WriteFile(levels_ / "LevelData_3.json.json", "double extension");
  }
  // Must stay above levels_, whose initializer uses it: members are initialized in the order of
  // their declaration.
  TempDir root_;
  fs::path levels_ = root_ / "levels";
  std::map<std::string, std::string> embedded_ = {{"LevelDatas/LevelData_7", "embedded 7"},
                                                  {"LevelDatas/LevelData_8", "embedded 8"}};
};

TEST_F(ResourcesFixture, TheOverrideFolderComesFirstThenTheEmbeddedTexts) {
  EmbeddedResources res(levels_, embedded_);
  // LevelData_1 yields an empty string, not nullopt: an empty file counts as found. LevelData_9
  // exists one level above the folder, so it must be reported like LevelData_25, which exists
  // nowhere.
  struct Case {
    const char* name;
    std::optional<std::string> text;
    std::string described;
  } cases[] = {
      {"LevelDatas/LevelData_7", R"({"DurationOfWaterSinking": 70})", (levels_ / "LevelData_7.json").string()},
      {"LevelDatas/LevelData_1", "", (levels_ / "LevelData_1.json").string()},
      {"LevelDatas/LevelData_8", "embedded 8", "embedded LevelDatas/LevelData_8"},
      {"LevelDatas/LevelData_25", std::nullopt, "neither"},
      {"LevelDatas/LevelData_9", std::nullopt, "neither"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(res.LoadText(c.name), c.text);
    EXPECT_THAT(res.Describe(c.name), HasSubstr(c.described));
  }
}

TEST_F(ResourcesFixture, WithoutAFolderOnlyEmbeddedTextsAreServed) {
  EmbeddedResources res(std::nullopt, embedded_);
  EXPECT_EQ(res.LoadText("LevelDatas/LevelData_7"), "embedded 7");
  EXPECT_EQ(res.Describe("LevelDatas/LevelData_7"), "embedded LevelDatas/LevelData_7");
  EXPECT_EQ(res.LoadText("LevelDatas/LevelData_1"), std::nullopt);
  EXPECT_THAT(res.Describe("LevelDatas/LevelData_1"), HasSubstr("not embedded"));
}

TEST_F(ResourcesFixture, NamesThatCouldLeaveTheFolderAreRefused) {
  // Embedded texts under the same odd names prove that refusal does not depend on the folder.
  std::map<std::string, std::string> embedded = embedded_;
  // These names break the accepted form by stepping up, nesting, an extension, a wrong prefix or
  // case, or a stray character. The name with the NUL gives its length, 22 plus 2, because a plain
  // C string would end at the NUL and become the valid LevelDatas/LevelData_7.
  const std::vector<std::string> names = {"LevelDatas/../LevelData_9",
                                          "LevelDatas/../secret",
                                          "LevelDatas/sub/LevelData_2",
                                          "LevelDatas//LevelData_7",
                                          "LevelDatas/LevelData_3.txt",
                                          "LevelDatas/LevelData_3.json",
                                          (root_ / "secret").string(),
                                          "/etc/passwd",
                                          "LevelDatas/",
                                          "LevelDatas",
                                          "LevelData_7",
                                          "levelDatas/LevelData_7",
                                          "../LevelDatas/LevelData_7",
                                          "LevelDatas/LevelData_7/",
                                          "LevelDatas/LevelData_7 ",
                                          std::string("LevelDatas/LevelData_7\0x", 24),
                                          "LevelDatas/..",
                                          "LevelDatas/~",
                                          "LevelDatas\\LevelData_7",
                                          "LevelDatas/LevelData-7"};
  for (const auto& n : names) embedded[n] = "embedded odd name";
  EmbeddedResources res(levels_, embedded);
  for (const auto& n : names) {
    SCOPED_TRACE(n);
    EXPECT_FALSE(EmbeddedResources::IsValidName(n));
    EXPECT_EQ(res.LoadText(n), std::nullopt);
    // The answer differs from the "neither" given for a well-formed name without a text, so a bad
    // name can be told from a missing one.
    EXPECT_THAT(res.Describe(n), HasSubstr("refused"));
  }
}

TEST_F(ResourcesFixture, AnOverrideThatIsNotAFileDoesNotFallBackToTheEmbeddedText) {
  // A folder takes the name of the override file. Serving "embedded 8" here would hide that the
  // override is broken.
  fs::create_directories(levels_ / "LevelData_8.json");
  EmbeddedResources res(levels_, embedded_);
  EXPECT_EQ(res.LoadText("LevelDatas/LevelData_8"), std::nullopt);
  EXPECT_THAT(res.Describe("LevelDatas/LevelData_8"), HasSubstr("not a readable file"));
}

TEST_F(ResourcesFixture, AFileThatCannotBeServedIsThereButNotMissingAndIsNeverReadWhole) {
  // The largest file that may be served, and one byte more.
  WriteFile(levels_ / "LevelData_4.json", std::string(EmbeddedResources::kMaxTextBytes, ' '));
  WriteFile(levels_ / "LevelData_5.json", std::string(EmbeddedResources::kMaxTextBytes + 1, ' '));
  fs::create_directories(levels_ / "LevelData_6.json");
  fs::create_symlink("LevelData_11.json", levels_ / "LevelData_11.json");  // a link to itself
  fs::create_symlink("nowhere.json", levels_ / "LevelData_12.json");       // a link to nothing
  EmbeddedResources res(levels_, embedded_);
  // The columns served and exists part ways for 5, 6 and 11: something is there, but no text comes
  // out. The link to nothing counts as absent, so its lookup ends in "neither".
  struct Case {
    const char* name;
    bool served, exists;
    std::string described;
  } cases[] = {
      {"LevelDatas/LevelData_4", true, true, (levels_ / "LevelData_4.json").string()},
      {"LevelDatas/LevelData_5", false, true, "1048577 bytes, more than the 1048576"},
      {"LevelDatas/LevelData_6", false, true, "not a readable file: a folder"},
      {"LevelDatas/LevelData_11", false, true, "not a readable file"},
      {"LevelDatas/LevelData_12", false, false, "neither"},
      {"LevelDatas/LevelData_7", true, true, (levels_ / "LevelData_7.json").string()},
      {"LevelDatas/LevelData_8", true, true, "embedded LevelDatas/LevelData_8"},
      {"LevelDatas/LevelData_25", false, false, "neither"},
      {"LevelDatas/../secret", false, false, "refused"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(res.LoadText(c.name).has_value(), c.served);
    EXPECT_EQ(res.Exists(c.name), c.exists);
    EXPECT_THAT(res.Describe(c.name), HasSubstr(c.described));
  }
  EXPECT_EQ(res.LoadText("LevelDatas/LevelData_4")->size(), EmbeddedResources::kMaxTextBytes);
}

TEST_F(ResourcesFixture, AMissingOverrideFolderLeavesTheEmbeddedTexts) {
  EmbeddedResources res(root_ / "no-such-folder", embedded_);
  EXPECT_EQ(res.LoadText("LevelDatas/LevelData_7"), "embedded 7");
}

TEST(EmbeddedLevelTexts, EveryBuiltInTextIsServedUnderItsName) {
  // Built without arguments, it draws on the same texts that EmbeddedLevelTexts lists. The exact
  // Describe text below shows that nothing overrides them.
  EmbeddedResources res;
  for (const auto& [name, text] : EmbeddedLevelTexts()) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(EmbeddedResources::IsValidName(name));
    EXPECT_EQ(res.LoadText(name), text);
    EXPECT_EQ(res.Describe(name), "embedded " + name);
  }
}

}  // namespace
