#pragma once
// The coroutine support library under one name, hh::co: <coroutine> where the standard library has
// it, the older <experimental/coroutine> of the browser toolchain's library otherwise.
#if __has_include(<coroutine>)
#include <coroutine>
namespace hh::co {
using std::coroutine_handle;
using std::suspend_always;
using std::suspend_never;
}  // namespace hh::co
#else
#include <experimental/coroutine>
namespace hh::co {
using std::experimental::coroutine_handle;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace hh::co
#endif
