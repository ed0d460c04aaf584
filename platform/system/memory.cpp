#include "platform/system/memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace sys {

void PrefaultForWriting(void* data, size_t size) {
#ifdef MADV_POPULATE_WRITE
  // A block of a few pages is not worth the call.
  constexpr size_t kLeastPages = 8;
  static const uintptr_t page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + page - 1) & ~(page - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(page - 1);
  if (end <= begin || end - begin < kLeastPages * page) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
  (void)data;
  (void)size;
#endif
}

}  // namespace sys
