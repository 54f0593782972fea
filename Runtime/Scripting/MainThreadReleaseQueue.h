#pragma once
// Natives that the runtime's finaliser thread reaches (a dropped coroutine handle, later curves, gradients,
// styles and keyboard requests) must not touch engine lists there: they queue the record's release here,
// and the main thread runs the queued releases at the start of each frame and before it releases a
// record itself. Queue order is kept.

#include <cstddef>

typedef void (*MainThreadRelease)(void* record);

// Any thread. The release runs later on the main thread with the record.
void QueueMainThreadRelease(MainThreadRelease release, void* record);
// Main thread: runs every release queued so far, in queue order, outside the queue's lock (a release may
// queue another; that one runs at the next drain). Answers how many ran.
size_t RunQueuedMainThreadReleases();
// Any thread.
size_t GetQueuedMainThreadReleaseCount();
