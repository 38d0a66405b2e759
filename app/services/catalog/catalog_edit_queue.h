#pragma once
// The edits of one catalog item go out one after another: a FIFO lock and
// the serial of the item's latest edit (an edit that fails restores the old
// value only when no later edit of the item was made meanwhile).

#include "utils/async_lock.h"

namespace zelmora::catalog {

struct CatalogEditQueue {
  AsyncLock lock;
  quint64 latestSerial = 0;
};

}  // namespace zelmora::catalog
