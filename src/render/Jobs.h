#pragma once
// Work started now and collected later. Where the build has threads each job runs on its own; the
// browser build has one thread, so a job runs on it when it is first collected.
#include <algorithm>
#include <cstddef>
#include <future>
#include <thread>
#include <utility>

namespace hh::render {

#if defined(__EMSCRIPTEN__)
inline constexpr bool kJobsOnThreads = false;
#else
inline constexpr bool kJobsOnThreads = true;
#endif

// How many jobs to share a piece of work among, at most `most`.
inline unsigned JobWorkers(unsigned most) {
  if (!kJobsOnThreads) return 1;
  return std::clamp(std::thread::hardware_concurrency(), 1u, most);
}

// How many jobs to share `pieces` pieces of work among: at most `most` where there are threads; one
// a piece without them, since a job then runs only when it is collected, and a piece nobody has
// asked for yet should not hold up one that is needed now.
inline size_t JobShares(unsigned most, size_t pieces) {
  if (!kJobsOnThreads) return std::max<size_t>(1, pieces);
  return std::min<size_t>(JobWorkers(most), std::max<size_t>(1, pieces));
}

template <class F>
auto StartJob(F&& work) {
  return std::async(kJobsOnThreads ? std::launch::async : std::launch::deferred, std::forward<F>(work));
}

}  // namespace hh::render
