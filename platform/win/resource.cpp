/*
 * Keeps resource bytes in the shared state, keyed by an upper-case type name and an id. Bytes come
 * from registration calls or a walk over a folder of type-named directories, and are served either
 * as copies or as pictures. Numeric types and picture formats map to the same names as the
 * strings, so a bitmap is found either way. Bitmap pictures read their size from the header and
 * are recorded by handle, which lets BitmapResourceOf map a handle back to its id.
 */
#include "platform/win/resource.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/vb/error.h"
#include "platform/win/state.h"

namespace win {

using detail::S;

namespace {

constexpr int32_t kResourceNotFound = 326;

std::string TypeName(const std::string& type) {
  std::string upper = type;
  // Upper-casing makes type names case-insensitive: "custom" and "CUSTOM" share one key.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string TypeName(int32_t type) {
  switch (type) {
    case kRtCursor:
      return "CURSOR";
    case kRtBitmap:
      return "BITMAP";
    case kRtIcon:
      return "ICON";
    case kRtString:
      return "STRING";
    case kRtRcData:
      return "RCDATA";
    default: {
      std::string name = std::to_string(type);
      // Other numeric types become "#" followed by the number, so 23 gives "#23".
      name.insert(name.begin(), '#');
      return name;
    }
  }
}

const std::vector<uint8_t>& Find(const std::string& type, int32_t id) {
  auto& resources = S().resources;
  auto it = resources.find({type, id});
  if (it == resources.end()) {
    // The error names only the id, even when the id exists under another type.
    vb::Raise(kResourceNotFound, "Resource with identifier '" + std::to_string(id) + "' not found");
  }
  return it->second;
}

int32_t ReadInt32(const std::vector<uint8_t>& b, size_t at) {
  // Little-endian; the bytes must hold at least at + 4 entries.
  return static_cast<int32_t>(
      static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
      (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24));
}

// The size of a bitmap, from its file header or from a bare bitmap header as resources hold it.
void ReadBitmapSize(const std::vector<uint8_t>& b, int32_t* width, int32_t* height) {
  size_t header = 0;
  // Data starting with "BM" has a 14-byte file header before the bitmap header, while bare
  // resource data starts at 0. The width is 4 bytes into the header and the height 8 bytes in, and
  // a negative height counts by its size. Data too short for that leaves both outputs unchanged.
  if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M') header = 14;
  if (b.size() < header + 12) return;
  *width = ReadInt32(b, header + 4);
  *height = std::abs(ReadInt32(b, header + 8));
}

}  // namespace

void RegisterResource(const std::string& type, int32_t id, std::vector<uint8_t> bytes) {
  S().resources[{TypeName(type), id}] = std::move(bytes);
}

void RegisterResource(int32_t type, int32_t id, std::vector<uint8_t> bytes) {
  S().resources[{TypeName(type), id}] = std::move(bytes);
}

void ClearResources() {
  S().resources.clear();
}

void RegisterResourceFolder(const std::string& folder) {
  std::error_code ec;
  for (const auto& typeDir : std::filesystem::directory_iterator(folder, ec)) {
    // Errors go to ec instead of throwing, so a missing folder simply yields no entries.
    if (!typeDir.is_directory(ec)) continue;
    const std::string type = typeDir.path().filename().string();
    for (const auto& file : std::filesystem::directory_iterator(typeDir.path(), ec)) {
      if (!file.is_regular_file(ec)) continue;
      const std::string stem = file.path().stem().string();
      // Only file stems of one to nine digits are taken, which keeps stoi within int. "101.bin"
      // registers id 101 under its directory's name.
      if (stem.empty() || stem.size() > 9 ||
          stem.find_first_not_of("0123456789") != std::string::npos)
        continue;
      std::ifstream in(file.path(), std::ios::binary);
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
      RegisterResource(type, std::stoi(stem), std::move(bytes));
    }
  }
}

std::vector<uint8_t> LoadResData(int32_t id, const std::string& type) {
  return Find(TypeName(type), id);
}

std::vector<uint8_t> LoadResData(int32_t id, int32_t type) {
  return Find(TypeName(type), id);
}

Picture LoadResPicture(int32_t id, int32_t format) {
  std::string type;
  switch (format) {
    case kResBitmap:
      type = "BITMAP";
      break;
    case kResIcon:
      type = "ICON";
      break;
    case kResCursor:
      type = "CURSOR";
      break;
    default:
      // An unknown format raises error 5 before any lookup.
      vb::Raise(vb::err::kInvalidProcedureCall);
  }
  Picture picture;
  picture.data = Find(type, id);
  picture.resourceId = id;
  // Each load takes a fresh handle, even for the same id.
  picture.handle = S().nextPictureHandle++;
  if (format == kResBitmap) {
    ReadBitmapSize(picture.data, &picture.width, &picture.height);
    // Only bitmaps are recorded, so BitmapResourceOf gives 0 for icons, cursors and unknown
    // handles.
    S().pictureResources[picture.handle] = id;
  }
  return picture;
}

int32_t BitmapResourceOf(int32_t handle) {
  const auto found = S().pictureResources.find(handle);
  return found == S().pictureResources.end() ? 0 : found->second;
}

}  // namespace win
