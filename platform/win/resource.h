#pragma once
// Resources of the add-in library: bitmaps and binary data by type and id, registered by the
// library when it loads, read back the way VB's LoadResData and LoadResPicture do.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/win/types.h"

namespace win {

// Resource types by number, as LoadResData accepts them.
inline constexpr int32_t kRtCursor = 1;
inline constexpr int32_t kRtBitmap = 2;
inline constexpr int32_t kRtIcon = 3;
inline constexpr int32_t kRtString = 6;
inline constexpr int32_t kRtRcData = 10;

// LoadResPicture formats.
inline constexpr int32_t kResBitmap = 0;  // vbResBitmap
inline constexpr int32_t kResIcon = 1;    // vbResIcon
inline constexpr int32_t kResCursor = 2;  // vbResCursor

// Registers (or replaces) a resource. Type names compare without regard to case; the numbered
// types are "CURSOR", "BITMAP", "ICON", "STRING" and "RCDATA".
void RegisterResource(const std::string& type, int32_t id, std::vector<uint8_t> bytes);
void RegisterResource(int32_t type, int32_t id, std::vector<uint8_t> bytes);
void ClearResources();
// Registers every resource kept in a folder as files: one sub-folder per type ("BITMAP",
// "CUSTOM" ...) holding one file per resource, named by its id ("112.bmp"). Entries of another
// shape are passed over; a folder that cannot be read registers nothing.
void RegisterResourceFolder(const std::string& folder);

// The bytes of the resource; run-time error 326 when there is none.
std::vector<uint8_t> LoadResData(int32_t id, const std::string& type);
std::vector<uint8_t> LoadResData(int32_t id, int32_t type);
// A new picture (with a handle of its own) of the bitmap, icon or cursor `id`; its size is read
// from a bitmap's header. Run-time error 326 when there is none.
Picture LoadResPicture(int32_t id, int32_t format = kResBitmap);
// The bitmap resource a picture handle of LoadResPicture shows, 0 for any other handle: what a
// person sees of a picture when there is no screen.
int32_t BitmapResourceOf(int32_t handle);

}  // namespace win
