// The browser's settings store over a stand-in for localStorage: what it reads (the one record, the
// one-key-per-setting keys of earlier versions, damaged values), that one event's settings land in
// one write, that it never writes storage it could not read or a record another tab wrote since,
// how it keeps playing and retrying when the storage will not take a write, and the listing the
// page hands the module.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"
#include "web/LocalStorageSettingsStore.h"

using namespace hh;
using hh::web::DecodeStorageListing;
using hh::web::KeyValueStorage;
using hh::web::LocalStorageSettingsStore;
using hh::web::PercentEncode;

namespace {

constexpr const char* kRecord = LocalStorageSettingsStore::kRecordKey;

// localStorage as one origin's tabs share it.
struct FakeStorage {
  std::map<std::string, std::string> items;
  std::string readRefusal;   // non-empty: reading throws this
  std::string writeRefusal;  // non-empty: every write throws this
  int writes = 0;
  std::vector<std::map<std::string, std::string>> afterEachWrite;  // what a kill just after it would leave

  KeyValueStorage Storage() {
    KeyValueStorage s;
    s.readAll = [this](const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                       std::string& reason) {
      if (!readRefusal.empty()) {
        reason = readRefusal;
        return false;
      }
      for (const auto& [k, v] : items)
        if (k.rfind(prefix, 0) == 0) out.emplace_back(k, v);
      return true;
    };
    s.read = [this](const std::string& key, std::optional<std::string>& value, std::string& reason) {
      if (!readRefusal.empty()) {
        reason = readRefusal;
        return false;
      }
      const auto it = items.find(key);
      value = it == items.end() ? std::nullopt : std::optional<std::string>(it->second);
      return true;
    };
    s.write = [this](const std::string& key, const std::string& value, std::string& reason) {
      ++writes;
      if (!writeRefusal.empty()) {
        reason = writeRefusal;
        return false;
      }
      items[key] = value;
      afterEachWrite.push_back(items);
      return true;
    };
    return s;
  }
};

// Counts lines, not occurrences: a line holding the part twice still adds one.
int LinesWith(const Log& log, const std::string& part) {
  int n = 0;
  for (const std::string& line : log.lines) n += line.find(part) != std::string::npos;
  return n;
}

std::string Record(const std::map<std::string, int>& values) { return LocalStorageSettingsStore::RecordText(values); }

TEST(LocalStorageSettingsStore, ReadsTheOldKeysAsIntegersAndDamagedValuesAsAbsent) {
  struct Case {
    const char* stored;
    bool present;
    int value;
  };
  const Case cases[] = {{"12", true, 12},           {"-3", true, -3},          {"2147483647", true, 2147483647},
                        {"2147483648", false, 0},   {"", false, 0},            {"12abc", false, 0},
                        {" 12", false, 0},          {"1.5", false, 0},         {"true", false, 0},
                        {"{\"x\":1}", false, 0}};
  for (const Case& c : cases) {
    FakeStorage fake;
    fake.items["hexharbor.Coin"] = c.stored;
    fake.items["other.Coin"] = "99";  // another page's key is not ours
    fake.items["hexharbor.Level"] = "4";
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    EXPECT_EQ(store.HasKey("Coin"), c.present) << c.stored;
    EXPECT_EQ(store.GetInt("Coin", -77), c.present ? c.value : -77) << c.stored;
    EXPECT_EQ(store.GetInt("Level"), 4) << c.stored;
    EXPECT_EQ(store.All().size(), c.present ? 2u : 1u) << c.stored;
    EXPECT_EQ(LinesWith(log, "\"Coin\""), c.present ? 0 : 1) << c.stored;
    EXPECT_EQ(log.lines.size(), c.present ? 0u : 1u) << c.stored;
    EXPECT_FALSE(store.StoredValuesUnread());
  }
}

TEST(LocalStorageSettingsStore, TheRecordHoldsEverySettingAndTheOldKeysFillWhatItLacks) {
  FakeStorage fake;
  // A player of an earlier version: one key a setting.
  fake.items["hexharbor.LevelDataCount"] = "7";
  fake.items["hexharbor.CoinCount"] = "300";
  fake.items["hexharbor.IsSoundEnabled"] = "0";
  {
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    EXPECT_EQ(store.GetInt("LevelDataCount"), 7);
    EXPECT_EQ(store.GetInt("CoinCount"), 300);
    store.SetInt("CoinCount", 320);
    EXPECT_EQ(fake.writes, 0);  // kept until the flush
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(fake.writes, 1);
    EXPECT_EQ(fake.items[kRecord], Record({{"CoinCount", 320}, {"IsSoundEnabled", 0}, {"LevelDataCount", 7}}));
    EXPECT_EQ(fake.items["hexharbor.CoinCount"], "300");  // left as it was
    EXPECT_TRUE(log.lines.empty());
  }
  // The record is what counts from then on; an old key it lacks is still read.
  fake.items["hexharbor.ShowingLevelDataCount"] = "7";
  Log log;
  LocalStorageSettingsStore store(fake.Storage(), log);
  EXPECT_EQ(store.GetInt("CoinCount"), 320);
  EXPECT_EQ(store.GetInt("ShowingLevelDataCount"), 7);
  EXPECT_EQ(store.All().size(), 4u);
  EXPECT_TRUE(store.Flush());  // nothing set: nothing written
  EXPECT_EQ(fake.writes, 1);
}

// What a kill (a closed tab, a crashed browser) can leave at any moment: after each write, a fresh
// start must read either the progress before the win or the progress after it, never a mix.
TEST(LocalStorageSettingsStore, AWinLandsInOneWriteSoNoReloadSeesHalfOfIt) {
  const std::map<std::string, int> before = {{"CoinCount", 40}, {"LevelDataCount", 3}, {"ShowingLevelDataCount", 3}};
  const std::map<std::string, int> after = {{"CoinCount", 55}, {"LevelDataCount", 4}, {"ShowingLevelDataCount", 4}};
  for (const bool oldKeys : {false, true}) {
    FakeStorage fake;
    if (oldKeys)
      for (const auto& [k, v] : before) fake.items[std::string("hexharbor.") + k] = std::to_string(v);
    else
      fake.items[kRecord] = Record(before);
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    // As the win screen stores it.
    store.SetInt("CoinCount", 55);
    store.SetInt("LevelDataCount", 4);
    store.SetInt("ShowingLevelDataCount", 4);
    EXPECT_TRUE(store.Flush());
    ASSERT_EQ(fake.afterEachWrite.size(), 1u);
    for (const auto& left : fake.afterEachWrite) {
      FakeStorage reloaded;
      reloaded.items = left;
      Log reloadLog;
      LocalStorageSettingsStore seen(reloaded.Storage(), reloadLog);
      std::map<std::string, int> got;
      for (const auto& [k, v] : seen.All()) got[k] = v;
      EXPECT_TRUE(got == before || got == after) << "a reload sees " << Record(got);
    }
    FakeStorage reloaded;
    reloaded.items = fake.items;
    Log reloadLog;
    LocalStorageSettingsStore seen(reloaded.Storage(), reloadLog);
    EXPECT_EQ(seen.GetInt("CoinCount"), 55);
    EXPECT_EQ(seen.GetInt("LevelDataCount"), 4);
    EXPECT_EQ(seen.GetInt("ShowingLevelDataCount"), 4);
  }
}

TEST(LocalStorageSettingsStore, StorageThatCannotBeReadIsNeverWritten) {
  FakeStorage fake;
  fake.items[kRecord] = Record({{"LevelDataCount", 9}, {"CoinCount", 500}});
  fake.readRefusal = "SecurityError: access denied";
  Log log;
  LocalStorageSettingsStore store(fake.Storage(), log);
  EXPECT_FALSE(store.HasKey("LevelDataCount"));
  EXPECT_TRUE(store.StoredValuesUnread());  // the game must not take it for a first run
  EXPECT_NE(store.SaveProblem().find("SecurityError: access denied"), std::string::npos) << store.SaveProblem();
  store.SetInt("LevelDataCount", 2);
  EXPECT_EQ(store.GetInt("LevelDataCount"), 2);  // the game plays on
  EXPECT_FALSE(store.Flush());
  // Not even once reading works again in this run: the values in memory did not start from it.
  fake.readRefusal.clear();
  EXPECT_FALSE(store.RetryWrites());
  EXPECT_EQ(fake.writes, 0);
  EXPECT_EQ(fake.items[kRecord], Record({{"LevelDataCount", 9}, {"CoinCount", 500}}));
  EXPECT_EQ(LinesWith(log, "SecurityError: access denied"), 1);
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(LocalStorageSettingsStore, RefusedWritesAreKeptSaidOnceAndLandWhenTheStorageTakesThemAgain) {
  FakeStorage fake;
  Log log;
  LocalStorageSettingsStore store(fake.Storage(), log);
  std::vector<std::pair<std::string, int>> landed;
  store.Written.Add([&](const std::string& k, int v) { landed.emplace_back(k, v); });

  fake.writeRefusal = "QuotaExceededError: the quota has been exceeded";
  store.SetInt("Level", 3);
  store.SetInt("Coin", 40);
  EXPECT_FALSE(store.Flush());
  store.SetInt("Level", 4);  // the newer value of a key replaces the one waiting
  EXPECT_FALSE(store.Flush());
  EXPECT_FALSE(store.RetryWrites());
  EXPECT_EQ(store.GetInt("Level"), 4);  // the game plays on with what it has
  EXPECT_EQ(store.GetInt("Coin"), 40);
  EXPECT_TRUE(fake.items.empty());
  EXPECT_TRUE(landed.empty());
  EXPECT_EQ(store.SaveProblem(), "QuotaExceededError: the quota has been exceeded");
  EXPECT_EQ(LinesWith(log, "progress cannot be saved: QuotaExceededError: the quota has been exceeded"), 1);
  EXPECT_EQ(log.lines.size(), 1u);

  fake.writeRefusal.clear();
  EXPECT_TRUE(store.RetryWrites());
  EXPECT_EQ(fake.items[kRecord], Record({{"Coin", 40}, {"Level", 4}}));
  EXPECT_EQ(landed, (std::vector<std::pair<std::string, int>>{{"Coin", 40}, {"Level", 4}}));
  EXPECT_TRUE(store.SaveProblem().empty());
  EXPECT_EQ(LinesWith(log, "saved again"), 1);

  // A later refusal is said again, once.
  fake.writeRefusal = "QuotaExceededError: the quota has been exceeded";
  store.SetInt("Coin", 41);
  EXPECT_FALSE(store.Flush());
  store.SetInt("Coin", 42);
  EXPECT_FALSE(store.Flush());
  EXPECT_EQ(LinesWith(log, "progress cannot be saved"), 2);
}

// Two tabs of the game share one storage: the one that read older progress never writes over what
// the other stored since.
TEST(LocalStorageSettingsStore, ATabNeverWritesOverWhatAnotherTabStoredSince) {
  for (const bool startsWithRecord : {true, false}) {
    FakeStorage fake;
    if (startsWithRecord) fake.items[kRecord] = Record({{"LevelDataCount", 5}, {"ShowingLevelDataCount", 5}});
    else fake.items["hexharbor.LevelDataCount"] = "5";
    Log logA, logB;
    LocalStorageSettingsStore first(fake.Storage(), logA);
    LocalStorageSettingsStore second(fake.Storage(), logB);
    EXPECT_TRUE(first.CheckStored());

    // The second tab plays on to level 9.
    for (int level = 6; level <= 9; ++level) {
      second.SetInt("LevelDataCount", level);
      second.SetInt("ShowingLevelDataCount", level);
      EXPECT_TRUE(second.Flush());
    }
    const std::string stored = fake.items[kRecord];
    std::vector<std::pair<std::string, int>> landed;
    first.Written.Add([&](const std::string& k, int v) { landed.emplace_back(k, v); });
    // The first still thinks it is on level 5, wins it, and must not write level 6 over 9.
    first.SetInt("LevelDataCount", 6);
    first.SetInt("ShowingLevelDataCount", 6);
    EXPECT_FALSE(first.Flush());
    EXPECT_FALSE(first.RetryWrites());
    EXPECT_EQ(fake.items[kRecord], stored);
    EXPECT_TRUE(first.Outdated());
    EXPECT_FALSE(first.CheckStored());
    EXPECT_TRUE(landed.empty());
    EXPECT_NE(first.SaveProblem().find("another tab"), std::string::npos) << first.SaveProblem();
    EXPECT_EQ(LinesWith(logA, "another tab"), 1);
    // The one that stored last goes on storing.
    EXPECT_TRUE(second.CheckStored());
    second.SetInt("CoinCount", 10);
    EXPECT_TRUE(second.Flush());
    EXPECT_FALSE(second.Outdated());
    // A tab opened now reads level 9.
    Log logC;
    LocalStorageSettingsStore third(fake.Storage(), logC);
    EXPECT_EQ(third.GetInt("LevelDataCount"), 9);
  }
}

TEST(LocalStorageSettingsStore, ADamagedRecordIsCopiedAsideAndAnotherVersionsIsNeverWritten) {
  const char* damaged[] = {"{\"format\":1,\"values\":{\"LevelDataCount\":", "not json", "[1,2]",
                           "{\"values\":{}}", "{\"format\":1,\"values\":[3]}"};
  for (const char* text : damaged) {
    FakeStorage fake;
    fake.items[kRecord] = text;
    fake.items[std::string(kRecord) + ".damaged-1"] = "an earlier one";
    fake.items["hexharbor.CoinCount"] = "12";
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    EXPECT_EQ(fake.items[std::string(kRecord) + ".damaged-2"], text);
    EXPECT_EQ(fake.items[std::string(kRecord) + ".damaged-1"], "an earlier one");
    EXPECT_EQ(store.GetInt("CoinCount"), 12) << text;
    EXPECT_EQ(LinesWith(log, "damaged-2"), 1) << text;
    store.SetInt("LevelDataCount", 1);
    EXPECT_TRUE(store.Flush()) << text;
    EXPECT_EQ(fake.items[kRecord], Record({{"CoinCount", 12}, {"LevelDataCount", 1}}));
  }
  {
    // Cannot be copied aside: left as it is.
    FakeStorage fake;
    fake.items[kRecord] = "not json";
    fake.writeRefusal = "QuotaExceededError: full";
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    fake.writeRefusal.clear();
    store.SetInt("LevelDataCount", 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(fake.items[kRecord], "not json");
    EXPECT_NE(store.SaveProblem().find("damaged"), std::string::npos) << store.SaveProblem();
  }
  {
    // A record of another version of the game: not damage, but not ours to write over either.
    FakeStorage fake;
    fake.items[kRecord] = "{\"format\":2,\"values\":{\"LevelDataCount\":12}}";
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    EXPECT_TRUE(store.StoredValuesUnread());
    store.SetInt("LevelDataCount", 1);
    EXPECT_FALSE(store.Flush());
    EXPECT_EQ(fake.writes, 0);
    EXPECT_NE(store.SaveProblem().find("format 2"), std::string::npos) << store.SaveProblem();
  }
  {
    // Values in the record that are no 32-bit integers read as absent, the rest as stored.
    FakeStorage fake;
    fake.items[kRecord] = "{\"format\":1,\"values\":{\"A\":2147483648,\"B\":1.5,\"C\":\"3\",\"D\":-4}}";
    Log log;
    LocalStorageSettingsStore store(fake.Storage(), log);
    EXPECT_EQ(store.All(), (std::vector<std::pair<std::string, int>>{{"D", -4}}));
    EXPECT_EQ(LinesWith(log, "ignoring the stored value"), 3);
  }
}

// The listing the page passes the module: no key or value, whatever it holds, can end its line
// early or pose as another entry.
TEST(LocalStorageListing, KeysAndValuesOfAnyTextComeThroughWholeAndAlone) {
  const std::vector<std::pair<std::string, std::string>> entries = {
      {"hexharbor.A\nhexharbor.CoinCount\t999", "1"},
      {"hexharbor.B", "2\nhexharbor.LevelDataCount\t25"},
      {"hexharbor.%41", "100%"},
      {"hexharbor.\xC3\xA9t\xC3\xA9 \xF0\x9F\x8C\x8A", "\t"},
      {"hexharbor-settings", "{\"format\":1,\"values\":{\"a\\nb\":1}}"},
      {"", ""},
  };
  std::string text = "ok";
  for (const auto& [k, v] : entries) text += "\n" + PercentEncode(k) + "\t" + PercentEncode(v);
  std::vector<std::pair<std::string, std::string>> out;
  std::string reason;
  std::vector<std::string> skipped;
  ASSERT_TRUE(DecodeStorageListing(text, out, reason, &skipped));
  EXPECT_EQ(out, entries);
  EXPECT_TRUE(skipped.empty());
  // What encodeURIComponent makes of the first key, as the page sends it.
  EXPECT_EQ(PercentEncode("hexharbor.A\nhexharbor.CoinCount\t999"), "hexharbor.A%0Ahexharbor.CoinCount%09999");

  // Lines that are not of the form are left out, each named; the others still count.
  out.clear();
  skipped.clear();
  ASSERT_TRUE(DecodeStorageListing("ok\nno-tab\na\tb\tc\nbad%zz\tx\nshort%4\tx\n%\ngood\t%31\n\n", out, reason, &skipped));
  EXPECT_EQ(out, (std::vector<std::pair<std::string, std::string>>{{"good", "1"}}));
  EXPECT_EQ(skipped.size(), 5u);

  struct Refused {
    const char* text;
    const char* reason;
  };
  const Refused refused[] = {{"error\nSecurityError: denied", "SecurityError: denied"},
                             {"error", "the browser's storage cannot be read"},
                             {"", "the browser's storage cannot be read"},
                             {"okay\nx\ty", "the browser's storage cannot be read"}};
  for (const Refused& r : refused) {
    out.clear();
    EXPECT_FALSE(DecodeStorageListing(r.text, out, reason)) << r.text;
    EXPECT_EQ(reason, r.reason) << r.text;
    EXPECT_TRUE(out.empty());
  }
}

}  // namespace
