#include "library/component_transfer.h"

#include <filesystem>
#include <memory>

#include "core/dialogs/mfunctions.h"
#include "core/errors/globals.h"
#include "core/errors/traced.h"
#include "library/component_header.h"
#include "library/stored_kind.h"
#include "library/work_folder.h"
#include "platform/forms/control.h"
#include "platform/forms/msgbox.h"
#include "platform/system/files.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/project.h"
#include "platform/vbide/vbe.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto::mFunctions {

namespace {

constexpr const char* kObject = "mFunctions";
constexpr const char* kCrLf = "\r\n";

// The IDE's errors that it describes fully in their text.
constexpr int32_t kDescribedErrors[] = {50058, 59999};

// The position of `find` in `text` from `from`, ignoring the case of ASCII letters; npos when
// it is not there.
size_t FindNoCase(std::string_view text, std::string_view find, size_t from = 0) {
  if (find.empty() || text.size() < find.size()) return std::string_view::npos;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (size_t i = from; i + find.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < find.size() && lower(text[i + k]) == lower(find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::string_view::npos;
}

// The file name of a path without its folder ("\" and "/" both separate).
std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string RestoreFailure(const std::string& name, const vb::Error& error) {
  for (int32_t number : kDescribedErrors)
    if (error.Number() == number) return "Object : " + name + kCrLf + error.Description();
  return "Object : " + name + kCrLf + "Number : " + std::to_string(error.Number()) + kCrLf +
         error.Description();
}

}  // namespace

std::string GetFile(const std::string& path) {
  std::string bytes;
  if (sys::FileLength(path) < 1 || !sys::ReadWholeFile(path, &bytes)) return {};
  return vb::AnsiToUtf8(bytes);
}

void PutFile(const std::string& path, const std::string& text) {
  if (!sys::WriteWholeFile(path, vb::Utf8ToAnsi(text)))
    vb::Raise(vb::err::kPathFileAccessError, {}, kObject);
}

int32_t CheckVBAorVBForm(std::string_view header) {
  if (vb::InStr(header, "Begin VB.Form ", vb::Compare::Text) > 1) return kFormVB;
  if (vb::InStr(header, "Begin VB.MDIForm ", vb::Compare::Text) > 1) return kFormMDI;
  return kFormVBA;
}

bool FindComponentName(vbide::VBE& vbInstance, const std::string& name) {
  try {
    std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
    return project && project->VBComponents().Item(name) != nullptr;
  } catch (const vb::Error&) {
    return false;
  }
}

void ImportRecordFileObjectToTblList(CSQLTrees& trees, const std::string& connName,
                                     const std::string& path, int32_t nodeId) {
  std::string ext, title, text, binary, kind, plain;
  std::string_view attribute;
  TracedProc proc(kObject, "ImportRecordFileObjectToTblList");
  proc.Run({
      [&] {
        const std::string_view fileName = FileNameOf(path);
        const size_t dot = fileName.rfind('.');
        if (dot == std::string_view::npos) return;
        ext = vb::UCase(fileName.substr(dot + 1));
        title = std::string(fileName.substr(0, dot));
      },
      [&] {
        if (ext == "TXT") {
          plain = GetFile(path);
          return;
        }
        const StoredKind* stored = FindStoredKind(ext);
        // An MDI form is read as a form; the other kinds are read under their own extension.
        if (stored == nullptr || ext == "FRD") return;
        text = GetFile(path);
        attribute = stored->attribute;
        kind = ext;
        if (ext == "FRM" && CheckVBAorVBForm(text) == kFormMDI) {
          kind = "FRD";
        } else if (!stored->companionExt.empty()) {
          std::string extension = vb::LCase(stored->companionExt);
          extension.insert(extension.begin(), '.');
          const std::filesystem::path companion =
              vbide::FindCompanionFile(sys::NativePath(path), extension);
          if (!companion.empty()) binary = GetFile(companion.string());
        }
      },
      [&] {
        // A name the record cannot hold is refused before anything is written.
        if (kind.empty() || vb::Len(title) <= kMaxNameObj) return Flow::Next;
        forms::MsgBox("The file name \"" + title + "\" is longer than the " +
                          std::to_string(kMaxNameObj) + " characters a record holds as its name.",
                      forms::vbOKOnly + forms::vbExclamation, kAppTitle);
        return Flow::Exit;
      },
      [&] {
        const std::shared_ptr<CSQLTree>& tree = trees.item(connName);
        const size_t p = FindNoCase(text, attribute);
        if (p == std::string::npos) {
          tree->UpdateListFragment(nodeId, {}, {}, {}, {}, {}, plain);
          return;
        }
        const size_t e = text.find(kCrLf, p + attribute.size());
        if (e == std::string::npos) return;
        // Every component column is written, an empty companion too, so that the record never
        // restores a companion of the component it held before.
        tree->SetListColumns(nodeId, ListColumns{.TitleObj = text.substr(0, e + 2),
                                                 .TextObj = text.substr(e + 2),
                                                 .CompObj = binary,
                                                 .NameObj = title,
                                                 .ClassObj = kind});
      },
  });
}

std::string InsertObjectInUserProject(CSQLTrees& trees, const std::string& connName,
                                      vbide::VBE& vbInstance, int32_t nodeId, bool question) {
  std::string result;
  std::string text, titleObj, textObj, compObj, nameObj, classObj, notes;
  const StoredKind* kind = nullptr;
  std::string newName;
  std::string sourceFile;
  TracedProc proc(kObject, "InsertObjectInUserProject");
  proc.Run({
      [&] {
        trees.item(connName)->GetRecordsetFromList(nodeId, text, titleObj, textObj, compObj,
                                                   nameObj, classObj, notes);
      },
      [&] {
        kind = FindStoredKind(classObj);
        return kind ? Flow::Next : Flow::Exit;
      },
      [&] {
        if (kind->classObj != "FRM" || CheckVBAorVBForm(titleObj) != kFormVBA) return Flow::Next;
        if (!question) {
          myBreak(17, nameObj, "", "");
          result = "Click Yes to continue";
        }
        return Flow::Exit;
      },
      [&] {
        // The name becomes a file name in the work folder: a record from someone else's library
        // names no path.
        if (IsComponentIdentifier(nameObj)) return Flow::Next;
        result = "Object : " + nameObj + kCrLf +
                 "The name stored in the library is not a valid component name.";
        return Flow::Exit;
      },
      [&] {
        newName = nameObj;
        for (int32_t k = 1; FindComponentName(vbInstance, newName); ++k)
          newName = nameObj + std::to_string(k);
      },
      [&] {
        if (newName == nameObj) return Flow::Next;
        if (question && forms::MsgBox("Name \"" + nameObj + "\" is already used in the project." +
                                          kCrLf + "It will be replaced with the name \"" + newName +
                                          "\"." + kCrLf + "Do you agree ?",
                                      forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2,
                                      kAppTitle) == forms::vbNo)
          return Flow::Exit;
        titleObj = RenameInHeader(titleObj, nameObj, newName);
        return Flow::Next;
      },
      [&] {
        const WorkFolder folder = WorkFolder::Create();
        auto file = [&](std::string_view ext) {
          return folder.File(newName + "." + std::string(ext));
        };
        if (!kind->companionExt.empty() && (!compObj.empty() || kind->classObj == "DOB"))
          PutFile(file(kind->companionExt), compObj);
        sourceFile = file(kind->restoreExt);
        PutFile(sourceFile, titleObj + textObj);
      },
      [&] {
        try {
          std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
          if (!project) vb::Raise(vb::err::kObjectVariableNotSet);
          project->VBComponents().Import(sourceFile);
          std::shared_ptr<vbide::VBComponent> component = project->VBComponents().Item(newName);
          component->Activate();
          if (std::shared_ptr<vbide::CodeModule> module = component->CodeModule())
            module->CodePane()->Show();
        } catch (const vb::Error& e) {
          vb::Err().Clear();
          result = RestoreFailure(newName, e);
        }
      },
  });
  return result;
}

}  // namespace brevanto::mFunctions
