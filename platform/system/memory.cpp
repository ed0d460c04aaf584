#include "platform/system/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace sys {

#if !defined(__cpp_lib_string_resize_and_overwrite) && defined(__GLIBCXX__) && \
    _GLIBCXX_USE_CXX11_ABI
namespace {

// Before resize_and_overwrite (C++23) the only way to set a string's length without a fill is the
// library's own setter, which it keeps private; an explicit instantiation may name it.
using LengthSetter = void (std::string::*)(std::string::size_type);
LengthSetter StringLengthSetter();
template <LengthSetter setter>
struct ExposeLengthSetter {
  friend LengthSetter StringLengthSetter() { return setter; }
};
template struct ExposeLengthSetter<&std::string::_M_set_length>;

}  // namespace
#endif

void GrowForOverwrite(std::string& text, size_t size) {
  if (size <= text.size()) {
    text.resize(size);
    return;
  }
#if defined(__cpp_lib_string_resize_and_overwrite)
  text.resize_and_overwrite(size, [](char*, size_t n) { return n; });
#elif defined(__GLIBCXX__) && _GLIBCXX_USE_CXX11_ABI
  text.reserve(size);
  (text.*StringLengthSetter())(size);
#else
  text.resize(size);
#endif
}

#ifdef MADV_HUGEPAGE
namespace {

// The size of the system's large pages when it lays anonymous memory on them on request, or 0.
size_t LargePageSize() {
  std::ifstream enabled("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string modes;
  if (!std::getline(enabled, modes) || modes.find("[never]") != std::string::npos) return 0;
  size_t size = 0;
  std::ifstream("/sys/kernel/mm/transparent_hugepage/hpage_pmd_size") >> size;
  return size != 0 && (size & (size - 1)) == 0 ? size : size_t{2} << 20;
}

}  // namespace
#endif

void LayOnLargePages(void* data, size_t size) {
#ifdef MADV_HUGEPAGE
  static const uintptr_t large = LargePageSize();
  if (large == 0) return;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + large - 1) & ~(large - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + size) & ~(large - 1);
  if (end <= begin) return;
  ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
#else
  (void)data;
  (void)size;
#endif
}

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

// The C library's heap; a sanitizer's heap is its own and is left as it is.
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE) && !defined(__SANITIZE_ADDRESS__) && \
    !defined(__SANITIZE_THREAD__)
namespace {

// How much of `wanted` the heap may take as address room: none under strict accounting, where
// room taken is memory promised that the process may never use; and no more than a quarter of
// the process's data limit, which counts room as if it were used.
size_t ReserveAllowed(size_t wanted) {
  int accounting = 0;
  std::ifstream("/proc/sys/vm/overcommit_memory") >> accounting;
  if (accounting == 2) return 0;
  rlimit data{};
  if (::getrlimit(RLIMIT_DATA, &data) == 0 && data.rlim_cur != RLIM_INFINITY)
    return std::min<size_t>(wanted, data.rlim_cur / 4);
  return wanted;
}

}  // namespace

bool SetUpHeapForProjects(size_t reserve) {
  ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
  const size_t large = LargePageSize();
  reserve = ReserveAllowed(reserve);
  if (large == 0 || reserve < 2 * large) return false;
  // The reserve is taken from the heap as one block, marked and given back: the heap then
  // serves the following blocks from it. A trim would hand it back to the system at once.
  constexpr int kDefaultMmapMax = 65536;
  ::mallopt(M_MMAP_MAX, 0);
  void* block = std::malloc(reserve);
  ::mallopt(M_MMAP_MAX, kDefaultMmapMax);
  if (block == nullptr) return false;
  const uintptr_t begin = (reinterpret_cast<uintptr_t>(block) + large - 1) & ~(large - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(block) + reserve) & ~(large - 1);
  const bool laid = ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE) == 0;
  // Not laid, the room goes back to the system with the free, as it would have without the call.
  if (laid)
    ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<size_t>(reserve + large, INT_MAX)));
  std::free(block);
  return laid;
}
#else
bool SetUpHeapForProjects(size_t /*reserve*/) {
  return false;
}
#endif

}  // namespace sys
