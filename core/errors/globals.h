#pragma once
// The add-in's title and version, and its one error service: the connection handler creates the
// service before anything else and it lives until the add-in is unloaded.

#include <memory>

namespace brevanto {

class CErrorHandler;

extern std::unique_ptr<CErrorHandler> gErrorHandler;

// The application title: the project name, used as message box title and error source.
inline constexpr const char* kAppTitle = "Brevanto";

// The add-in's version: major, minor and revision.
inline constexpr int kAppMajor = 1;
inline constexpr int kAppMinor = 0;
inline constexpr int kAppRevision = 0;

}  // namespace brevanto
