/*
 * Turns component files that the IDE writes into library records, and turns records back into
 * components of the open project. ReadComponent splits a file's text at the line holding its
 * kind's attribute into a header and a body. It then checks the name and gathers at most one
 * companion file into a StoredComponent. InsertObjectInUserProject goes the other way: it writes a
 * record's header, body and companion into a work folder and imports the result. The traced
 * procedures run as lists of steps, where a step returning Flow::Exit ends the run. GetFile and
 * PutFile convert between the ANSI code page on disk and UTF-8 in memory.
 */
#include "library/component_transfer.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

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
#include "platform/vb/text.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/project.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/vbe.h"
#include "storage/csql_tree.h"
#include "storage/csql_trees.h"

namespace brevanto {
namespace mFunctions {

namespace {

// The object name that this file's procedures are traced under, and the source that PutFile gives
// its raised error.
constexpr const char* kObject = "mFunctions";
// ReadComponent's "e + 2" relies on this separator being two characters long.
constexpr const char* kCrLf = "\r\n";

// The IDE's errors that it describes fully in their text.
constexpr int32_t kDescribedErrors[] = {50058, 59999};

// The position of `find` in `text` from `from`, ignoring the case of ASCII letters; npos when
// it is not there.
size_t FindNoCase(std::string_view text, std::string_view find, size_t from = 0) {
  // An empty `find` is reported as absent, not as a match at `from`; a `from` past the end simply
  // skips the loop.
  if (find.empty() || text.size() < find.size()) return std::string_view::npos;
  for (size_t i = from; i + find.size() <= text.size(); ++i) {
    size_t k = 0;
    while (k < find.size() && vb::AsciiLower(text[i + k]) == vb::AsciiLower(find[k])) ++k;
    if (k == find.size()) return i;
  }
  return std::string_view::npos;
}

// The file name of a path without its folder ("\" and "/" both separate).
std::string_view FileNameOf(std::string_view path) {
  size_t slash = path.find_last_of("\\/");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// For the errors in kDescribedErrors the description stands alone. Any other error adds a "Number
// : n" line between the object and its description.
std::string RestoreFailure(const std::string& name, const vb::Error& error) {
  for (int32_t number : kDescribedErrors)
    if (error.Number() == number) return "Object : " + name + kCrLf + error.Description();
  return "Object : " + name + kCrLf + "Number : " + std::to_string(error.Number()) + kCrLf +
         error.Description();
}

}  // namespace

std::string GetFile(const std::string& path) {
  std::string bytes;
  // A zero-length file and a failed read both give "", so a caller cannot tell them apart.
  if (sys::FileLength(path) < 1 || !sys::ReadWholeFile(path, &bytes)) return {};
  return vb::AnsiToUtf8(bytes);
}

void PutFile(const std::string& path, const std::string& text) {
  // The text goes back to the ANSI code page before writing. A failed write raises a path/file
  // access error under kObject.
  if (!sys::WriteWholeFile(path, vb::Utf8ToAnsi(text)))
    vb::Raise(vb::err::kPathFileAccessError, {}, kObject);
}

int32_t CheckVBAorVBForm(std::string_view header) {
  // InStr counts from 1 and returns 0 when the text is absent; the comparison ignores case. Forms
  // are checked before MDI forms, and anything else, empty text included, counts as a VBA form.
  if (vb::InStr(header, "Begin VB.Form ", vb::Compare::Text) > 1) return kFormVB;
  if (vb::InStr(header, "Begin VB.MDIForm ", vb::Compare::Text) > 1) return kFormMDI;
  return kFormVBA;
}

bool FindComponentName(vbide::VBE& vbInstance, const std::string& name) {
  try {
    // Having no active project, or a lookup that raises, both count as the name being free.
    std::shared_ptr<vbide::VBProject> project = vbInstance.ActiveVBProject();
    return project && project->VBComponents().Item(name) != nullptr;
  } catch (const vb::Error&) {
    return false;
  }
}

// The default button is No, and any answer other than No counts as agreement.
bool AgreesToRename(const std::string& name, const std::string& newName) {
  return forms::MsgBox("Name \"" + name + "\" is already used in the project." + kCrLf +
                           "It will be replaced with the name \"" + newName + "\"." + kCrLf +
                           "Do you agree ?",
                       forms::vbYesNo + forms::vbQuestion + forms::vbDefaultButton2,
                       kAppTitle) != forms::vbNo;
}

namespace {

// The kind of a component file by its extension, "" for none; a form whose header describes an
// MDI form is one.
std::string KindOfFile(std::string_view ext, std::string_view text) {
  // `ext` arrives uppercased. For example, "FRM" with a header holding "Begin VB.MDIForm " gives
  // "FRD", while an actual ".frd" file gives "".
  const StoredKind* stored = FindStoredKind(ext);
  // An MDI form is read as a form; the other kinds are read under their own extension.
  if (stored == nullptr || ext == "FRD") return {};
  if (ext == "FRM" && CheckVBAorVBForm(text) == kFormMDI) return "FRD";
  return std::string(ext);
}

// The companion a restore writes beside the component: the extension its designer refers to
// (FRX for "Form1.frx":0000), else the kind's own.
std::string RestoredCompanionExt(const StoredKind& kind, std::string_view header) {
  // The first reference decides. For "Form1.frx" the text after the last dot gives "FRX"; a name
  // without a dot is uppercased whole, since npos + 1 is 0.
  const std::vector<CompanionReference> references = CompanionReferences(header);
  if (references.empty()) return std::string(kind.companionExt);
  const std::string_view name = references.front().name;
  return vb::UCase(name.substr(name.rfind('.') + 1));
}

void Refuse(const std::string& why) {
  forms::MsgBox(why, forms::vbOKOnly + forms::vbExclamation, kAppTitle);
}

}  // namespace

// `why` is written only when the name is refused, so a caller's earlier text survives a pass.
bool NameFitsLibrary(std::string_view name, std::string& why) {
  const int32_t length = vb::Len(name);
  if (length <= kLongestStoredName) return true;
  why = "Its name \"" + std::string(name) + "\" has " + std::to_string(length) +
        " characters, and a library keeps at most " + std::to_string(kLongestStoredName) +
        " of a component's name: give the component a shorter name to store it.";
  return false;
}

std::optional<StoredComponent> ReadComponent(std::string_view text, std::string_view kind,
                                             std::string_view fileTitle, const std::string& folder,
                                             std::string& why) {
  // An unknown kind is refused before the text is even looked at.
  const StoredKind* stored = FindStoredKind(kind);
  if (stored == nullptr) {
    why = "It is no component the library can keep.";
    return std::nullopt;
  }
  // A file checked out with other line breaks holds the same component.
  const std::string whole = WithCrLf(text);
  // The attribute is found ignoring case, and `e` is the CRLF that ends its line. The header keeps
  // everything through that CRLF, and the body is the rest.
  const size_t p = FindNoCase(whole, stored->attribute);
  const size_t e =
      p == std::string::npos ? std::string::npos : whole.find(kCrLf, p + stored->attribute.size());
  if (e == std::string::npos) {
    why = "It has no \"" + std::string(stored->attribute) +
          "\" line ending its header, as a component file that the IDE writes has.";
    return std::nullopt;
  }
  StoredComponent component;
  component.ClassObj = stored->classObj;
  std::string header = whole.substr(0, e + 2);
  component.TextObj = whole.substr(e + 2);
  // A header without a name falls back to the file's title.
  component.NameObj = HeaderName(header).value_or(std::string(fileTitle));
  // A name longer than the library keeps is told so first, whatever else it breaks: a name VB
  // read from a file may be longer than an identifier may be.
  if (!NameFitsLibrary(component.NameObj, why)) return std::nullopt;
  if (!IsComponentIdentifier(component.NameObj)) {
    why = "\"" + component.NameObj +
          "\" is not a valid component name: a letter, then letters, digits or \"_\", at most "
          "255 characters.";
    return std::nullopt;
  }
  const std::vector<std::string> companions = CompanionNames(header);
  std::string companion;
  // For two companions the reason reads 'It refers to 2 companion files ("a.frx", "b.frx"), and a
  // record keeps one.'
  if (companions.size() > 1) {
    std::string named;
    for (const std::string& name : companions)
      named += (named.empty() ? "\"" : ", \"") + name + "\"";
    why = "It refers to " + std::to_string(companions.size()) + " companion files (" + named +
          "), and a record keeps one.";
    return std::nullopt;
  }
  if (companions.size() == 1) {
    // A companion in a sub-folder of the component's folder is read from there; the record
    // keeps it as the component's own, beside it.
    if (!vbide::IsLocalReference(companions.front())) {
      why =
          "It refers to its companion file \"" + companions.front() + "\" outside its own folder.";
      return std::nullopt;
    }
    const std::filesystem::path found =
        vbide::ResolveReference(folder.empty() ? "." : folder, companions.front());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(found, ec)) {
      why = "It refers to its companion file \"" + companions.front() +
            "\", which is not in its folder: restored, it would name a file that is not there.";
      return std::nullopt;
    }
    companion = found.string();
    // The header is rewritten so that its references name the companion after the component, as a
    // restore writes it.
    header = PointCompanionsAt(header, component.NameObj);
  } else if (stored->companionByPath) {
    companion =
        sys::FindNameNoCase(folder, std::string(fileTitle) + "." + vb::LCase(stored->companionExt));
    if (!companion.empty() && !folder.empty())
      companion = sys::NativePath(folder + "/" + companion);
  }
  // An unreadable companion leaves CompObj empty rather than failing the read.
  if (!companion.empty()) component.CompObj = GetFile(companion);
  component.TitleObj = std::move(header);
  return component;
}

std::optional<StoredComponent> ReadComponentFile(const std::string& path, std::string& why) {
  // With no dot the extension is "" and substr(0, npos) keeps the whole name as the title.
  const std::string_view fileName = FileNameOf(path);
  const size_t dot = fileName.rfind('.');
  const std::string ext = dot == std::string_view::npos ? "" : vb::UCase(fileName.substr(dot + 1));
  const std::string text = GetFile(path);
  const std::string kind = KindOfFile(ext, text);
  if (kind.empty()) {
    why = "It is no component file (.bas .cls .frm .ctl .pag .dob .dsr).";
    return std::nullopt;
  }
  // An unknown extension is told before emptiness, so an empty ".txt" file is refused as no
  // component file.
  if (text.empty()) {
    why = "It is empty or cannot be read.";
    return std::nullopt;
  }
  // The folder is the path without its file name, and it keeps the trailing separator.
  return ReadComponent(text, kind, fileName.substr(0, dot),
                       std::string(path.substr(0, path.size() - fileName.size())), why);
}

bool ImportRecordFileObjectToTblList(CSQLTrees& trees, const std::string& connName,
                                     const std::string& path, int32_t nodeId) {
  // It stays false when any step exits or is passed over, so only a completed write reports true.
  bool stored = false;
  std::string ext, plain, why;
  std::optional<StoredComponent> component;
  TracedProc proc(kObject, "ImportRecordFileObjectToTblList");
  proc.Run({
      [&] {
        const std::string_view fileName = FileNameOf(path);
        const size_t dot = fileName.rfind('.');
        // A name without a dot leaves `ext` empty, which the read then refuses.
        if (dot != std::string_view::npos) ext = vb::UCase(fileName.substr(dot + 1));
      },
      [&] {
        // Plain text goes only into the fragment's text column, and the other columns are passed
        // empty.
        if (ext == "TXT") {
          plain = GetFile(path);
          return;
        }
        component = ReadComponentFile(path, why);
      },
      [&] {
        if (ext == "TXT" || component) return Flow::Next;
        std::string message = "\"";
        message.append(FileNameOf(path)).append("\" was not stored. ").append(why);
        Refuse(message);
        return Flow::Exit;
      },
      [&] {
        const std::shared_ptr<CSQLTree>& tree = trees.item(connName);
        if (component) {
          // The record at `nodeId` is overwritten in place; no node is added.
          tree->SetListColumns(nodeId, component->Columns());
        } else {
          tree->UpdateListFragment(nodeId, {}, {}, {}, {}, {}, plain);
        }
        stored = true;
      },
  });
  return stored;
}

std::string InsertObjectInUserProject(CSQLTrees& trees, const std::string& connName,
                                      vbide::VBE& vbInstance, int32_t nodeId, bool question,
                                      std::optional<WorkFolder>* shared) {
  // An empty result means the component was imported or the run ended silently; otherwise it holds
  // the message to show.
  std::string result;
  std::string text, titleObj, textObj, compObj, nameObj, classObj, notes;
  const StoredKind* kind = nullptr;
  std::string name;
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
        // A class no stored kind matches ends the run with an empty result.
        return kind ? Flow::Next : Flow::Exit;
      },
      [&] {
        // Only a VBA form, an FRM whose header names neither VB.Form nor VB.MDIForm, stops here.
        // When `question` is false, myBreak is called and the result asks the caller to continue.
        if (kind->classObj != "FRM" || CheckVBAorVBForm(titleObj) != kFormVBA) return Flow::Next;
        if (!question) {
          myBreak(17, nameObj, "", "");
          result = "Click Yes to continue";
        }
        return Flow::Exit;
      },
      [&] {
        // The IDE names the component after its header; the name also becomes a file name in the
        // work folder, and a record from someone else's library names no path.
        name = HeaderName(titleObj).value_or(nameObj);
        if (IsComponentIdentifier(name)) return Flow::Next;
        result = "Object : " + name + kCrLf + "The name \"" + name +
                 "\" that the record gives its component is not a valid component name; nothing "
                 "was added to the project.";
        return Flow::Exit;
      },
      [&] {
        newName = name;
        // Suffixes are appended to the original name, not stacked. If "Class1" and "Class11" are
        // taken, the loop tries "Class11" and then "Class12".
        for (int32_t k = 1; FindComponentName(vbInstance, newName); ++k)
          newName = name + std::to_string(k);
      },
      [&] {
        // Without `question`, the new name is used without asking.
        if (newName == name || !question) return Flow::Next;
        return AgreesToRename(name, newName) ? Flow::Next : Flow::Exit;
      },
      [&] {
        // The companion is written under the new name, and the header refers to it there.
        titleObj = RenameInHeader(titleObj, name, newName);
        std::optional<WorkFolder> own;
        // A caller's shared folder is created on first use and reused by later calls; otherwise
        // the folder belongs to this step alone.
        std::optional<WorkFolder>& folder = shared != nullptr ? *shared : own;
        if (!folder) folder.emplace(WorkFolder::Create());
        const WorkFolder& work = *folder;
        auto file = [&](std::string_view ext) { return newName + "." + std::string(ext); };
        // A companion is written when it has content, and always for DOB even when empty. It goes
        // under the extension the header refers to.
        if (!kind->companionExt.empty() && (!compObj.empty() || kind->classObj == "DOB"))
          work.Write(file(RestoredCompanionExt(*kind, titleObj)), compObj);
        // The file joins header and body again, as ReadComponent split them.
        work.Write(file(kind->restoreExt), titleObj + textObj);
        sourceFile = work.File(file(kind->restoreExt));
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
          // The error is cleared and returned as text, so the traced procedure does not report it
          // a second time.
          vb::Err().Clear();
          result = RestoreFailure(newName, e);
        }
      },
  });
  return result;
}

}  // namespace mFunctions

// Only these five columns come from a read; the record's other columns are left out.
ListColumns StoredComponent::Columns() const {
  return ListColumns{.TitleObj = TitleObj,
                     .TextObj = TextObj,
                     .CompObj = CompObj,
                     .NameObj = NameObj,
                     .ClassObj = ClassObj};
}

}  // namespace brevanto
