#pragma once
// The desktop game's settings behind a worker thread, so that no frame waits for the disk or for
// another program's lock on the file. Reads answer at once from a copy kept here. A write is handed
// to the worker, which stores it as the store always does (one transaction, durable when it lands),
// and it is reported through Written on the main loop, from Deliver, once it has landed. While the
// store cannot save, the worker tries again now and then.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"

namespace hh::app {

class QueuedSettingsStore : public SettingsStore {
 public:
  using Opener = std::function<std::unique_ptr<SettingsStore>(Log& storeLog)>;

  // Opens the store on the calling thread; what it logs, now and later, reaches `log` on this thread.
  QueuedSettingsStore(const Opener& open, Log& log,
                      std::chrono::milliseconds retryEvery = std::chrono::milliseconds(1000));
  // Waits for the writes handed over so far (the store then tries once more those that failed).
  ~QueuedSettingsStore() override;
  QueuedSettingsStore(const QueuedSettingsStore&) = delete;
  QueuedSettingsStore& operator=(const QueuedSettingsStore&) = delete;

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  std::vector<std::pair<std::string, int>> All() const override;
  // Asks the worker to try now; true when nothing was waiting.
  bool RetryWrites() override;
  // As the worker last found it.
  std::string SaveProblem() const override;
  // Known at open and never changes after.
  bool StoredValuesUnread() const override { return unread_; }

  // On the main loop, once a frame: Written for every write that has landed since, and the store's
  // log lines.
  void Deliver();
  // Until every write handed over so far has been tried (tests).
  void WaitUntilIdle();

 private:
  void Work();
  void PassOnLines();

  Log& log_;
  Log storeLog_;  // written on the worker; its lines are passed on by Deliver
  std::unique_ptr<SettingsStore> store_;  // the worker's alone once it runs
  std::map<std::string, int> values_;     // the main loop's copy
  const std::chrono::milliseconds retryEvery_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::pair<std::string, int>> queue_;
  std::vector<std::pair<std::string, int>> landed_;
  std::vector<std::string> lines_;
  std::string problem_;
  bool unread_ = false;
  bool working_ = false;
  bool retryNow_ = false;
  bool stopping_ = false;
  std::thread worker_;  // last: it starts once everything above is in place
};

}  // namespace hh::app
