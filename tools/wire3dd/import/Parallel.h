// Independent pieces of work spread over a few threads. Each piece leaves its result in a
// place of its own, which the caller then reads in its own fixed order, so that nothing worked
// out depends on how many threads there are or which finished first.
#pragma once

#include <cstddef>
#include <functional>

// The most workers InParallel uses here: at least 1 (a machine of one core, or a build
// without threads), at most 8.
size_t ParallelWorkers();

// Calls work(item, worker) once for each item below count and returns when every call has
// returned and every thread is joined. Worker numbers are below ParallelWorkers(), and one
// number is held by one thread at a time, so scratch kept per worker needs no lock. Where no
// thread can be started, the calling thread does the work alone. An exception thrown by work
// ends the items not yet begun and is thrown again here.
void InParallel(size_t count, const std::function<void(size_t item, size_t worker)>& work);
