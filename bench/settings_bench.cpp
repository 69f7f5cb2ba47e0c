// Cost of one settings write: the SQLite file (one durable transaction) and the in-memory store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/Services.h"
#include "platform/outside/SqliteSettingsStore.h"

namespace {

// Times single integer writes to two settings stores, one backed by SQLite in a temporary folder
// and one in memory. The folder lives as long as its object and is deleted with its contents
// afterwards; an empty path means it could not be created, and the SQLite benchmark then skips
// itself.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "hh-bench-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the string must be writable.
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

void BM_SqliteSetInt(benchmark::State& state) {
  // Declared before the store, so the store is destroyed first and the folder removed after it.
  ScratchDir dir;
  if (dir.path().empty()) {
    state.SkipWithError("no temp folder");
    return;
  }
  hh::Log log;
  hh::SqliteSettingsStore store(dir.path(), log);
  if (!store.IsPersistent()) {
    state.SkipWithError("settings file could not be opened");
    return;
  }
  int value = 0;
  // The value grows each time, so no write repeats the previous one.
  for (auto _ : state) store.SetInt("CoinCount", ++value);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SqliteSetInt)->Unit(benchmark::kMicrosecond);

void BM_MemorySetInt(benchmark::State& state) {
  hh::MemorySettingsStore store;
  int value = 0;
  for (auto _ : state) {
    store.SetInt("CoinCount", ++value);
    benchmark::DoNotOptimize(store);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MemorySetInt);

}  // namespace

BENCHMARK_MAIN();
