#include "library/template_library.h"

#include <cstddef>
#include <filesystem>
#include <system_error>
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
  const std::string target = sys::NativePath(path);
  // A name of our own beside the target: a file the person has does not get in the way.
  std::string temporary;
  for (int n = 0; temporary.empty() || sys::FindFirst(temporary); ++n)
    temporary = target + ".new" + (n == 0 ? std::string() : std::to_string(n));
  const std::string_view content(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (!sys::WriteWholeFile(temporary, content)) {
    sys::DeleteFile(temporary);
    vb::Raise(vb::err::kPathFileAccessError, "The library " + path + " cannot be written");
  }
  // The rename replaces a file already there in one step.
  std::error_code ec;
  std::filesystem::rename(temporary, target, ec);
  if (ec) {
    sys::DeleteFile(temporary);
    vb::Raise(vb::err::kPathFileAccessError, "The library " + path + " cannot be written");
  }
}

}  // namespace brevanto
