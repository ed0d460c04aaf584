#pragma once
// Memory that is about to be filled.

#include <cstddef>

namespace sys {

// Makes the pages of [data, data + size) present for writing in one call, before a large block
// is filled. On some machines, virtual ones above all, the first touch of each fresh page traps
// at a cost of several microseconds, where this costs a fraction of one; pages already present
// cost next to nothing. Only whole pages inside the block are touched, and their contents are
// left as they are. A hint: where the system cannot, nothing happens.
void PrefaultForWriting(void* data, size_t size);

}  // namespace sys
