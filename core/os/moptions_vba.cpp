/*
 * Reads the VBA editor's tab width from the current user's registry and returns -1 when the key or
 * the value cannot be read. It asks for the value's size first and then reads its bytes, all
 * inside TracedProc and ResumeNext.
 */
#include "core/os/moptions_vba.h"

#include <vector>

#include "core/errors/traced.h"
#include "platform/registry/registry.h"

namespace brevanto::mOptionsVBA {

int16_t GetVBEEditorTabWidth() {
  int16_t result = -1;
  TracedProc proc("mOptionsVBA", "GetVBEEditorTabWidth");
  proc.Run([&] {
    ResumeNext([&] {
      reg::HKEY key = 0;
      if (reg::RegOpenKeyEx(reg::HKEY_CURRENT_USER, "Software\\Microsoft\\VBA\\6.0\\Common", 0,
                            reg::KEY_READ, &key) != reg::ERROR_SUCCESS)
        return;
      reg::DWORD type = 0;
      reg::DWORD size = 0;
      // A null buffer asks only for the size. A zero size skips the second query, so data[0] is
      // never read from an empty vector.
      if (reg::RegQueryValueEx(key, "TabWidth", &type, nullptr, &size) == reg::ERROR_SUCCESS &&
          size > 0) {
        std::vector<std::uint8_t> data(size);
        if (reg::RegQueryValueEx(key, "TabWidth", &type, data.data(), &size) == reg::ERROR_SUCCESS)
          result = data[0];  // the low byte of the stored number
      }
      // Reached after either query outcome, so an opened key is closed.
      reg::RegCloseKey(key);
    });
  });
  return result;
}

}  // namespace brevanto::mOptionsVBA
