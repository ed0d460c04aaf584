#pragma once
// CShell: asks the shell to write a mail, open or explore a folder, launch a program, open a
// document with its file type's verb, open a link and show a file's property sheet. Every
// failure is raised to the caller as a numbered error of the class; nothing is kept between calls.
// It stands beside the error dialog, whose Send opens its mail link through OpenUrl: the error
// service shows that dialog, so the shell operations it needs live in the service's own room.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/vb/variant.h"

namespace brevanto {

class CShell {
 public:
  static constexpr int32_t kFileNotFound = 18041;
  static constexpr int32_t kPathNotFound = 18042;
  static constexpr int32_t kOutOfMemory = 18044;
  static constexpr int32_t kDllNotFound = 18045;
  static constexpr int32_t kSharingViolation = 18046;
  static constexpr int32_t kIncompleteAssociation = 18047;
  static constexpr int32_t kDdeTimeout = 18048;
  static constexpr int32_t kDdeFailed = 18049;
  static constexpr int32_t kDdeBusy = 18050;
  static constexpr int32_t kNoAssociation = 18051;
  static constexpr int32_t kInvalidExe = 18052;
  static constexpr int32_t kCannotCreateProcess = 18053;
  static constexpr int32_t kCannotShowProperties = 18054;
  static constexpr int32_t kComponentFailure = 18055;

  // Opens a new mail through a mailto link; the address and every field are percent-encoded.
  void CreateNewMailMessage(const std::string& recipientAddress,
                            const std::string& ccRecipientAddress = {},
                            const std::string& subject = {}, const std::string& body = {});
  void ExploreFolder(const std::string& folderName);
  // Starts the program itself, never through a command interpreter: the path names the one
  // file that was found, and the parameters reach it as its arguments (split as a Windows
  // program splits its command line). With waitToFinish the call returns when it has ended.
  void LaunchProgram(const std::string& pathFileName, const vb::Variant& parameters = {},
                     bool waitToFinish = false, const std::string& startDirectory = {});
  // Opens the file with the verb its file type declares below HKEY_LOCAL_MACHINE\SOFTWARE\Classes
  // (read only), else "open".
  void OpenDocument(const std::string& pathFileName);
  void OpenFolder(const std::string& folderName);
  void OpenUrl(const std::string& url);
  void ShowProperties(const std::string& pathFileName, int32_t hwndOwner = 0);
};

// The pieces of CShell that do not need the shell.

// The mailto link: "mailto:", the address, then the fields subject, cc and body that are not
// empty, the first after "?", the others after "&". Everything but unreserved characters is
// percent-encoded ("@" and "," of the address stay), so no text can add or change a field.
std::string MailToLink(std::string_view recipientAddress, std::string_view ccRecipientAddress,
                       std::string_view subject, std::string_view body);
// The block a shell failure code is raised as, 0 for none. The short table serves mail and
// links, the full one the rest.
int32_t ShellFailureBlock(int code, bool fullTable);
// The working folder a launched program gets: its own folder with the final separator, or ""
// for a bare name.
std::string ProgramFolder(std::string_view pathFileName);
// The verb a document is opened with, from its file type's keys (see OpenDocument).
std::string DocumentVerb(std::string_view pathFileName);

}  // namespace brevanto
