#pragma once
// A generated VB6 project of the shapes real code has (modules, classes and forms; procedures
// with continued lines, line numbers, #If copies of a declaration, attribute lines, one-line
// procedures, labels, comments continued into a blank line), for the benchmarks of the whole
// road.

#include <cstddef>
#include <filesystem>
#include <string>

namespace road {

struct ProjectShape {
  size_t bytes = 0;  // of code in all files together
  int files = 1;     // a module, a class and a form in turn
  // When above 0, each file stops at this many procedures instead of at its share of `bytes`.
  int procedures = 0;
  // Accented letters in some comments and strings, in Windows-1252, as most real projects have.
  bool ansi = false;
};

// Writes the project file Road.vbp and its components into `folder`; returns the bytes of code
// it holds (the files without their hidden headers).
size_t WriteProject(const std::filesystem::path& folder, const ProjectShape& shape);

// What a person does in the IDE to format the whole project, insert error handlers into it and
// remove them, as scenario scripts of the host, once the project is open and the add-in
// connected.
inline constexpr const char* kFormatScript =
    "form frmFormatText\n"
    "  choose ComModule Current Project   [Road]\n"
    "  press btmRun\n"
    "end\n"
    "click Brevanto/Code Formatter\n";
inline constexpr const char* kInsertForm =
    "form frmInsertErrorHandlerCode\n"
    "  choose ComInsertIN Current Project   [Road]\n"
    "  choose ComModule Standard\n"
    "  choose ComForm Standard\n"
    "  press btmBegin\n"
    "end\n";
// The insertion leaves a procedure written on one line unchanged and says so in a message box,
// which the person answers; a project formatted before has no such procedure left.
inline std::string InsertScript(bool oneLineProcedures) {
  return std::string(kInsertForm) + (oneLineProcedures ? "answer OK\n" : "") +
         "click Brevanto/Insert Error Handler Code\n";
}
inline constexpr const char* kRemoveScript =
    "form frmRemoveErrorHandlerCode\n"
    "  choose ComRemoveFrom Current Project   [Road]\n"
    "  press btmBegin\n"
    "end\n"
    "click Brevanto/Remove Error Handler Code\n";

}  // namespace road
