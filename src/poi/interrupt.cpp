/*
 * Keeps one process-wide flag that RequestInterrupt sets, InterruptRequested reads and
 * ClearInterrupt resets, all with relaxed atomic operations.
 */
#include "poi/interrupt.h"

#include <atomic>

namespace poi {
namespace {

std::atomic<bool> requested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

}  // namespace

void RequestInterrupt() noexcept { requested.store(true, std::memory_order_relaxed); }
bool InterruptRequested() noexcept { return requested.load(std::memory_order_relaxed); }
void ClearInterrupt() noexcept { requested.store(false, std::memory_order_relaxed); }

}  // namespace poi
