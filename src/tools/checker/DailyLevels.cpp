/*
 * Makes one puzzle level per calendar day and writes each to its own file. The weekday selects a
 * plan with a target rating and a list of islands; MakeDailyLevel tries those islands in turn
 * until the generator succeeds. RunDailyCommand loops over the days, compacts each level's text,
 * checks and plays that text, and only then writes it. A day that fails is reported and the loop
 * goes on, with the failure kept for the exit code.
 */
#include "tools/checker/DailyLevels.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "daily/DailyPack.h"
#include "tools/checker/Generator.h"

namespace hh::levels {

// The table is indexed with Monday as 0. The returned reference points into a static table, so it
// stays valid for the whole run.
const DailyPlan& DailyPlanFor(int weekday) {
  // The shipped levels rate from about 2 (one boat, no sharing) to about 50 (three shared tiles).
  // Early in the week two colours on plain islands; at the weekend three colours and shared tiles.
  static const DailyPlan plans[7] = {
      {4, {5, 6, 7, 9, 11, 12}},           // Monday
      {7, {5, 6, 7, 8, 9, 10, 11, 12}},    // Tuesday
      {10, {8, 10, 11, 13, 14, 15}},       // Wednesday
      {14, {8, 10, 13, 14, 15, 16, 17}},   // Thursday
      {18, {13, 15, 16, 17, 20, 22, 23}},  // Friday
      {24, {16, 17, 19, 20, 21, 23, 24}},  // Saturday
      {32, {18, 19, 20, 21, 24, 25}},      // Sunday
  };
  // An index outside the week is pulled to the nearest end: -1 gives Monday's plan and 9 gives
  // Sunday's.
  return plans[std::clamp(weekday, 0, 6)];
}

// Returns the first island that generates, or ok false with the reasons in error. The shipped
// levels are looked up by number, so their order in the vector doesn't matter.
DailyLevel MakeDailyLevel(CivilDate day, const std::vector<LevelSource>& shipped) {
  DailyLevel out;
  out.day = day;
  const DailyPlan& plan = DailyPlanFor(day.Weekday());
  out.target = plan.targetRating;
  // The seed depends on the date alone, so making a day again hands the generator the same seed.
  out.seed = static_cast<uint64_t>(day.Compact());
  // The day picks where in the weekday's list of islands to begin, so the same island does not
  // come every week.
  const size_t n = plan.islands.size();
  // The quotient grows by one each week, which moves the start one place along the list. For a
  // Monday with quotient 100 and six islands, 100 % 6 = 4, so the tries run 11, 12, 5, 6, 7, 9;
  // the next Monday begins at 12.
  const size_t start = static_cast<size_t>((day.DayNumber() / 7 + day.Weekday()) % static_cast<long long>(n));
  std::string errors;
  for (size_t k = 0; k < n; ++k) {
    const int island = plan.islands[(start + k) % n];
    const auto it = std::find_if(shipped.begin(), shipped.end(), [&](const LevelSource& s) { return s.number == island; });
    if (it == shipped.end() || !it->text) continue;
    // Built as a level without a number, as the pack's files are checked.
    const LevelSource source = SourceFromText("island of level " + std::to_string(island), 0, *it->text);
    GenerateOptions options;
    options.targetRating = plan.targetRating;
    options.seed = out.seed;
    GeneratedLevel g = GenerateLevel(source, options);
    if (g.ok) {
      out.ok = true;
      out.island = island;
      out.text = std::move(g.text);
      out.report = std::move(g.report);
      return out;
    }
    // Reasons from failed islands are joined with "; " and are seen only if no island succeeds.
    errors += (errors.empty() ? "" : "; ") + std::string("island ") + std::to_string(island) + ": " + g.error;
  }
  out.error = errors.empty() ? "no island to build on" : errors;
  return out;
}

// Rewrites a level with one array record per line. The ordered JSON type keeps the keys in the
// order they were read, and text that doesn't parse throws.
std::string CompactLevelText(const std::string& text) {
  const auto level = nlohmann::ordered_json::parse(text);
  std::string out = "{\n";
  bool firstKey = true;
  for (const auto& [key, value] : level.items()) {
    out += std::string(firstKey ? "" : ",\n") + "\"" + key + "\": ";
    firstKey = false;
    if (value.is_array()) {
      out += "[";
      for (size_t i = 0; i < value.size(); ++i) {
        // A boat's capacity and a base's people only: the reader takes an absent field as 0.
        nlohmann::ordered_json record = value[i];
        // Testing contains first matters, because operator[] on the copy would add an absent field
        // as null. A zero in another field is kept.
        for (const char* field : {"BoatMaximumCapacity", "NumberOfBaseCharacters"})
          if (record.contains(field) && record[field] == 0) record.erase(field);
        out += std::string(i ? ",\n  " : "\n  ") + record.dump();
      }
      out += "\n]";
    } else {
      out += value.dump();
    }
  }
  return out + "\n}\n";
}

namespace {

// The whole text must be a positive number that fits an int: "30" passes, while "30x", "0", "-5"
// and an empty text fail.
bool ParseCount(const std::string& text, int& out) {
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && ptr == text.data() + text.size() && out > 0;
}

const char* kWeekdays[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

}  // namespace

// Returns 0 if every day was made, 1 if some day failed and 2 for bad arguments.
int RunDailyCommand(int argc, char** argv) {
  CivilDate from = *CivilDate::Parse(kDailyFirstDay);
  int days = kDailyDays;
  std::string outDir;
  // Options start at index 2, after the program name and the command word.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    // Tested before the branches below, as each of them reads argv[++i] without looking at argc.
    if ((a == "--from" || a == "--days" || a == "--out") && i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return 2;
    }
    if (a == "--from") {
      const auto day = CivilDate::Parse(argv[++i]);
      if (!day) {
        std::fprintf(stderr, "--from: \"%s\" is not a day (YYYY-MM-DD)\n", argv[i]);
        return 2;
      }
      from = *day;
    } else if (a == "--days") {
      if (!ParseCount(argv[++i], days)) {
        std::fprintf(stderr, "--days: \"%s\" is not a count of days\n", argv[i]);
        return 2;
      }
    } else if (a == "--out") {
      outDir = argv[++i];
    } else {
      std::fprintf(stderr, "daily: unknown argument %s\n", a.c_str());
      return 2;
    }
  }
  if (outDir.empty()) {
    std::fputs("daily needs --out DIR (the pack lives in resources/DailyLevels)\n", stderr);
    return 2;
  }
  std::error_code ec;
  // An error here does not stop the run; if the folder is unusable, each day's write reports it.
  std::filesystem::create_directories(outDir, ec);
  const std::vector<LevelSource> shipped = ShippedSources();
  bool ok = true;
  const auto began = std::chrono::steady_clock::now();
  for (int d = 0; d < days; ++d) {
    const CivilDate day = from.Plus(d);
    const DailyLevel level = MakeDailyLevel(day, shipped);
    if (!level.ok) {
      std::printf("%s %s: FAILED: %s\n", day.ToString().c_str(), kWeekdays[day.Weekday()], level.error.c_str());
      ok = false;
      continue;
    }
    // Checked by the generator; played here as the pack's test plays it, before it is written.
    const std::string text = CompactLevelText(level.text);
    // The compacted text is what gets tested, so the check also covers the fields that
    // CompactLevelText dropped.
    const LevelSource made = SourceFromText(DailyPack::FileName(day), 0, text);
    const LevelReport checked = CheckLevel(made);
    const PlayReport played = PlayLevel(made, checked);
    if (!checked.ok() || !played.ok()) {
      std::printf("%s %s: FAILED:\n%s%s", day.ToString().c_str(), kWeekdays[day.Weekday()],
                  DescribeCheck(checked).c_str(), DescribePlay(played).c_str());
      ok = false;
      continue;
    }
    const std::filesystem::path to = std::filesystem::path(outDir) / DailyPack::FileName(day);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << text;
    // Closing flushes the buffered text, so the test below also catches a write that fails only at
    // that point.
    out.close();
    if (!out) {
      std::printf("%s: cannot write %s\n", day.ToString().c_str(), to.string().c_str());
      ok = false;
      continue;
    }
    std::printf("%s %s: island of level %d, rating %s (target %.0f), %zu rings, water %d s\n",
                day.ToString().c_str(), kWeekdays[day.Weekday()], level.island, RatingText(checked.rating).c_str(),
                level.target, checked.rings.size(), checked.water);
    std::fflush(stdout);
  }
  std::printf("%d day%s from %s, %s (%.1f s)\n", days, days == 1 ? "" : "s", from.ToString().c_str(),
              ok ? "all made" : "FAILED",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  return ok ? 0 : 1;
}

}  // namespace hh::levels
