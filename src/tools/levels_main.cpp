// The level checker: checks, solves and plays level files through the headless game.
#include <chrono>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/checker/DailyLevels.h"
#include "tools/checker/Generator.h"
#include "tools/checker/LevelChecker.h"
#include "tools/checker/TouchSizes.h"

using namespace hh::levels;
namespace fs = std::filesystem;

namespace {

// The caller picks the stream: standard output when help was asked for, standard error after a
// mistake, so that piped results are not mixed with the usage text.
void Usage(FILE* to) {
  std::fputs(
      "usage: hexharbor-levels VERB [--json] [FILES or DIR]\n"
      "  check   read, build and check each level against the design rules and solve its puzzle\n"
      "  solve   one winning layout (ring -> tile) and each colour's path tiles\n"
      "  play    check, then play a winning layout through the headless game with pointer input and\n"
      "          real walking; it passes when every boat sails and the win screen comes\n"
      "  rate    how hard each level is for a person: the rating, and the reasoning step by step\n"
      "  table   the levels table (Markdown) of docs/LEVELS.md\n"
      "  sizes   the tiles' drawn sizes under a finger on two phones (Markdown, docs/LEVELS.md)\n"
      "  generate  a new level on the island of each FILE (its tiles, bases, boats, black tiles and\n"
      "          ring places): ground kinds, rings and boat capacities with exactly one winning layout,\n"
      "          a rating within --tolerance of --rating and no trial needed, checked and played;\n"
      "          the same seed gives the same level\n"
      "    --rating R      the target rating (default 10)\n"
      "    --seed S        the seed (default 1)\n"
      "    --tolerance T   how far off the target, as a share of it (default 0.05)\n"
      "    --out DIR       write each level to DIR under its island's file name (default: standard\n"
      "                    output, for one FILE)\n"
      "  daily   the daily puzzle pack: for each day, a generated level (the day is the seed) on an\n"
      "          island of the shipped levels, Monday easy to Sunday hard, checked and played, written\n"
      "          as DIR/Daily_YYYY-MM-DD.json (scripts/make-daily-pack.sh makes the whole pack)\n"
      "    --from DAY      the first day (default 2027-01-01)\n"
      "    --days N        how many days (default 456, to 2028-03-31)\n"
      "    --out DIR       where the files go\n"
      "Without FILES or DIR the levels built into the game are used; a folder (or the built-in set)\n"
      "must hold LevelData_1 to LevelData_25.\n"
      "--json    one JSON document on standard output instead of text\n"
      "Exit status: 0 when every level passes, 1 when a level fails, 2 on a usage error.\n",
      to);
}

// Accepts the text only when strtod uses all of it and the result is finite. "0.05" passes; an
// empty text, "0.05x" (stops at the x), "inf" and "1e400" (overflows to infinity) are refused.
bool ParseNumber(const char* text, double& out) {
  char* end = nullptr;
  out = std::strtod(text, &end);
  return end && end != text && *end == '\0' && std::isfinite(out);
}

// Parses its own options, then makes, plays and writes one level per island file. A file that
// fails is reported and skipped, the others still run, and the exit status becomes 1; usage errors
// return 2 before any work starts.
int Generate(int argc, char** argv) {
  GenerateOptions options;
  std::string outDir;
  std::vector<std::string> files;
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    const bool valued = a == "--rating" || a == "--seed" || a == "--tolerance" || a == "--out";
    if (valued && i + 1 >= argc) {
      std::fprintf(stderr, "%s needs a value\n", a.c_str());
      return 2;
    }
    // The order of this chain matters. --out comes first because its value is text; for the other
    // valued options the number is parsed inside the next condition, so the later branches can
    // test v. Only a branch that accepts the value moves i past it, so the error messages can
    // still print argv[i + 1]. The seed limit of 9.0e15 lies below 2 to the power 53, up to which
    // a double holds every whole number exactly.
    double v = 0;
    if (a == "--out") outDir = argv[++i];
    else if (valued && !ParseNumber(argv[i + 1], v)) {
      std::fprintf(stderr, "%s: \"%s\" is not a number\n", a.c_str(), argv[i + 1]);
      return 2;
    } else if (a == "--rating" && v > 0) options.targetRating = v, ++i;
    else if (a == "--tolerance" && v > 0 && v < 1) options.tolerance = v, ++i;
    else if (a == "--seed" && v >= 0 && v == std::floor(v) && v < 9.0e15) options.seed = static_cast<uint64_t>(v), ++i;
    else if (valued) {
      // Reached when the value is a number but no branch above took it, such as --tolerance 1 or
      // --seed 1.5.
      std::fprintf(stderr, "%s: %s is out of range\n", a.c_str(), argv[i + 1]);
      return 2;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "unknown option: %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else files.push_back(a);
  }
  // Without --out the level goes to standard output, where several JSON documents would run
  // together, so that form takes a single file.
  if (files.empty() || (files.size() > 1 && outDir.empty())) {
    std::fputs(files.empty() ? "generate needs an island FILE\n" : "more than one FILE needs --out DIR\n", stderr);
    return 2;
  }
  bool ok = true;
  const auto began = std::chrono::steady_clock::now();
  for (const std::string& f : files) {
    const auto started = std::chrono::steady_clock::now();
    const LevelSource island = SourceFromFile(f);
    if (!island.text) {
      std::fprintf(stderr, "%s: %s\n", f.c_str(), island.readError.c_str());
      ok = false;
      continue;
    }
    const GeneratedLevel g = GenerateLevel(island, options);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (!g.ok) {
      std::fprintf(stderr, "%s: %s (%.2f s)\n", f.c_str(), g.error.c_str(), seconds);
      ok = false;
      continue;
    }
    // The level is read back from the generated text before it is played, so the play covers the
    // same text that is written out below.
    const LevelSource made = SourceFromText(island.name, island.number, g.text);
    const PlayReport played = PlayLevel(made, g.report);
    // Progress goes to standard error because standard output may be carrying the level itself.
    std::fprintf(stderr, "%s: rating %s (target %.1f), hardest %s, %lld layout, water %d s, %ld tries, %.2f s; play: %s\n",
                 f.c_str(), RatingText(g.report.rating).c_str(), options.targetRating,
                 TierName(g.report.rating.hardest), g.report.solution.layouts, g.report.water, g.tries, seconds,
                 played.ok() ? "every boat sails" : "FAILED");
    if (!played.ok()) {
      std::fputs(DescribePlay(played).c_str(), stderr);
      ok = false;
      continue;
    }
    // Only a level that was generated and played through gets this far; the failures above have
    // already gone on to the next file.
    if (outDir.empty()) {
      std::fputs(g.text.c_str(), stdout);
    } else {
      std::error_code ec;
      // The error code keeps a failure here from throwing. If the folder is not usable, the file
      // below does not open and the stream test reports it.
      fs::create_directories(outDir, ec);
      const fs::path to = fs::path(outDir) / fs::path(f).filename();
      std::ofstream out(to, std::ios::binary);
      out << g.text;
      if (!out) {
        std::fprintf(stderr, "cannot write %s\n", to.string().c_str());
        ok = false;
      }
    }
  }
  if (files.size() > 1)
    std::fprintf(stderr, "%zu islands, %s (%.2f s)\n", files.size(), ok ? "all generated" : "FAILED",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
  return ok ? 0 : 1;
}

// The level files named on the command line (each FILE, every level of each DIR), or the levels
// built into the game; what is wrong with a set of levels as a whole goes into `setProblems`.
std::vector<LevelSource> ReadSources(const std::vector<std::string>& args, std::vector<Problem>& setProblems) {
  // The built-in set and each folder are checked as whole sets, and a folder's problems carry its
  // name in front. Files named one by one are not, since they need not form a complete set.
  std::vector<LevelSource> sources;
  if (args.empty()) {
    sources = ShippedSources();
    setProblems = CheckLevelSet(sources);
  }
  for (const std::string& a : args) {
    std::error_code ec;
    // With the error code a path that does not exist gives false instead of throwing, and is then
    // handled as a file.
    if (fs::is_directory(a, ec)) {
      std::string error;
      std::vector<LevelSource> folder = SourcesFromFolder(a, &error);
      if (!error.empty()) setProblems.push_back({"read", error});
      for (const Problem& p : CheckLevelSet(folder)) setProblems.push_back({p.check, a + ": " + p.message});
      sources.insert(sources.end(), folder.begin(), folder.end());
    } else {
      sources.push_back(SourceFromFile(a));
    }
  }
  return sources;
}

// Checks one level and does what `verb` asks of it (plays it, solves it, rates it), printing the
// text as it goes or adding to `out` for --json. Returns the level's report; `ok` falls to false
// when the level fails.
LevelReport RunVerb(const std::string& verb, bool json, const LevelSource& s, nlohmann::json& out, bool& ok) {
  // The check runs for every verb, since its report feeds the play, the solution, the rating and
  // the table.
  LevelReport r = CheckLevel(s);
  ok = ok && r.ok();
  if (verb == "play") {
    // A level is played even when its check failed, so one run shows both results; ok needs both
    // to pass.
    PlayReport p = PlayLevel(s, r);
    ok = ok && p.ok();
    if (json) {
      // For play the check's report is nested under "check" in the play's object; for the other
      // verbs the check's report is the array element itself.
      nlohmann::json j = ToJson(p);
      j["check"] = ToJson(r);
      out.push_back(j);
    } else {
      if (!r.ok()) std::fputs(DescribeCheck(r).c_str(), stdout);
      std::fputs(DescribePlay(p).c_str(), stdout);
    }
  } else if (json) {
    out.push_back(ToJson(r));
  } else if (verb == "solve" || verb == "rate") {
    std::fputs((verb == "solve" ? DescribeSolution(r) : DescribeRating(r)).c_str(), stdout);
    if (!r.ok()) std::fputs(DescribeCheck(r).c_str(), stdout);
  } else if (verb == "check") {
    std::fputs(DescribeCheck(r).c_str(), stdout);
  } else if (!r.ok()) {
    // Only the table verb gets here. Its Markdown goes to standard output at the end of the run,
    // so a failed check is described on standard error to keep the table whole.
    std::fputs(DescribeCheck(r).c_str(), stderr);
  }
  // Flushed after each level so that results show up as they are made, even when the output is a
  // pipe.
  std::fflush(stdout);
  return r;
}

// The end of a run: the JSON document, or the levels table and the one-line summary.
void PrintResult(const std::string& verb, bool json, bool ok, const nlohmann::json& out,
                 const std::vector<LevelReport>& reports, const std::vector<Problem>& setProblems, double seconds) {
  // The JSON form must be a single document, so it returns before any of the text below is
  // printed. "set" is an array even when there are no set problems.
  if (json) {
    nlohmann::json doc;
    doc["verb"] = verb;
    doc["ok"] = ok;
    doc["levels"] = out;
    doc["set"] = nlohmann::json::array();
    for (const Problem& p : setProblems) doc["set"].push_back({{"check", p.check}, {"message", p.message}});
    std::puts(doc.dump(1).c_str());
    return;
  }
  if (verb == "table") std::fputs(LevelsTable(reports).c_str(), stdout);
  // For the table these lines go to standard error, for the same reason as the failed checks in
  // RunVerb.
  for (const Problem& p : setProblems)
    std::fprintf(verb == "table" ? stderr : stdout, "level set: %s: %s\n", p.check.c_str(), p.message.c_str());
  if (verb != "table")
    std::printf("%zu level%s, %s (%.2f s)\n", reports.size(), reports.size() == 1 ? "" : "s",
                ok ? "all pass" : "FAILED", seconds);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    Usage(stderr);
    return 2;
  }
  const std::string verb = argv[1];
  if (verb == "--help" || verb == "-h" || verb == "help") {
    Usage(stdout);
    return 0;
  }
  // These two verbs take options such as --seed or --from, which the loop below would refuse as
  // unknown, so they leave before it.
  if (verb == "generate") return Generate(argc, argv);
  if (verb == "daily") return RunDailyCommand(argc, argv);
  if (verb != "check" && verb != "solve" && verb != "play" && verb != "table" && verb != "rate" && verb != "sizes") {
    std::fprintf(stderr, "unknown verb: %s\n", verb.c_str());
    Usage(stderr);
    return 2;
  }
  bool json = false;
  std::vector<std::string> args;
  // Options and paths may come in any order. A lone "-" is taken as a path because the option test
  // asks for more than one character.
  for (int i = 2; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--json") json = true;
    else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "unknown option: %s\n", a.c_str());
      Usage(stderr);
      return 2;
    } else {
      args.push_back(a);
    }
  }

  std::vector<Problem> setProblems;
  const std::vector<LevelSource> sources = ReadSources(args, setProblems);
  // This verb measures and does not check, so it leaves before the loop that builds reports.
  if (verb == "sizes") {
    std::vector<TouchSizes> sizes;
    for (const LevelSource& s : sources) sizes.push_back(MeasureTouchSizes(s));
    std::fputs(TouchSizesTable(sizes).c_str(), stdout);
    return 0;
  }

  const auto started = std::chrono::steady_clock::now();
  // Starts false when the set itself has a problem, so the run fails even if each level passes
  // alone. RunVerb can only lower it.
  bool ok = setProblems.empty();
  nlohmann::json out = nlohmann::json::array();
  std::vector<LevelReport> reports;
  for (const LevelSource& s : sources) reports.push_back(RunVerb(verb, json, s, out, ok));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  PrintResult(verb, json, ok, out, reports, setProblems, seconds);
  return ok ? 0 : 1;
}
