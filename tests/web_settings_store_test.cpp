// The browser's settings store over a stand-in for localStorage: what it reads, what it refuses to
// read, and how it keeps playing and retrying when the storage will not take a write.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"
#include "web/LocalStorageSettingsStore.h"

using namespace hh;
using hh::web::KeyValueStorage;
using hh::web::LocalStorageSettingsStore;

namespace {

struct FakeStorage {
  std::map<std::string, std::string> items;
  std::string readRefusal;   // non-empty: reading throws this
  std::string writeRefusal;  // non-empty: every write throws this
  int writes = 0;

  KeyValueStorage Storage() {
    KeyValueStorage s;
    s.readAll = [this](const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                       std::string& reason) {
      if (!readRefusal.empty()) {
        reason = readRefusal;
        return false;
      }
      for (const auto& [k, v] : items)
        if (k.rfind(prefix, 0) == 0) out.emplace_back(k.substr(prefix.size()), v);
      return true;
    };
    s.write = [this](const std::string& key, const std::string& value, std::string& reason) {
      ++writes;
      if (!writeRefusal.empty()) {
        reason = writeRefusal;
        return false;
      }
      items[key] = value;
      return true;
    };
    return s;
  }
};

int LinesWith(const Log& log, const std::string& part) {
  int n = 0;
  for (const std::string& line : log.lines) n += line.find(part) != std::string::npos;
  return n;
}

TEST(LocalStorageSettingsStore, ReadsIntegersUnderItsPrefixAndDamagedValuesAsAbsent) {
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
  }
}

TEST(LocalStorageSettingsStore, UnreadableStoragePlaysOnDefaultsAndStillTriesToWrite) {
  FakeStorage fake;
  fake.items["hexharbor.Level"] = "9";
  fake.readRefusal = "SecurityError: access denied";
  Log log;
  LocalStorageSettingsStore store(fake.Storage(), log);
  EXPECT_FALSE(store.HasKey("Level"));
  EXPECT_EQ(log.lines.size(), 1u);
  EXPECT_EQ(LinesWith(log, "SecurityError: access denied"), 1);
  store.SetInt("Level", 2);
  EXPECT_EQ(store.GetInt("Level"), 2);
  EXPECT_EQ(fake.items["hexharbor.Level"], "2");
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
  store.SetInt("Level", 4);  // the newer value of a key replaces the one waiting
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
  EXPECT_EQ(fake.items["hexharbor.Level"], "4");
  EXPECT_EQ(fake.items["hexharbor.Coin"], "40");
  EXPECT_EQ(landed, (std::vector<std::pair<std::string, int>>{{"Coin", 40}, {"Level", 4}}));
  EXPECT_TRUE(store.SaveProblem().empty());
  EXPECT_EQ(LinesWith(log, "saved again"), 1);

  // A later refusal is said again, once.
  fake.writeRefusal = "QuotaExceededError: the quota has been exceeded";
  store.SetInt("Coin", 41);
  store.SetInt("Coin", 42);
  EXPECT_EQ(LinesWith(log, "progress cannot be saved"), 2);
}

}  // namespace
