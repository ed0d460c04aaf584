#pragma once
// The process-wide single instances of the add-in. The connection handler creates them in its
// order and the disconnection handler releases them in its order; the error service lives until
// the add-in is unloaded.

#include <memory>

namespace brevanto {

class CErrorHandler;
class CAppSettings;

extern std::unique_ptr<CErrorHandler> gErrorHandler;
extern std::unique_ptr<CAppSettings> gAppSettings;

// The application title: the project name, used as message box title and error source.
inline constexpr const char* kAppTitle = "Brevanto";

// The add-in's version: major, minor and revision.
inline constexpr int kAppMajor = 1;
inline constexpr int kAppMinor = 0;
inline constexpr int kAppRevision = 0;

}  // namespace brevanto
