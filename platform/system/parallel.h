#pragma once
// Work on independent items side by side: the files of a project read and parsed, written out,
// flushed. What the items share must be safe to read from several threads at once.

#include <cstddef>
#include <functional>

namespace sys {

// Runs work(0) ... work(count - 1), each once, on up to `threads` threads (the calling thread
// among them) and returns when all are done. When items throw, the exception of the first of
// them in order is thrown again, as a loop over the items would have stopped at it; the others
// are dropped. Without threads to spare the items simply run one after the other. The helping
// threads stay for later runs; an item may start a run of its own.
void ForEachInParallel(size_t count, const std::function<void(size_t)>& work, size_t threads);

// The same, with prepare(i) run on the calling thread, in order, before work(i) starts: the
// calling thread prepares while the others already work on what it has prepared, then joins them.
// An item whose preparation throws is not worked on and fails with that exception.
void ForEachInParallel(size_t count, const std::function<void(size_t)>& prepare,
                       const std::function<void(size_t)>& work, size_t threads);

// The threads worth using for work that keeps processors busy.
size_t ProcessorThreads();

}  // namespace sys
