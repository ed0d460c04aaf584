#include "platform/vbide/project.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "platform/system/files.h"
#include "platform/system/parallel.h"
#include "platform/vb/codepage.h"
#include "platform/vb/collection.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/designer.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/toolbox.h"
#include "platform/vbide/vbe.h"

namespace vbide {

namespace {

constexpr const char* kSource = "VBProject";

vbext_ComponentType TypeOfKey(std::string_view key) {
  if (key == "Module") return vbext_ct_StdModule;
  if (key == "Class") return vbext_ct_ClassModule;
  if (key == "Form") return vbext_ct_VBForm;
  if (key == "UserControl") return vbext_ct_UserControl;
  if (key == "PropertyPage") return vbext_ct_PropPage;
  if (key == "UserDocument") return vbext_ct_DocObject;
  if (key == "Designer") return vbext_ct_ActiveXDesigner;
  return vbext_ct_RelatedDocument;  // not a component line
}

// The file's reference in a component line: "Module1; Module1.bas" gives "Module1.bas".
std::string ReferenceOf(std::string_view key, std::string_view value) {
  if (key == "Module" || key == "Class") {
    auto semi = value.find(';');
    if (semi != std::string_view::npos) {
      value = value.substr(semi + 1);
      while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    }
  }
  return std::string(value);
}

// The component's name in a component line: "Module1; Module1.bas" gives "Module1"; a line that
// names only the file gives its name.
std::string NameOf(std::string_view key, std::string_view value,
                   const std::filesystem::path& path) {
  if (key == "Module" || key == "Class") {
    auto semi = value.find(';');
    if (semi != std::string_view::npos) {
      value = value.substr(0, semi);
      while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
      return std::string(value);
    }
  }
  return path.stem().string();
}

std::string Joined(const std::vector<std::pair<std::string, std::string>>& lines) {
  std::string text;
  for (size_t i = 0; i < lines.size(); ++i) {
    text += lines[i].first;
    text += lines[i].second.empty() && i + 1 < lines.size() ? "\r\n" : lines[i].second;
  }
  return text;
}

// Makes `folder` and the folders between it and `root`, in which it lies. A save into a folder
// writes only inside it: a symbolic link that stands there in the place of a folder is replaced
// by a folder of its own, never followed.
void MakeFolderInside(const std::filesystem::path& root, const std::filesystem::path& folder) {
  MakeFolders(root, kSource);
  std::filesystem::path current = root;
  for (const auto& part : folder.lexically_relative(root)) {
    if (part.empty() || part == ".") continue;
    current /= part;
    struct stat st;
    if (::lstat(current.c_str(), &st) == 0) {
      if (S_ISDIR(st.st_mode)) continue;
      if (S_ISLNK(st.st_mode) && ::unlink(current.c_str()) != 0)
        vb::Raise(vb::err::kPathFileAccessError,
                  "Cannot make the folder " + current.string() +
                      ": a symbolic link stands there and cannot be removed (" +
                      std::strerror(errno) + "); remove it, or write into another folder",
                  kSource);
    }
    // What stands there is a file, or a folder cannot be made: the error names it.
    MakeFolders(current, kSource);
  }
}

// What the open and a save into another folder tell of a companion the component file `file`
// refers to and did not read.
std::string UnreadCompanionText(const std::string& file, const VBComponent::UnreadCompanion& unread,
                                bool copy) {
  if (copy)
    return unread.reference + ", the companion " + file + " refers to, " +
           (unread.outside ? "lies outside the folder of " + file : std::string("is not there")) +
           ", and is not in the copy";
  return file + " refers to its companion " + unread.reference +
         (unread.outside ? ", outside its folder, which is not read from"
                         : std::string(", which is not there")) +
         ": it was opened without it";
}

std::string UnreadCompanionText(const VBComponent& component,
                                const VBComponent::UnreadCompanion& unread, bool copy) {
  return UnreadCompanionText(component.FileName().filename().string(), unread, copy);
}

// A file a save must leave as it is, and report: a read-only one. A save into another folder
// replaces a link it finds there, whatever the link points to.
bool LeftAsItIs(const std::filesystem::path& file, bool inPlace) {
  std::error_code ec;
  if (!inPlace && std::filesystem::is_symlink(std::filesystem::symlink_status(file, ec)))
    return false;
  return IsReadOnlyFile(file);
}

// A file a project names keeps its reference in a copy where it lies in the folder whose places
// the copy keeps, `keptFrom`: a relative reference from the project's folder `from` that leads
// nowhere outside it. A project never saved keeps what lies in its own folder.
bool KeptInCopy(std::string_view reference, const std::filesystem::path& from,
                const std::filesystem::path& keptFrom) {
  if (from.empty() || keptFrom.empty()) return IsLocalReference(reference);
  return !reference.empty() && !IsRootedReference(reference) &&
         IsInFolder(keptFrom, ReferencePath(from, reference));
}

// The line `key`=`value` naming the file it names as `was` by `now`.
std::string LineNaming(std::string_view key, std::string_view value, std::string_view was,
                       std::string_view now) {
  const size_t at = value.rfind(was);
  if (at == std::string_view::npos) return std::string(key) + "=" + std::string(value);
  return std::string(key) + "=" + std::string(value.substr(0, at)) + std::string(now) +
         std::string(value.substr(at + was.size()));
}

// Whether two paths name one file: in any case, as Windows finds it, or through a link.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  return vb::EqualsNoCase(a.lexically_normal().string(), b.lexically_normal().string()) ||
         std::filesystem::equivalent(a, b, ec);
}

// What a save into another folder says of a file it does not hold: the file as its line names
// it, what it is, why it is not copied, and, where the copy's line names it from there as it is
// (`namedAs`, empty where the line names it so as it stands), that reference.
std::string NotInCopy(std::string_view reference, std::string_view what, std::string_view why,
                      std::string_view namedAs) {
  std::string text = std::string(reference) + ", " + std::string(what) + ", " + std::string(why) +
                     ", and is not in the copy";
  if (!namedAs.empty()) text += "; the copy's line names it where it is, " + std::string(namedAs);
  return text;
}

// How many numbered names a file of a copy tries before it gives up.
constexpr int kMostNumberedNames = 1000;

// The reference with `n` after the stem of its file's name: "sub\modMain.bas" gives
// "sub\modMain2.bas".
std::string Numbered(std::string_view reference, int n) {
  const size_t slash = reference.find_last_of("\\/");
  const size_t nameAt = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = reference.rfind('.');
  if (dot == std::string_view::npos || dot < nameAt) dot = reference.size();
  return std::string(reference.substr(0, dot)) + std::to_string(n) +
         std::string(reference.substr(dot));
}

}  // namespace

// --- VBProject -------------------------------------------------------------------------------

VBProject::VBProject(vbide::VBE* vbe, vbext_ProjectType type, std::string name)
    : mVbe(vbe),
      mType(type),
      mName(std::move(name)),
      mComponents(std::make_unique<vbide::VBComponents>(this)) {}

VBProject::~VBProject() = default;

std::shared_ptr<vbide::VBE> VBProject::VBE() const {
  return mVbe ? mVbe->shared_from_this() : nullptr;
}

PaneSite* VBProject::Site() const {
  return mVbe ? &mVbe->PaneSite() : nullptr;
}

void VBProject::CheckUnlocked() const {
  if (mProtection == vbext_pp_locked)
    vb::Raise(vb::err::kProjectLocked, "Can't perform operation since the project is protected",
              kSource);
}

void VBProject::SetName(std::string_view name) {
  CheckUnlocked();
  if (name == mName) return;
  if (!IsValidComponentName(name)) vb::Raise(kInvalidPropertyValue, {}, kSource);
  if (IsLeftOutName(name) ||
      std::any_of(mComponents->begin(), mComponents->end(),
                  [&](const auto& c) { return vb::EqualsNoCase(c->Name(), name); }))
    vb::Raise(kNameConflicts, "Name conflicts with existing module, project, or object library",
              kSource);
  mName = std::string(name);
  mNameDirty = true;
}

bool VBProject::IsDirty() const {
  if (mNameDirty || mListDirty || !mAddedObjects.empty()) return true;
  return std::any_of(mComponents->begin(), mComponents->end(),
                     [](const auto& c) { return c->IsDirty(); });
}

void VBProject::LoadFile(const std::filesystem::path& projectFile) {
  auto folder = projectFile.parent_path();
  // A save cut off between its renames is put back whole before a file of it is read.
  sys::RecoverCutOffSaves(folder.empty() ? "." : folder.string());
  sys::FileStamp stamp;
  auto text = vb::AnsiToUtf8(ReadFileBytes(projectFile, kSource, {}, &stamp));
  mFileStamp = stamp;
  mFileLines.clear();
  for (auto& line : SplitKeepingBreaks(text))
    mFileLines.push_back({std::move(line.text), std::move(line.eol)});
  mName.clear();
  bool inSection = false;
  std::string key, value;
  std::vector<std::shared_ptr<VBComponent>> components;
  std::vector<std::string> references;
  std::vector<std::string> keys;
  std::vector<std::string> values;
  // The IDE opens a file once: a second line that lists it is left out, and said. Windows tells
  // no names apart by case, nor does the check.
  std::vector<std::string> twice;
  // Each file, and its line's number.
  std::unordered_map<std::string, size_t, vb::NoCaseHash, vb::NoCaseEqual> listed;
  for (size_t number = 1; number <= mFileLines.size(); ++number) {
    const auto& line = mFileLines[number - 1];
    if (!line.text.empty() && line.text.front() == '[') inSection = true;
    if (inSection || !SplitKeyValue(line.text, key, value)) continue;
    if (key == "Type") {
      mType = static_cast<vbext_ProjectType>(ProjectTypeOf(value));
    } else if (key == "Name") {
      mName = Unquote(value);
    } else if (TypeOfKey(key) != vbext_ct_RelatedDocument) {
      components.push_back(std::make_shared<VBComponent>(mComponents.get(), TypeOfKey(key)));
      references.push_back(ReferenceOf(key, value));
      keys.push_back(key);
      values.push_back(value);
      const auto [first, isFirst] = listed.emplace(
          ReferencePath(folder, references.back()).lexically_normal().string(), number);
      twice.emplace_back();
      if (isFirst) continue;
      twice.back() = projectFile.filename().string() + ", line " + std::to_string(number) + ": " +
                     references.back() + " is listed already on line " +
                     std::to_string(first->second) + ", and the IDE opens a file once";
    }
  }
  // Until they join the project the components share nothing: their files are read and parsed
  // side by side. Each file that cannot be read is left out and listed, in the project's order.
  // Each file's bytes become its module's code, and the edits on this thread later grow and free
  // that block: it is taken here, as the heap gives each thread memory of its own and what one
  // thread frees into another's only that one takes again. The readers start on the first files
  // while the blocks of the others are taken.
  // And in the folders of the components, where a save of theirs alone was cut off.
  std::vector<std::filesystem::path> recovered{folder};
  for (const auto& reference : references) {
    const size_t slash = reference.find_last_of("\\/");
    if (slash == std::string::npos) continue;
    auto at = ResolveReference(folder, reference.substr(0, slash));
    if (std::find(recovered.begin(), recovered.end(), at) != recovered.end()) continue;
    sys::RecoverCutOffSaves(at.string());
    recovered.push_back(std::move(at));
  }
  std::vector<std::string> rooms(components.size());
  std::vector<std::filesystem::path> missing(components.size());
  std::vector<std::string> reasons(components.size());
  // Forms look for their companion files by name in any case, and most have none: the folder's
  // names are read once for all of them.
  const sys::FolderNames names(folder.lexically_normal().string());
  sys::ForEachInParallel(
      components.size(),
      [&](size_t i) {
        if (!twice[i].empty()) return;
        // The size of the file by the name as written; a name found in another case gets none.
        const std::int64_t length = sys::FileLength(ReferencePath(folder, references[i]).string());
        // Room beside for the accented letters of a file in the ANSI code page, which take two
        // or three bytes each when the file is decoded where it stands.
        if (length > 0)
          rooms[i].reserve(static_cast<size_t>(length) + static_cast<size_t>(length) / 32 + 64);
      },
      [&](size_t i) {
        if (!twice[i].empty()) return;
        auto path = ResolveReference(folder, references[i]);
        // A file that is not there, or that cannot be read, leaves its component out; the rest
        // of the project opens.
        std::error_code ec;
        if (!std::filesystem::is_regular_file(path, ec)) {
          missing[i] = std::move(path);
          return;
        }
        try {
          components[i]->LoadFile(path, std::move(rooms[i]), &names);
        } catch (const vb::Error& e) {
          // The reason names the file.
          const std::string file = path.filename().string();
          reasons[i] =
              e.Description().empty() ? "error " + std::to_string(e.Number()) : e.Description();
          if (reasons[i].find(file) == std::string::npos) reasons[i] = file + ": " + reasons[i];
          missing[i] = std::move(path);
        }
      },
      sys::ProcessorThreads());
  mMissing.clear();
  for (size_t i = 0; i < components.size(); ++i) {
    if (!twice[i].empty()) {
      auto path = ResolveReference(folder, references[i]);
      mMissing.push_back({std::move(keys[i]),
                          std::move(references[i]),
                          std::move(path),
                          {},
                          std::move(twice[i]),
                          MissingFile::Kind::kListedTwice});
      continue;
    }
    if (!missing[i].empty()) {
      std::string name = NameOf(keys[i], values[i], missing[i]);
      mMissing.push_back({std::move(keys[i]), std::move(references[i]), std::move(missing[i]),
                          std::move(name), std::move(reasons[i])});
      continue;
    }
    components[i]->SetProjectReference(std::move(references[i]));
    NoteUnreadCompanions(*components[i], keys[i]);
    mComponents->Append(std::move(components[i]));
  }
  if (mName.empty()) mName = projectFile.stem().string();
  mFileName = std::filesystem::absolute(projectFile).lexically_normal();
  mNameDirty = false;
  mListDirty = false;
}

void VBProject::NoteUnreadCompanions(const VBComponent& component, const std::string& key) {
  for (const auto& unread : component.UnreadCompanions())
    mMissing.push_back({key, unread.reference,
                        ReferencePath(component.FileName().parent_path(), unread.reference),
                        component.Name(), UnreadCompanionText(component, unread, false),
                        MissingFile::Kind::kCompanion});
}

bool VBProject::IsLeftOutName(std::string_view name) const {
  return std::any_of(mMissing.begin(), mMissing.end(), [&](const MissingFile& m) {
    return m.kind == MissingFile::Kind::kLeftOut && vb::EqualsNoCase(m.name, name);
  });
}

bool VBProject::IsLeftOutFile(const std::filesystem::path& file,
                              const std::filesystem::path& folder) const {
  if (mMissing.empty()) return false;
  const std::filesystem::path from = folder.empty() ? mFileName.parent_path() : folder;
  // Windows tells no names apart by case: nor does the check.
  const std::string wanted = file.lexically_normal().string();
  auto isWanted = [&](const std::filesystem::path& path) {
    return vb::EqualsNoCase(path.lexically_normal().string(), wanted);
  };
  for (const auto& m : mMissing) {
    if (m.kind != MissingFile::Kind::kLeftOut) continue;
    const std::string companion = CompanionExtension(TypeOfKey(m.key));
    for (auto path : {m.path, ResolveReference(from, m.reference)}) {
      if (isWanted(path)) return true;
      if (!companion.empty() && isWanted(path.replace_extension(companion))) return true;
    }
  }
  return false;
}

bool VBProject::HoldsFile(std::string_view reference) const {
  return std::any_of(
             mComponents->begin(), mComponents->end(),
             [&](const auto& c) { return SameReference(c->ProjectReference(), reference); }) ||
         std::any_of(mMissing.begin(), mMissing.end(), [&](const MissingFile& m) {
           return m.kind == MissingFile::Kind::kLeftOut && SameReference(m.reference, reference);
         });
}

void VBProject::UseControlLibrary(const ControlLibrary& library) {
  std::string key, value;
  bool inSection = false;
  for (const auto& line : mFileLines) {
    if (!line.text.empty() && line.text.front() == '[') inSection = true;
    if (!inSection && SplitKeyValue(line.text, key, value) && key == "Object" &&
        NamesLibrary(value, library))
      return;
  }
  for (const auto& line : mAddedObjects)
    if (NamesLibrary(line, library)) return;
  mAddedObjects.push_back(ProjectObjectLine(library));
}

std::vector<VBProject::FileLine> VBProject::BuildProjectFile(
    const std::vector<std::string>& references, const Repointed& repointed) const {
  std::vector<FileLine> lines = mFileLines;
  std::string eol = "\r\n";
  if (!lines.empty() && !lines.front().eol.empty()) eol = lines.front().eol;
  if (lines.empty()) {
    lines.push_back({"Type=" + ProjectTypeText(mType), eol});
    lines.push_back({"Name=\"" + mName + "\"", eol});
  }
  std::string key, value;
  if (mNameDirty) {
    bool found = false;
    for (auto& line : lines)
      if (SplitKeyValue(line.text, key, value) && key == "Name") {
        line.text = "Name=\"" + mName + "\"";
        found = true;
        break;
      }
    if (!found) lines.push_back({"Name=\"" + mName + "\"", eol});
  }
  // The reference a file a copy does not hold is named by there, or "".
  auto repointedAs = [&](std::string_view reference) -> std::string {
    for (const auto& [was, now] : repointed)
      if (SameReference(was, reference)) return now;
    return {};
  };
  bool moved = false;
  size_t at = 0;
  for (const auto& c : *mComponents) moved = moved || references[at++] != c->ProjectReference();
  if (mListDirty || mFileLines.empty() || moved || !repointed.empty()) {
    // The components by their place, and the reference each is written with.
    std::vector<std::pair<const VBComponent*, const std::string*>> pending;
    at = 0;
    for (const auto& c : *mComponents) pending.emplace_back(c.get(), &references[at++]);
    std::vector<FileLine> out;
    std::vector<const MissingFile*> kept;
    size_t lastComponentLine = 0;
    bool anyComponentLine = false;
    bool inSection = false;
    for (const auto& line : lines) {
      if (!line.text.empty() && line.text.front() == '[') inSection = true;
      if (!inSection && SplitKeyValue(line.text, key, value) &&
          TypeOfKey(key) != vbext_ct_RelatedDocument) {
        auto reference = ReferenceOf(key, value);
        // A file left out at the open keeps its line, which no component takes.
        if (std::any_of(mMissing.begin(), mMissing.end(), [&](const MissingFile& m) {
              return m.kind == MissingFile::Kind::kLeftOut && m.key == key &&
                     m.reference == reference;
            })) {
          const std::string now = repointedAs(reference);
          out.push_back(
              {now.empty() ? line.text : LineNaming(key, value, reference, now), line.eol});
          lastComponentLine = out.size();
          anyComponentLine = true;
          continue;
        }
        // The line of a file that goes elsewhere is the line the component had: its path changes.
        auto it = std::find_if(pending.begin(), pending.end(), [&](const auto& c) {
          return c.first->ProjectReference() == reference && ComponentKey(c.first->Type()) == key;
        });
        if (it == pending.end()) {
          // A further listing of a file keeps its line while the project still holds the file; a
          // component removed loses every line that lists its file.
          auto second = std::find_if(mMissing.begin(), mMissing.end(), [&](const MissingFile& m) {
            return m.kind == MissingFile::Kind::kListedTwice && m.key == key &&
                   m.reference == reference &&
                   std::find(kept.begin(), kept.end(), &m) == kept.end();
          });
          if (second != mMissing.end() && HoldsFile(reference)) {
            kept.push_back(&*second);
            // It names the file as the line the file is opened by does.
            std::string now = repointedAs(reference);
            size_t j = 0;
            for (const auto& c : *mComponents) {
              if (SameReference(c->ProjectReference(), reference) &&
                  references[j] != c->ProjectReference())
                now = references[j];
              ++j;
            }
            out.push_back(
                {now.empty() ? line.text : LineNaming(key, value, reference, now), line.eol});
            lastComponentLine = out.size();
          }
          continue;
        }
        auto text = ComponentLine(*it->first, *it->second);
        out.push_back({text == line.text ? line.text : text, line.eol});
        pending.erase(it);
        lastComponentLine = out.size();
        anyComponentLine = true;
        continue;
      }
      out.push_back(line);
      if (!anyComponentLine && SplitKeyValue(line.text, key, value) && key == "Type")
        lastComponentLine = out.size();
    }
    std::vector<FileLine> added;
    for (const auto& [c, reference] : pending)
      added.push_back({ComponentLine(*c, *reference), eol});
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastComponentLine), added.begin(),
               added.end());
    lines = std::move(out);
  }
  // The resource file and the related documents a copy does not hold.
  if (!repointed.empty()) {
    bool inSection = false;
    for (auto& line : lines) {
      if (!line.text.empty() && line.text.front() == '[') inSection = true;
      if (inSection || !SplitKeyValue(line.text, key, value) ||
          (key != "ResFile32" && key != "RelatedDoc"))
        continue;
      const std::string reference = Unquote(value);
      if (const std::string now = repointedAs(reference); !now.empty())
        line.text = LineNaming(key, value, reference, now);
    }
  }
  if (!mAddedObjects.empty()) {
    // After the libraries the project has, else after its references, else after its type.
    size_t after = 0;
    int rank = 0;
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (!lines[i].text.empty() && lines[i].text.front() == '[') inSection = true;
      if (inSection || !SplitKeyValue(lines[i].text, key, value)) continue;
      const int lineRank = key == "Object" ? 3 : key == "Reference" ? 2 : key == "Type" ? 1 : 0;
      if (lineRank > 0 && lineRank >= rank) {
        rank = lineRank;
        after = i + 1;
      }
    }
    std::vector<FileLine> added;
    for (const auto& text : mAddedObjects) added.push_back({text, eol});
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(after), added.begin(), added.end());
  }
  return lines;
}

void VBProject::Save(SaveReport* report) {
  if (mFileName.empty())
    vb::Raise(vb::err::kInvalidProcedureCall, "The project has never been saved", kSource);
  SaveAs(mFileName, report);
}

void VBProject::SaveAs(const std::filesystem::path& projectFile, SaveReport* report) {
  CopyNames names;
  const CopyPlace place{&names, mFileName.parent_path(), mFileName.filename().string()};
  // A save in place writes no copy: there are no names to share out.
  if (std::filesystem::absolute(projectFile).lexically_normal() != mFileName)
    ReserveCopy(projectFile, place);
  SaveAs(projectFile, report, place);
}

std::vector<std::pair<std::filesystem::path, std::filesystem::path>> VBProject::LeftOutCopy(
    const MissingFile& m, const std::filesystem::path& folder,
    std::vector<std::string>* notCopied) const {
  const auto target = ResolveReference(folder, m.reference);
  if (target == m.path) return {};
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> files{{m.path, target}};
  const std::string ext = CompanionExtension(TypeOfKey(m.key));
  if (ext.empty()) return files;
  // The companions its lines refer to go to their places beside it, as an opened one's do;
  // without a reference, the companion of its name.
  std::vector<std::string> companions;
  for (const auto& line : SplitKeepingBreaks(vb::AnsiToUtf8(ReadFileBytes(m.path, kSource))))
    AddCompanionReference(companions, line.text, ext);
  for (const auto& reference : companions) {
    const bool outside = !IsLocalReference(reference);
    const auto source = ResolveReference(m.path.parent_path(), reference);
    std::error_code ec;
    if (outside || !std::filesystem::is_regular_file(source, ec)) {
      if (notCopied)
        notCopied->push_back(
            UnreadCompanionText(m.path.filename().string(), {reference, outside}, true));
      continue;
    }
    files.emplace_back(source, ReferencePath(target.parent_path(), reference).lexically_normal());
  }
  if (companions.empty())
    if (auto companion = FindCompanionFile(m.path, ext); !companion.empty())
      files.emplace_back(companion, target.parent_path() / companion.filename());
  return files;
}

void VBProject::ReserveCopy(const std::filesystem::path& projectFileIn,
                            const CopyPlace& place) const {
  auto projectFile = std::filesystem::absolute(projectFileIn).lexically_normal();
  place.names->Take(this, projectFile);
  for (const auto& component : *mComponents) {
    const std::string& reference = component->ProjectReference();
    if (!KeptInCopy(reference, mFileName.parent_path(), place.keptFrom)) continue;
    std::vector<std::filesystem::path> sources;
    auto files =
        component->FilesAt(ResolveReference(projectFile.parent_path(), reference), &sources);
    // A place the file of another project takes first stays its; this one's goes elsewhere.
    place.names->Take(component.get(), files, sources);
  }
  // A file left out at the open goes along to its place as it is, which no other file takes.
  for (const auto& m : mMissing) {
    std::error_code ec;
    if (m.kind != MissingFile::Kind::kLeftOut || !std::filesystem::is_regular_file(m.path, ec) ||
        !KeptInCopy(m.reference, mFileName.parent_path(), place.keptFrom))
      continue;
    std::vector<std::filesystem::path> targets, sources;
    for (const auto& [source, target] : LeftOutCopy(m, projectFile.parent_path(), nullptr)) {
      sources.push_back(source);
      targets.push_back(target);
    }
    place.names->Take(&m, targets, sources);
  }
}

void VBProject::SaveAs(const std::filesystem::path& projectFileIn, SaveReport* report,
                       const CopyPlace& place) {
  SaveReport own;
  if (!report) report = &own;
  auto projectFile = std::filesystem::absolute(projectFileIn).lexically_normal();
  const auto from = mFileName.parent_path();
  bool samePlace = projectFile == mFileName;
  if (!samePlace && !place.names->Take(this, projectFile))
    vb::Raise(vb::err::kFileAlreadyExists,
              "The project " + mName + " is not saved as " + projectFile.string() +
                  ": another file of the copy has that name",
              kSource);
  auto folder = projectFile.parent_path();
  // The folder of the copy the files of `place.keptFrom` go to, which it writes only inside.
  std::filesystem::path root = folder;
  if (!samePlace && !from.empty() && IsInFolder(place.keptFrom, from))
    for (const auto& part : from.lexically_relative(place.keptFrom))
      if (part != "." && root.has_relative_path()) root = root.parent_path();
  // The files reach the disk together, and go in place after. A file saved where it was read
  // from goes where its link points; one saved to a new place replaces a link found there.
  using Links = sys::WriteBatch::Links;
  sys::WriteBatch batch(samePlace ? Links::kFollow : Links::kReplace);
  // A new component, or one outside the folder whose places the copy keeps, is saved beside the
  // project under its name, and a name another file of the copy has goes to the next one free.
  // File names come only from the project's references and from valid names, so that a name
  // read from a file ("../../x", "/etc/x") never leads a save out of its folder; all are settled
  // before the first file is written. A component left out at the open keeps its file: a save
  // that would write over it stops there.
  struct Saving {
    VBComponent* component;
    std::filesystem::path path;
    std::vector<std::filesystem::path> files;  // what it writes; none for a file left as it is
    bool inPlace;
  };
  std::vector<std::string> references;
  std::vector<Saving> all;
  for (const auto& component : *mComponents) {
    std::string reference = component->ProjectReference();
    if (reference.empty() || (!samePlace && !KeptInCopy(reference, from, place.keptFrom))) {
      if (!IsValidComponentNameOfFile(component->Name()))
        vb::Raise(vb::err::kBadFileNameOrNumber,
                  "The component \"" + component->Name() + "\" has no valid name to save it under",
                  kSource);
      reference = component->Name() + FileExtension(component->Type());
    }
    // Saved in place, a component goes to the file it was read from, which its line names in
    // whatever case, even where that file is gone: not to a new one of the line's own spelling.
    auto path =
        samePlace && !component->FileName().empty() && reference == component->ProjectReference()
            ? component->FileName()
            : ResolveReference(folder, reference);
    std::vector<std::filesystem::path> files;
    if (!samePlace)
      for (const auto& unread : component->UnreadCompanions())
        report->notCopied.push_back(UnreadCompanionText(*component, unread, true));
    if (!samePlace || component->IsDirty() || component->FileName() != path) {
      // What each file takes its bytes from tells two files of a copy apart; a save in place
      // has no use for it.
      std::vector<std::filesystem::path> sources;
      files = component->FilesAt(path, samePlace ? nullptr : &sources);
      const std::string wanted = reference;
      for (int n = 2; !samePlace && !place.names->Take(component.get(), files, sources); ++n) {
        if (n > kMostNumberedNames)
          vb::Raise(vb::err::kFileAlreadyExists,
                    "The component \"" + component->Name() + "\" finds no free name beside " +
                        wanted + " in the copy",
                    kSource);
        reference = Numbered(wanted, n);
        path = ResolveReference(folder, reference);
        files = component->FilesAt(path, &sources);
      }
      // Spelled as the copy spells the file another project took first.
      if (!samePlace) path = files.front();
      for (const auto& file : files)
        if (samePlace && IsLeftOutFile(file, folder))
          vb::Raise(vb::err::kFileAlreadyExists,
                    "The component \"" + component->Name() + "\" is not saved over " +
                        file.filename().string() +
                        ", the file of a component the project could not open",
                    kSource);
    }
    const bool inPlace = component->FileName() == path;
    references.push_back(std::move(reference));
    all.push_back({component.get(), std::move(path), std::move(files), inPlace});
  }
  // The components take their new references once the files are in place: a save that fails
  // leaves the project as it was.
  std::vector<std::pair<VBComponent*, std::string>> moved;
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string& was = all[i].component->ProjectReference();
    if (references[i] == was) continue;
    moved.emplace_back(all[i].component, references[i]);
    if (!samePlace && !was.empty())
      report->renamed.push_back(was + ", the file of " + all[i].component->Name() + ", is " +
                                references[i] + " in the copy");
  }
  std::vector<Saving> saving;
  for (auto& s : all) {
    if (s.files.empty()) continue;
    const size_t readOnly = report->readOnly.size();
    for (const auto& file : s.files)
      if (LeftAsItIs(file, s.inPlace)) report->readOnly.push_back(file);
    if (report->readOnly.size() > readOnly) continue;
    saving.push_back(std::move(s));
  }
  // The folders of the files, a companion's sub-folder too; the one made last, each way: most
  // files share one.
  std::filesystem::path made[2];
  if (!samePlace) MakeFolderInside(root, folder);
  for (const auto& s : saving)
    for (const auto& file : s.files) {
      if (file.parent_path() == made[s.inPlace]) continue;
      made[s.inPlace] = file.parent_path();
      if (s.inPlace)
        MakeFolders(made[s.inPlace], kSource);
      else
        MakeFolderInside(root, made[s.inPlace]);
    }
  // Making and writing the files is most of the work, and the components share nothing while
  // it is done: they are saved side by side, each through a batch of its own thread, and their
  // files join this batch in the project's order. A file's bytes live only while it is written.
  std::vector<sys::WriteBatch::Handover> saved(saving.size());
  sys::ForEachInParallel(
      saving.size(),
      [&](size_t i) {
        const auto& [component, path, files, inPlace] = saving[i];
        sys::WriteBatch own(inPlace ? Links::kFollow : Links::kReplace);
        component->Save(path, &files);
        saved[i] = own.HandOver();
      },
      sys::ProcessorThreads());
  for (auto& files : saved) batch.TakeOver(std::move(files));
  std::vector<std::filesystem::path> copied;
  Repointed repointed;
  if (!samePlace) {
    // What the copy does not take along is said: the file, what it is, and why. Its line names
    // it where it is, not where the copy would have put it: whatever lies there is another file.
    auto notCopied = [&](const std::string& reference, const std::string& what,
                         const std::string& why) {
      std::string namedAs;
      if (!from.empty() && !IsRootedReference(reference))
        if (std::string there = ReferenceTo(folder, ResolveReference(from, reference));
            !SameReference(there, reference))
          namedAs = std::move(there);
      report->notCopied.push_back(NotInCopy(reference, what, why, namedAs));
      if (!namedAs.empty()) repointed.emplace_back(reference, std::move(namedAs));
    };
    // Files the copy takes along as they are, each from where it is to its place; false, with
    // nothing copied, where another file of the copy has one of the names.
    auto copyAsIs =
        [&](const void* owner,
            const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& files) {
          std::vector<std::filesystem::path> targets, sources;
          for (const auto& [source, target] : files) {
            sources.push_back(source);
            targets.push_back(target);
          }
          if (!place.names->Take(owner, targets, sources)) return false;
          for (size_t i = 0; i < files.size(); ++i) {
            const auto& target = targets[i];
            if (LeftAsItIs(target, false)) {
              report->readOnly.push_back(target);
              continue;
            }
            MakeFolderInside(root, target.parent_path());
            WriteFileBytes(target, ReadFileBytes(sources[i], kSource), kSource);
            copied.push_back(target);
          }
          return true;
        };
    // A file left out at the open keeps its line in the copy, and goes along as it is, with the
    // companion of its name beside it: the copy names no file it does not hold.
    for (const auto& m : mMissing) {
      if (m.kind != MissingFile::Kind::kLeftOut) continue;
      const std::string what = "a file the project could not open";
      std::error_code ec;
      if (!std::filesystem::is_regular_file(m.path, ec)) {
        notCopied(m.reference, what, "is not there");
        continue;
      }
      if (!KeptInCopy(m.reference, from, place.keptFrom)) {
        notCopied(m.reference, what, "lies outside the folder of " + place.keptBy);
        continue;
      }
      const auto files = LeftOutCopy(m, folder, &report->notCopied);
      if (!files.empty() && !copyAsIs(&m, files))
        notCopied(m.reference, what, "would take the name of another file of the copy");
    }
    // The resource file and the related documents the project file names, which it needs to
    // build and to be read, go along to their places as well.
    std::string key, value;
    for (const auto& line : mFileLines) {
      if (!line.text.empty() && line.text.front() == '[') break;
      if (!SplitKeyValue(line.text, key, value) || (key != "ResFile32" && key != "RelatedDoc"))
        continue;
      const std::string reference = Unquote(value);
      if (reference.empty()) continue;
      const std::string what = (key == "ResFile32" ? "the resource file " : "a related document ") +
                               mFileName.filename().string() + " names";
      if (!KeptInCopy(reference, from, place.keptFrom)) {
        notCopied(reference, what, "lies outside the folder of " + place.keptBy);
        continue;
      }
      const auto source = ResolveReference(from, reference);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(source, ec)) {
        notCopied(reference, what, "is not there");
        continue;
      }
      const auto target = ResolveReference(folder, reference);
      if (target != source && !copyAsIs(&line, {{source, target}}))
        notCopied(reference, what, "would take the name of another file of the copy");
    }
  }
  std::vector<FileLine> written;
  sys::FileStamp writtenStamp;
  bool writeProjectFile = !samePlace || mNameDirty || mListDirty || !moved.empty() ||
                          !mAddedObjects.empty() || mFileLines.empty();
  if (writeProjectFile && LeftAsItIs(projectFile, samePlace)) {
    report->readOnly.push_back(projectFile);
    writeProjectFile = false;
  }
  if (writeProjectFile) {
    written = BuildProjectFile(references, repointed);
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto& l : written) pairs.emplace_back(l.text, l.eol);
    // Saved in place, it replaces only the project file it read or last wrote.
    WriteFileBytes(projectFile, vb::Utf8ToAnsi(Joined(pairs)), kSource,
                   samePlace && mFileStamp ? &*mFileStamp : nullptr, &writtenStamp);
    // It is the run's own once it is in place, even where the save fails after.
    if (samePlace) sys::WriteBatch::WhenPlaced([this, writtenStamp] { mFileStamp = writtenStamp; });
  }
  std::vector<std::filesystem::path> files;
  for (auto& s : saving)
    for (auto& file : s.files) files.push_back(std::move(file));
  files.insert(files.end(), copied.begin(), copied.end());
  if (writeProjectFile) files.push_back(projectFile);
  sys::WriteBatch::WhenCommitted([this, report, projectFile, writeProjectFile,
                                  written = std::move(written), writtenStamp,
                                  files = std::move(files), moved = std::move(moved),
                                  repointed = std::move(repointed)]() mutable {
    for (auto& [component, reference] : moved) component->SetProjectReference(std::move(reference));
    // A project file left as it was (read-only) still has the changes to write.
    if (!writeProjectFile && !moved.empty()) mListDirty = true;
    if (writeProjectFile) {
      // A file left out is named where it is from the copy's folder on.
      for (auto& m : mMissing)
        for (const auto& [was, now] : repointed)
          if (m.kind == MissingFile::Kind::kLeftOut && m.reference == was) m.reference = now;
      mFileLines = std::move(written);
      mFileStamp = writtenStamp;
      mNameDirty = false;
      mListDirty = false;
      mAddedObjects.clear();
    }
    mFileName = projectFile;
    report->written.insert(report->written.end(), files.begin(), files.end());
  });
  CommitFiles(batch, kSource);
}

// --- CopyNames -------------------------------------------------------------------------------

bool CopyNames::Take(const void* owner, std::vector<std::filesystem::path>& files,
                     const std::vector<std::filesystem::path>& sources) {
  std::vector<std::string> names;
  std::vector<std::filesystem::path> spelled;
  for (size_t i = 0; i < files.size(); ++i) {
    names.push_back(vb::LCase(files[i].lexically_normal().string()));
    const auto found = mTaken.find(names.back());
    if (found == mTaken.end()) {
      spelled.push_back(Spelled(files[i]));
      continue;
    }
    spelled.push_back(found->second.spelled);
    if (found->second.owner == owner) continue;
    // The same file, held alike, is the one file of the copy.
    const std::filesystem::path source = i < sources.size() ? sources[i] : std::filesystem::path();
    if (source.empty() || found->second.source.empty() ||
        !vb::EqualsNoCase(source.lexically_normal().string(),
                          found->second.source.lexically_normal().string()))
      return false;
  }
  for (size_t i = 0; i < names.size(); ++i) {
    mTaken.try_emplace(
        std::move(names[i]),
        Holder{owner, i < sources.size() ? sources[i] : std::filesystem::path(), spelled[i]});
    files[i] = std::move(spelled[i]);
  }
  return true;
}

bool CopyNames::Take(const void* owner, std::filesystem::path& file) {
  std::vector<std::filesystem::path> files{file};
  if (!Take(owner, files)) return false;
  file = std::move(files.front());
  return true;
}

std::filesystem::path CopyNames::Spelled(const std::filesystem::path& file) {
  const std::filesystem::path normal = file.lexically_normal();
  std::filesystem::path spelled;
  std::string key;
  bool onDisk = true;  // the folder so far is there
  // A name the folder holds already in another case is the one written, as Windows writes it.
  auto asThere = [&](std::string name) {
    if (!onDisk || spelled.empty()) return name;
    std::string there = sys::FindNameNoCase(spelled.string(), name);
    return there.empty() ? name : there;
  };
  for (auto part = normal.begin(); part != normal.end(); ++part) {
    key += vb::LCase(part->string());
    if (std::next(part) == normal.end()) return spelled / asThere(part->string());
    auto folder = mFolders.find(key);
    if (folder == mFolders.end()) {
      const std::filesystem::path at = spelled / asThere(part->string());
      std::error_code ec;
      folder =
          mFolders.emplace(key, Folder{at, onDisk && std::filesystem::is_directory(at, ec)}).first;
    }
    spelled = folder->second.spelled;
    onDisk = folder->second.onDisk;
    key += '/';
  }
  return spelled;
}

bool CopyNames::Holds(const std::filesystem::path& folder) const {
  const std::string prefix = vb::LCase(folder.lexically_normal().string()) + "/";
  return std::any_of(mTaken.begin(), mTaken.end(),
                     [&](const auto& taken) { return taken.first.starts_with(prefix); });
}

// --- VBProjects ------------------------------------------------------------------------------

std::shared_ptr<VBProject> VBProjects::Item(int32_t position) const {
  if (position < 1 || position > Count()) vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
  return mItems[static_cast<size_t>(position - 1)];
}

std::shared_ptr<VBProject> VBProjects::Item(std::string_view name) const {
  for (const auto& p : mItems)
    if (vb::EqualsNoCase(p->Name(), name)) return p;
  vb::Raise(vb::err::kSubscriptOutOfRange, {}, kSource);
}

std::shared_ptr<VBProject> VBProjects::Add(vbext_ProjectType type) {
  if (type < vbext_pt_StandardExe || type > vbext_pt_ActiveXControl)
    vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  std::string name;
  for (int n = 1;; ++n) {
    name = "Project" + std::to_string(n);
    if (std::none_of(mItems.begin(), mItems.end(),
                     [&](const auto& p) { return vb::EqualsNoCase(p->Name(), name); }))
      break;
  }
  auto project = std::make_shared<VBProject>(mVbe, type, name);
  mItems.push_back(project);
  if (mVbe) {
    mVbe->SetActiveVBProject(project);
    mVbe->Events().RaiseProjectAdded(project);
  }
  return project;
}

std::shared_ptr<VBProject> VBProjects::AddFromFile(const std::filesystem::path& projectFile) {
  auto project = std::make_shared<VBProject>(mVbe, vbext_pt_StandardExe, std::string());
  project->LoadFile(projectFile);
  mItems.push_back(project);
  if (mVbe) {
    if (!mVbe->ActiveVBProject()) mVbe->SetActiveVBProject(project);
    mVbe->Events().RaiseProjectAdded(project);
  }
  return project;
}

void VBProjects::Remove(const std::shared_ptr<VBProject>& project) {
  auto it = std::find(mItems.begin(), mItems.end(), project);
  if (it == mItems.end()) vb::Raise(vb::err::kInvalidProcedureCall, {}, kSource);
  auto keep = *it;
  mItems.erase(it);
  if (mVbe) {
    mVbe->ProjectRemoved(keep.get());
    mVbe->Events().RaiseProjectRemoved(keep);
  }
  keep->Detach();
}

std::shared_ptr<VBProject> VBProjects::OpenedFrom(const std::filesystem::path& projectFile) const {
  for (const auto& open : mItems) {
    if (open->FileName().empty()) continue;
    std::error_code same;
    if (std::filesystem::equivalent(open->FileName(), projectFile, same)) return open;
  }
  return nullptr;
}

std::vector<MissingFile> VBProjects::OpenGroup(const std::filesystem::path& groupFile) {
  const auto groupFolder = groupFile.parent_path();
  sys::RecoverCutOffSaves(groupFolder.empty() ? "." : groupFolder.string());
  sys::FileStamp stamp;
  const std::string text = vb::AnsiToUtf8(ReadFileBytes(groupFile, kSource, {}, &stamp));
  auto lines = SplitKeepingBreaks(text);
  std::shared_ptr<VBProject> startup;
  std::string key, value;
  std::vector<MissingFile> told;
  for (const auto& line : lines) {
    if (!SplitKeyValue(line.text, key, value)) continue;
    if (key != "StartupProject" && key != "Project") continue;
    auto path = ResolveReference(groupFile.parent_path(), value);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
      told.push_back({"Project", value, std::move(path), {}, {}});
      continue;
    }
    auto project = OpenedFrom(path);
    if (project)
      told.push_back({"Project",
                      value,
                      std::move(path),
                      project->Name(),
                      {},
                      MissingFile::Kind::kAlreadyOpen});
    else
      project = AddFromFile(path);
    if (key == "StartupProject") startup = project;
  }
  if (startup && mVbe) mVbe->SetActiveVBProject(startup);
  // The IDE holds one group: the projects of a group opened after it join it.
  if (!mGroupFile.empty()) return told;
  mGroupFile = std::filesystem::absolute(groupFile).lexically_normal();
  mGroupStamp = stamp;
  mGroupLines.clear();
  mGroupEols.clear();
  for (auto& line : lines) {
    mGroupLines.push_back(std::move(line.text));
    mGroupEols.push_back(std::move(line.eol));
  }
  return told;
}

void VBProjects::SaveGroup(
    const std::filesystem::path& folder, SaveReport* report,
    const std::vector<std::pair<std::filesystem::path, std::filesystem::path>>& movedIn) {
  if (mGroupFile.empty()) return;
  SaveReport own;
  SaveReport* told = report ? report : &own;
  std::filesystem::path target = mGroupFile;
  if (!folder.empty()) {
    // Under the name a file of the copy's folder has already in another case, as Windows writes.
    const auto into = std::filesystem::absolute(folder).lexically_normal();
    const std::string there = sys::FindNameNoCase(into.string(), mGroupFile.filename().string());
    target = into / (there.empty() ? mGroupFile.filename().string() : there);
  }
  const bool copy = target != mGroupFile;
  const std::string groupName = mGroupFile.filename().string();
  auto moved = movedIn;
  if (moved.empty() && !copy)
    for (const auto& project : mItems) moved.emplace_back(project->FileName(), project->FileName());
  std::vector<std::string> lines = mGroupLines;
  std::vector<std::string> eols = mGroupEols;
  std::vector<bool> named(moved.size());
  size_t afterProjects = lines.size();  // where the lines of projects it does not name go
  std::string key, value;
  for (size_t l = 0; l < lines.size(); ++l) {
    if (!SplitKeyValue(lines[l], key, value) || (key != "StartupProject" && key != "Project"))
      continue;
    afterProjects = l + 1;
    if (value.empty()) continue;  // names no project
    // Each project where the save puts it.
    const auto was = ResolveReference(mGroupFile.parent_path(), value);
    const auto it = std::find_if(moved.begin(), moved.end(), [&](const auto& m) {
      return !m.first.empty() && SameFile(m.first, was);
    });
    if (it != moved.end()) {
      named[static_cast<size_t>(it - moved.begin())] = true;
      if (const std::string now = ReferenceTo(target.parent_path(), it->second);
          copy && !SameReference(now, value))
        lines[l] = key + "=" + now;
      continue;
    }
    if (!copy) continue;
    // One that is not open is not in the copy, which names it where it is, and says so.
    std::error_code ec;
    std::string namedAs;
    if (!IsRootedReference(value))
      if (std::string there = ReferenceTo(target.parent_path(), was); !SameReference(there, value))
        namedAs = std::move(there);
    if (!namedAs.empty()) lines[l] = key + "=" + namedAs;
    told->notCopied.push_back(NotInCopy(
        value, "a project " + groupName + " names",
        std::filesystem::is_regular_file(was, ec) ? "is not open" : "is not there", namedAs));
  }
  // Every open project it does not name goes on a line after its last project.
  std::vector<std::string> added, addedNotes;
  for (size_t i = 0; i < moved.size() && i < mItems.size(); ++i) {
    if (named[i]) continue;
    const std::string name = mItems[i]->Name();
    if (moved[i].second.empty()) {
      told->grouped.push_back("the project " + name + " has no project file, and " + groupName +
                              " cannot name it: save into a folder to give it one");
      continue;
    }
    const std::string reference = ReferenceTo(target.parent_path(), moved[i].second);
    added.push_back("Project=" + reference);
    addedNotes.push_back(reference + ", the project " + name + ", is added to " + groupName);
  }
  if (!added.empty()) {
    std::string eol = "\r\n";
    for (const auto& e : eols)
      if (!e.empty()) {
        eol = e;
        break;
      }
    std::vector<std::string> addedEols(added.size(), eol);
    // A last line without a break gets one, and the file still ends without.
    if (afterProjects > 0 && eols[afterProjects - 1].empty()) {
      eols[afterProjects - 1] = eol;
      addedEols.back().clear();
    }
    const auto at = static_cast<std::ptrdiff_t>(afterProjects);
    lines.insert(lines.begin() + at, added.begin(), added.end());
    eols.insert(eols.begin() + at, addedEols.begin(), addedEols.end());
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (size_t i = 0; i < lines.size(); ++i) pairs.emplace_back(lines[i], eols[i]);
  auto bytes = vb::Utf8ToAnsi(Joined(pairs));
  // Saved into another folder, a link found there is replaced, not read.
  auto placed = [this, report, target, lines = std::move(lines), eols = std::move(eols),
                 addedNotes = std::move(addedNotes)](const sys::FileStamp& stamp) mutable {
    mGroupFile = target;
    mGroupStamp = stamp;
    mGroupLines = std::move(lines);
    mGroupEols = std::move(eols);
    if (report) report->grouped.insert(report->grouped.end(), addedNotes.begin(), addedNotes.end());
  };
  std::error_code ec;
  const auto status =
      copy ? std::filesystem::symlink_status(target, ec) : std::filesystem::status(target, ec);
  sys::FileStamp found;
  if (std::filesystem::is_regular_file(status) &&
      ReadFileBytes(target, kSource, {}, &found) == bytes) {
    sys::WriteBatch::WhenCommitted(
        [placed = std::move(placed), found]() mutable { placed(found); });
    return;
  }
  if (LeftAsItIs(target, !copy)) {
    told->readOnly.push_back(target);
    return;
  }
  using Links = sys::WriteBatch::Links;
  sys::WriteBatch batch(copy ? Links::kReplace : Links::kFollow);
  MakeFolders(target.parent_path(), kSource);
  // Saved in place, it replaces only the group file the run read or last wrote.
  sys::FileStamp written;
  WriteFileBytes(target, bytes, kSource, !copy && mGroupStamp ? &*mGroupStamp : nullptr, &written);
  // It is the run's own once it is in place, even where the save fails after.
  if (!copy) sys::WriteBatch::WhenPlaced([this, written] { mGroupStamp = written; });
  sys::WriteBatch::WhenCommitted([report, target, written, placed = std::move(placed)]() mutable {
    placed(written);
    if (report) report->written.push_back(target);
  });
  CommitFiles(batch, kSource);
}

}  // namespace vbide
