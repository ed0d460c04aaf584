#pragma once
// Memory that is about to be filled.

#include <cstddef>
#include <string>

namespace sys {

// Makes the pages of [data, data + size) present for writing in one call, before a large block
// is filled. On some machines, virtual ones above all, the first touch of each fresh page traps
// at a cost of several microseconds, where this costs a fraction of one; pages already present
// cost next to nothing. Only whole pages inside the block are touched, and their contents are
// left as they are. A hint: where the system cannot, nothing happens.
void PrefaultForWriting(void* data, size_t size);

// Asks the system to back [data, data + size), a block of megabytes about to be filled, with its
// large pages as they are first written (only the large pages that lie whole inside it): one
// trap for 2 MB instead of one per 4 KB, which on virtual machines costs several microseconds
// each. A hint: where the system cannot, nothing happens.
void LayOnLargePages(void* data, size_t size);

// Grows `text` to `size` bytes without filling what it adds, for text that is written right
// after: a fill would be a pass over the memory for nothing. The bytes added hold whatever the
// block held until they are written. A size below the text's own cuts it, as resize does.
void GrowForOverwrite(std::string& text, size_t size);

// Sets the heap of a process that holds whole projects: called once at its start, before it
// starts a thread.
// - A block up to 1 MB (a component's text) comes from the heap: a mapping of its own would
//   be fresh pages at every file read, saved or rewritten, and each unmapping stops the
//   processors of the open's and save's helper threads. A larger block still gets a mapping,
//   so that the old copies of a large module's text go back as it grows.
// - The heap's next `reserve` bytes are laid on the system's large pages (transparent huge
//   pages), where it has them. A process that loads a project writes tens of megabytes it has
//   never written; on small pages each 4 KB of it traps at its first writing, which on virtual
//   machines costs several microseconds, far more than the work of filling it. On large pages
//   one trap serves 2 MB. Only address room is taken: memory comes as it is written. The heap
//   keeps what it is given back up to the reserve, instead of returning it at each free. The
//   reserve is smaller under a data limit (a quarter of it at most), and there is none where
//   the system accounts strictly for the memory it promises. It serves the main thread; the
//   helper threads keep heaps of their own, on small pages: sharing the one heap, they would
//   wait for each other's blocks, which costs more than the first touches of their pages.
// Returns whether the heap now lies on large pages: false where the system has none, or the
// heap is not the C library's (under a sanitizer).
bool SetUpHeapForProjects(size_t reserve = size_t{512} << 20);

}  // namespace sys
