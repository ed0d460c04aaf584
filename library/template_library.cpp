#include "library/template_library.h"

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/system/files.h"
#include "platform/vb/error.h"
#include "platform/win/resource.h"

namespace brevanto {

// The bytes of the empty library, generated at build time.
extern const unsigned char kEtalonMarlith[];
extern const std::size_t kEtalonMarlithSize;

void RegisterTemplateResource() {
  win::RegisterResource(kTemplateResourceType, kTemplateResourceId,
                        std::vector<uint8_t>(kEtalonMarlith, kEtalonMarlith + kEtalonMarlithSize));
}

void WriteTemplateLibrary(const std::string& path) {
  const std::vector<uint8_t> bytes = win::LoadResData(kTemplateResourceId, kTemplateResourceType);
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  // Written whole beside the target, flushed to the disk with its folder and renamed over a file
  // already there in one step: a new library that the disk could not keep is an error now, not an
  // empty file found later.
  if (!sys::WriteFileAtomically(path, content)) {
    const std::string cause = sys::LastErrorCause();
    std::string todo;
    switch (sys::GetLastError()) {
      case sys::ERROR_DISK_FULL:
        todo = "make room on its disk, or choose another folder, and try again";
        break;
      case sys::ERROR_ACCESS_DENIED:
      case sys::ERROR_WRITE_PROTECT:
        todo = "choose a folder you may write in, or make this one writable, and try again";
        break;
      case sys::ERROR_PATH_NOT_FOUND:
        todo = "choose a folder that is there";
        break;
      default:
        todo = "try again, or choose another folder";
    }
    vb::Raise(vb::err::kPathFileAccessError, "The library " + path + " cannot be written" +
                                                 (cause.empty() ? "" : ": " + cause) + "; " + todo);
  }
}

}  // namespace brevanto
