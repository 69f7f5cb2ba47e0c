/*
 * Calls from the main loop use values_ without a lock, while mutex_ guards what both threads
 * touch: the queue, landed writes, log lines, problem text and flags. SetInts changes values_ at
 * once and queues the batch, Work stores it with the mutex released, and the store's callbacks
 * collect results for Deliver to hand on. GetInt can therefore return a value that has not been
 * saved yet.
 */
#include "app/QueuedSettingsStore.h"

namespace hh::app {

QueuedSettingsStore::QueuedSettingsStore(const Opener& open, Log& log, std::chrono::milliseconds retryEvery)
    : log_(log), retryEvery_(retryEvery) {
  // Runs on whichever thread is using the store, so it only collects the line under the lock;
  // PassOnLines writes it to log_ later.
  storeLog_.Line.Add([this](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(line);
  });
  store_ = open(storeLog_);
  store_->Written.Add([this](const std::string& key, int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    landed_.emplace_back(key, value);
  });
  for (const auto& [key, value] : store_->All()) values_[key] = value;
  problem_ = store_->SaveProblem();
  unread_ = store_->StoredValuesUnread();
  // What the opening had to say belongs to the start-up, before the first frame.
  PassOnLines();
  worker_ = std::thread([this] { Work(); });
}

QueuedSettingsStore::~QueuedSettingsStore() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the mutex, so the worker cannot miss it between testing its condition and going to
    // sleep.
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.join();
  // Closed here, while everything its callbacks reach is still in place.
  store_.reset();
  // Lines from the last writes and from closing still reach the log, but Written is not raised for
  // writes that landed after the last Deliver.
  PassOnLines();
}

void QueuedSettingsStore::Work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    // stopping_ is looked at only once the queue is empty and no retry is due, so batches queued
    // before the destructor are still handed to the store.
    if (queue_.empty() && !retryNow_) {
      if (stopping_) return;
      working_ = false;
      idle_.notify_all();
      const auto ready = [this] { return !queue_.empty() || retryNow_ || stopping_; };
      // With a problem outstanding the sleep is limited to retryEvery_; a timeout sets retryNow_,
      // and the next pass then calls RetryWrites with no batch in hand.
      if (problem_.empty()) wake_.wait(lock, ready);
      else if (!wake_.wait_for(lock, retryEvery_, ready)) retryNow_ = true;
      continue;
    }
    std::deque<Batch> writes;
    writes.swap(queue_);
    const bool retry = retryNow_;
    retryNow_ = false;
    // The queue is already empty here, so this flag alone keeps WaitUntilIdle from returning while
    // the store is busy.
    working_ = true;
    lock.unlock();
    // A lock held by another program may keep these waiting; only this thread waits.
    for (const Batch& batch : writes) store_->SetInts(batch);
    if (writes.empty() && retry) store_->RetryWrites();
    std::string problem = store_->SaveProblem();
    lock.lock();
    problem_ = std::move(problem);
  }
}

void QueuedSettingsStore::PassOnLines() {
  std::vector<std::string> lines;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    lines.swap(lines_);
  }
  for (const auto& line : lines) log_.Write(line);
}

void QueuedSettingsStore::Deliver() {
  std::vector<std::pair<std::string, int>> landed;
  {
    // Swapped out first, so Written's handlers run without the mutex and may call SetInts or
    // SaveProblem, which lock it.
    std::lock_guard<std::mutex> lock(mutex_);
    landed.swap(landed_);
  }
  PassOnLines();
  for (const auto& [key, value] : landed) Written(key, value);
}

void QueuedSettingsStore::WaitUntilIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !retryNow_ && !working_; });
}

bool QueuedSettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

int QueuedSettingsStore::GetInt(const std::string& key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void QueuedSettingsStore::SetInt(const std::string& key, int value) { SetInts({{key, value}}); }

void QueuedSettingsStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  if (values.empty()) return;
  // When a key appears twice in one batch, the later value wins here.
  for (const auto& [key, value] : values) values_[key] = value;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.push_back(values);
  }
  wake_.notify_one();
}

std::vector<std::pair<std::string, int>> QueuedSettingsStore::All() const { return {values_.begin(), values_.end()}; }

bool QueuedSettingsStore::RetryWrites() {
  bool nothingWaiting = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    nothingWaiting = queue_.empty() && problem_.empty();
    retryNow_ = true;
  }
  wake_.notify_one();
  return nothingWaiting;
}

std::string QueuedSettingsStore::SaveProblem() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return problem_;
}

}  // namespace hh::app
