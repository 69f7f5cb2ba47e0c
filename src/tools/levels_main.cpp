// The level checker: checks, solves and plays level files through the headless game.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/checker/LevelChecker.h"
#include "tools/checker/TouchSizes.h"

using namespace hh::levels;
namespace fs = std::filesystem;

namespace {

void Usage(FILE* to) {
  std::fputs(
      "usage: hexharbor-levels VERB [--json] [FILES or DIR]\n"
      "  check   read, build and check each level against the design rules and solve its puzzle\n"
      "  solve   one winning layout (ring -> tile) and each colour's path tiles\n"
      "  play    check, then play a winning layout through the headless game with pointer input and\n"
      "          real walking; it passes when every boat sails and the win screen comes\n"
      "  table   the levels table (Markdown) of docs/LEVELS.md\n"
      "  sizes   the tiles' drawn sizes under a finger on two phones (Markdown, docs/LEVELS.md)\n"
      "Without FILES or DIR the levels built into the game are used; a folder (or the built-in set)\n"
      "must hold LevelData_1 to LevelData_25.\n"
      "--json    one JSON document on standard output instead of text\n"
      "Exit status: 0 when every level passes, 1 when a level fails, 2 on a usage error.\n",
      to);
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
  if (verb != "check" && verb != "solve" && verb != "play" && verb != "table" && verb != "sizes") {
    std::fprintf(stderr, "unknown verb: %s\n", verb.c_str());
    Usage(stderr);
    return 2;
  }
  bool json = false;
  std::vector<std::string> args;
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

  std::vector<LevelSource> sources;
  std::vector<Problem> setProblems;
  if (args.empty()) {
    sources = ShippedSources();
    setProblems = CheckLevelSet(sources);
  }
  for (const std::string& a : args) {
    std::error_code ec;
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

  if (verb == "sizes") {
    std::vector<TouchSizes> sizes;
    for (const LevelSource& s : sources) sizes.push_back(MeasureTouchSizes(s));
    std::fputs(TouchSizesTable(sizes).c_str(), stdout);
    return 0;
  }

  const auto started = std::chrono::steady_clock::now();
  bool ok = setProblems.empty();
  nlohmann::json out = nlohmann::json::array();
  std::vector<LevelReport> reports;
  for (const LevelSource& s : sources) {
    LevelReport r = CheckLevel(s);
    ok = ok && r.ok();
    if (verb == "play") {
      PlayReport p = PlayLevel(s, r);
      ok = ok && p.ok();
      if (json) {
        nlohmann::json j = ToJson(p);
        j["check"] = ToJson(r);
        out.push_back(j);
      } else {
        if (!r.ok()) std::fputs(DescribeCheck(r).c_str(), stdout);
        std::fputs(DescribePlay(p).c_str(), stdout);
      }
    } else if (verb == "solve") {
      if (json) out.push_back(ToJson(r));
      else {
        std::fputs(DescribeSolution(r).c_str(), stdout);
        if (!r.ok()) std::fputs(DescribeCheck(r).c_str(), stdout);
      }
    } else if (verb == "check") {
      if (json) out.push_back(ToJson(r));
      else std::fputs(DescribeCheck(r).c_str(), stdout);
    } else {
      if (json) out.push_back(ToJson(r));
      else if (!r.ok()) std::fputs(DescribeCheck(r).c_str(), stderr);
    }
    std::fflush(stdout);
    reports.push_back(std::move(r));
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();

  int failed = 0;
  for (const LevelReport& r : reports) failed += r.ok() ? 0 : 1;
  if (json) {
    nlohmann::json doc;
    doc["verb"] = verb;
    doc["ok"] = ok;
    doc["levels"] = out;
    doc["set"] = nlohmann::json::array();
    for (const Problem& p : setProblems) doc["set"].push_back({{"check", p.check}, {"message", p.message}});
    std::puts(doc.dump(1).c_str());
  } else {
    if (verb == "table") std::fputs(LevelsTable(reports).c_str(), stdout);
    for (const Problem& p : setProblems)
      std::fprintf(verb == "table" ? stderr : stdout, "level set: %s: %s\n", p.check.c_str(), p.message.c_str());
    if (verb != "table")
      std::printf("%zu level%s, %s (%.2f s)\n", reports.size(), reports.size() == 1 ? "" : "s",
                  ok ? "all pass" : "FAILED", seconds);
  }
  return ok ? 0 : 1;
}
