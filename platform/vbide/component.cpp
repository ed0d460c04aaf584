#include "platform/vbide/component.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/system/files.h"
#include "platform/vb/code_reader.h"
#include "platform/vb/codepage.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"
#include "platform/vbide/code_module.h"
#include "platform/vbide/code_pane.h"
#include "platform/vbide/component_file.h"
#include "platform/vbide/project.h"
#include "platform/vbide/project_file.h"
#include "platform/vbide/source_words.h"
#include "platform/vbide/toolbox.h"
#include "platform/vbide/vbe.h"
#include "platform/win/message.h"
#include "platform/win/window.h"

namespace vbide {

namespace {

// Windows tells no names apart by case: nor does the check.
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
  return vb::EqualsNoCase(a.lexically_normal().string(), b.lexically_normal().string());
}

constexpr const char* kSource = "VBComponent";

bool IsAsciiLetter(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool HasCode(vbext_ComponentType type) {
  return type != vbext_ct_ResFile && type != vbext_ct_RelatedDocument;
}

bool HasDesigner(vbext_ComponentType type) {
  switch (type) {
    case vbext_ct_MSForm:
    case vbext_ct_VBForm:
    case vbext_ct_VBMDIForm:
    case vbext_ct_PropPage:
    case vbext_ct_UserControl:
    case vbext_ct_DocObject:
    case vbext_ct_ActiveXDesigner:
      return true;
    default:
      return false;
  }
}

// Appends lines, giving a line break to a line that had none when more follows it.
void AppendLines(std::string& out, const std::vector<BlockLine>& lines, std::string_view eol) {
  for (const auto& line : lines) {
    if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += eol;
    out += line.text;
    out += line.eol;
  }
}

bool SameLines(const std::vector<BlockLine>& a, const std::vector<BlockLine>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
    return x.text == y.text && x.eol == y.eol;
  });
}

// The Properties window takes a name of 40 characters at most; a file may give one as long as
// an identifier may be.
constexpr int32_t kLongestTypedName = 40;
constexpr int32_t kLongestIdentifier = 255;

// A letter, then letters, digits or "_", `longest` characters at most.
bool IsIdentifierOfAtMost(std::string_view name, int32_t longest) {
  if (name.empty()) return false;
  auto first = static_cast<unsigned char>(name.front());
  if (!IsAsciiLetter(first) && first < 0x80) return false;
  int32_t characters = 0;
  for (char ch : name) {
    auto c = static_cast<unsigned char>(ch);
    if ((c & 0xC0) != 0x80) ++characters;
    if (c < 0x80 && !IsAsciiLetter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return characters <= longest;
}

}  // namespace

bool IsValidComponentName(std::string_view name) {
  return IsIdentifierOfAtMost(name, kLongestTypedName) && !vb::code::IsReservedWord(name);
}

bool IsValidComponentNameOfFile(std::string_view name) {
  return IsIdentifierOfAtMost(name, kLongestIdentifier);
}

std::filesystem::path FindFileBeside(const std::filesystem::path& path, std::string_view name,
                                     const sys::FolderNames* names) {
  auto folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  auto wanted = path.parent_path() / std::filesystem::path(name);
  std::error_code ec;
  if (std::filesystem::is_regular_file(wanted, ec)) return wanted;
  // Windows finds "Form1.FRX" when the form names "Form1.frx": file names there do not tell
  // case apart.
  const std::string found = names && names->Folder() == folder.string()
                                ? names->Find(name)
                                : sys::FindNameNoCase(folder.string(), name);
  if (found.empty()) return {};
  wanted = folder / found;
  return std::filesystem::is_regular_file(wanted, ec) ? wanted : std::filesystem::path();
}

namespace {

// The companion the designer of the component file `path` names: a bare name beside the file,
// or a name in a sub-folder of the file's folder ("res\Pics.frx"), found whatever the case.
std::filesystem::path FindCompanion(const std::filesystem::path& path, std::string_view reference,
                                    const sys::FolderNames* names = nullptr) {
  if (reference.find_first_of("\\/") == std::string_view::npos)
    return FindFileBeside(path, reference, names);
  auto found = ResolveReference(path.parent_path(), reference);
  std::error_code ec;
  return std::filesystem::is_regular_file(found, ec) ? found : std::filesystem::path();
}

}  // namespace

std::filesystem::path FindCompanionFile(const std::filesystem::path& path, std::string_view ext,
                                        const sys::FolderNames* names) {
  return FindFileBeside(path, path.stem().string() + std::string(ext), names);
}

// --- VBComponent -----------------------------------------------------------------------------

VBComponent::VBComponent(VBComponents* collection, vbext_ComponentType type)
    : mCollection(collection), mType(type) {
  MakeParts();
}

VBComponent::~VBComponent() {
  CloseDesigner();
  if (mCode) mCode->Detach();
  if (mDesigner) mDesigner->Detach();
}

void VBComponent::MakeParts() {
  mCode = HasCode(mType) ? std::make_shared<vbide::CodeModule>(this) : nullptr;
  mDesigner = HasDesigner(mType) ? std::make_shared<VBForm>(this) : nullptr;
}

std::shared_ptr<VBProject> VBComponent::Project() const {
  auto* project = mCollection ? mCollection->Parent() : nullptr;
  return project ? project->shared_from_this() : nullptr;
}

void VBComponent::CheckUnlocked() const {
  if (auto* project = mCollection ? mCollection->Parent() : nullptr) project->CheckUnlocked();
}

void VBComponent::SetName(std::string_view name) {
  CheckUnlocked();
  if (name == mName) return;
  if (!IsValidComponentName(name)) vb::Raise(kInvalidPropertyValue, {}, kSource);
  if (mCollection && mCollection->NameInUse(name, this))
    vb::Raise(kNameConflicts, "Name conflicts with existing module, project, or object library",
              kSource);
  std::string oldName = std::exchange(mName, std::string(name));
  SetComponentNameIn(mAttributeLines, mName);
  if (mDesigner) mDesigner->RenameRoot(mName);
  mHeaderDirty = true;
  if (auto* project = mCollection ? mCollection->Parent() : nullptr) project->ComponentsChanged();
  RaiseRenamed(oldName);
}

void VBComponent::RaiseRenamed(const std::string& oldName) {
  auto project = Project();
  if (auto* vbe = project ? project->VBEPointer() : nullptr)
    vbe->Events().RaiseComponentRenamed(shared_from_this(), oldName);
}

void VBComponent::Activate() {
  auto project = Project();
  auto* vbe = project ? project->VBEPointer() : nullptr;
  if (!vbe) vb::Raise(vb::err::kObjectVariableNotSet, {}, kSource);
  vbe->SetActiveVBProject(project);
  vbe->SetSelectedVBComponent(shared_from_this());
  if (!mDesigner) {
    if (mCode) mCode->CodePane()->Show();
    return;
  }
  // The designer opens as a child of the MDI client, which is told of it as of a code window.
  if (!win::IsWindow(mDesignerWindow)) {
    win::CreateParams params;
    params.className = "DesignerWindow";
    const std::string kind = DefaultNameStem(mType);
    params.caption =
        project->Name() + " - " + mName + " (" + (kind.empty() ? "Designer" : kind) + ")";
    params.style = win::WS_CHILD | win::WS_VISIBLE | win::WS_CAPTION;
    params.exStyle = win::WS_EX_MDICHILD;
    params.parent = vbe->MDIClientHWnd();
    params.rect = {0, 0, 640, 480};
    mDesignerWindow = win::CreateWindowEx(params);
  }
  win::SetWindowPos(mDesignerWindow, win::HWND_TOP, 0, 0, 0, 0, win::SWP_NOMOVE | win::SWP_NOSIZE);
  win::SetFocus(mDesignerWindow);
}

HWND VBComponent::DesignerHWnd() const {
  return win::IsWindow(mDesignerWindow) ? mDesignerWindow : 0;
}

void VBComponent::CloseDesigner() {
  const HWND hwnd = std::exchange(mDesignerWindow, 0);
  if (win::IsWindow(hwnd)) win::DestroyWindow(hwnd);
}

std::string VBComponent::CompanionNameAt(const std::filesystem::path& path) const {
  if (mCompanionName.empty()) return {};
  if (vb::EqualsNoCase(path.stem().string(), mFileName.stem().string())) return mCompanionName;
  return path.stem().string() + CompanionExtension(mType);
}

std::string VBComponent::FileBytes(const std::filesystem::path& path) const {
  std::string eol = "\r\n";
  for (const auto* part : {&mHeadLines, &mAttributeLines})
    if (!part->empty() && !part->front().eol.empty()) {
      eol = part->front().eol;
      break;
    }
  std::string text;
  AppendLines(text, mHeadLines, eol);
  if (mDesigner) {
    auto lines = mDesigner->Serialize();
    const std::string companion = CompanionNameAt(path);
    if (!companion.empty() && companion != mCompanionReference) {
      // References into the companion file follow it to its new name.
      for (auto& line : lines) {
        size_t at = 0;
        const std::string_view name = CompanionReferenceOf(line.text, &at);
        if (!name.empty() && SameReference(name, mCompanionReference))
          line.text.replace(at, name.size(), companion);
      }
    }
    AppendLines(text, lines, eol);
  }
  AppendLines(text, mTailLines, eol);
  AppendLines(text, mAttributeLines, eol);
  if (mCode && mCode->CountOfLines() > 0) {
    if (!text.empty() && text.back() != '\n' && text.back() != '\r') text += eol;
    mCode->SerializeTo(text, mCode->NewLineBreak());
  }
  return vb::Utf8ToAnsi(std::move(text));
}

std::string VBComponent::SavedBytes(const std::filesystem::path& path) const {
  // A reference into the companion that follows it to a new name is a change.
  const std::string companion = CompanionNameAt(path);
  if (mSource && !IsDirty() && (companion.empty() || companion == mCompanionReference)) {
    std::string bytes;
    if (sys::ReadWholeFile(mFileName.string(), &bytes) && bytes.size() == mSource->size &&
        sys::HashOfBytes(bytes) == mSource->hash)
      return bytes;
  }
  return FileBytes(path);
}

void VBComponent::Export(const std::filesystem::path& path) const {
  const auto files = FilesAt(path);
  // A companion kept in a sub-folder goes to that sub-folder of the new place.
  for (size_t i = 1; i < files.size(); ++i) MakeFolders(files[i].parent_path(), kSource);
  Write(files);
}

VBComponent::Written VBComponent::Write(
    const std::vector<std::filesystem::path>& files,
    std::vector<std::pair<size_t, std::filesystem::path>>* further) const {
  // The file and its companion go in place together, or neither does.
  sys::WriteBatch batch;
  Written written;
  const bool inPlace = files[0] == mFileName;
  WriteFileBytes(files[0], SavedBytes(files[0]), kSource, inPlace && mSource ? &*mSource : nullptr,
                 &written.file);
  if (files.size() > 1)
    WriteFileBytes(files[1], mCompanion, kSource,
                   files[1] == mCompanionFile && mCompanionStamp ? &*mCompanionStamp : nullptr,
                   &written.companion);
  std::vector<std::pair<size_t, std::filesystem::path>> placed;
  if (files.size() > 2) {
    placed = FurtherAt(files[0], files[1]);
    for (size_t i = 0; i < placed.size() && i + 2 < files.size(); ++i)
      WriteFileBytes(files[i + 2], mFurther[placed[i].first].bytes, kSource);
  }
  CommitFiles(batch, kSource);
  if (further) *further = std::move(placed);
  return written;
}

std::vector<std::pair<size_t, std::filesystem::path>> VBComponent::FurtherAt(
    const std::filesystem::path& path, const std::filesystem::path& companion) const {
  std::vector<std::pair<size_t, std::filesystem::path>> out;
  if (mFurther.empty()) return out;
  for (size_t i = 0; i < mFurther.size(); ++i) {
    const FurtherCompanion& further = mFurther[i];
    auto at = FindCompanion(path, further.reference);
    if (at.empty()) at = ReferencePath(path.parent_path(), further.reference);
    if (SameFile(at, further.from)) continue;  // it stands there already
    bool taken = SameFile(at, companion);
    for (const auto& [_, other] : out) taken = taken || SameFile(at, other);
    if (taken)
      vb::Raise(vb::err::kFileAlreadyExists,
                mName + " refers to its companion files " + mCompanionReference + " and " +
                    further.reference + ": saved as " + path.filename().string() +
                    " both would be " + at.filename().string() +
                    ", and one would be lost. Save it under another name.",
                kSource);
    out.emplace_back(i, std::move(at));
  }
  return out;
}

std::vector<std::filesystem::path> VBComponent::FilesAt(
    const std::filesystem::path& path, std::vector<std::filesystem::path>* sources) const {
  std::vector<std::filesystem::path> files{path};
  if (sources) sources->assign(1, mSource && !IsDirty() ? mFileName : std::filesystem::path());
  const std::string companion = CompanionNameAt(path);
  if (companion.empty()) return files;
  // The file of that name already there, in whatever case, is the one written: a second file
  // that differs from it in case only would be one Windows cannot hold.
  auto found = FindCompanion(path, companion);
  files.push_back(found.empty() ? ReferencePath(path.parent_path(), companion) : std::move(found));
  if (sources) sources->push_back(FindCompanion(mFileName, mCompanionName));
  for (auto& [i, at] : FurtherAt(path, files[1])) {
    files.push_back(std::move(at));
    if (sources) sources->push_back(mFurther[i].from);
  }
  return files;
}

void VBComponent::Save(const std::filesystem::path& path,
                       const std::vector<std::filesystem::path>* files) {
  std::vector<std::filesystem::path> own;
  const auto& all = files ? *files : (own = FilesAt(path));
  // A further companion written elsewhere is from then on the one beside the component.
  std::vector<std::pair<size_t, std::filesystem::path>> further;
  const Written written = Write(all, &further);
  // The files a save put back where they were are the run's own once they are in place, even
  // where the save fails after (their folder not flushed): the next save writes over them.
  const bool companionInPlace = all.size() > 1 && all[1] == mCompanionFile;
  if (path == mFileName || companionInPlace)
    sys::WriteBatch::WhenPlaced([this, written, file = path == mFileName, companionInPlace] {
      if (file) mSource = written.file;
      if (companionInPlace) mCompanionStamp = written.companion;
    });
  // In a save of several files the component's file is in place only when they all are.
  sys::WriteBatch::WhenCommitted([this, path, written, companion = CompanionNameAt(path),
                                  companionFile = all.size() > 1 ? all[1] : std::filesystem::path(),
                                  further = std::move(further)]() mutable {
    for (auto& [i, at] : further) mFurther[i].from = std::move(at);
    mFileName = path;
    mSource = written.file;
    mCompanionName = companion;
    mCompanionFile = std::move(companionFile);
    if (!mCompanionFile.empty()) mCompanionStamp = written.companion;
    mHeaderDirty = false;
    if (mCode) mCode->ClearDirty();
    if (mDesigner) mDesigner->ClearDirty();
  });
}

bool VBComponent::IsDirty() const {
  return mHeaderDirty || (mCode && mCode->Dirty()) || (mDesigner && mDesigner->Dirty());
}

void VBComponent::LoadFile(const std::filesystem::path& path, std::string room,
                           const sys::FolderNames* folder) {
  sys::FileStamp source;
  std::string bytes = ReadFileBytes(path, kSource, std::move(room), &source);
  auto references = LoadSource(std::move(bytes), path);
  mFileName = path;
  mSource = source;
  const std::string ext = CompanionExtension(mType);
  if (ext.empty()) return;
  // The companion is the file the designer refers to; a form that refers to none that is there
  // may still have one under its own name. What it refers to and is not read is kept to be told.
  std::filesystem::path found;
  std::string reference;
  for (auto& name : references) {
    if (!IsLocalReference(name)) {
      mUnread.push_back({std::move(name), true});
      continue;
    }
    auto at = FindCompanion(path, name, folder);
    if (at.empty()) {
      mUnread.push_back({std::move(name), false});
    } else if (found.empty()) {
      found = std::move(at);
      reference = std::move(name);
    } else if (std::none_of(mFurther.begin(), mFurther.end(),
                            [&](const FurtherCompanion& f) { return SameFile(f.from, at); }) &&
               !SameFile(at, found)) {
      // Two spellings of one file (".\Two.frx", "Two.frx") are one further companion.
      mFurther.push_back({std::move(name), std::move(at), {}});
    }
  }
  for (auto& further : mFurther) further.bytes = ReadFileBytes(further.from, kSource);
  if (found.empty()) {
    reference = path.stem().string() + ext;
    found = FindFileBeside(path, reference, folder);
  }
  if (found.empty()) return;
  sys::FileStamp companion;
  mCompanion = ReadFileBytes(found, kSource, {}, &companion);
  mCompanionFile = std::move(found);
  mCompanionStamp = companion;
  mCompanionReference = reference;
  mCompanionName = std::move(reference);
}

void VBComponent::LoadBytes(std::string bytes, const std::filesystem::path& path) {
  LoadSource(std::move(bytes), path);
}

std::vector<std::string> VBComponent::LoadSource(std::string bytes,
                                                 const std::filesystem::path& path) {
  const std::string file = path.filename().string();
  // A damaged file is named in the error, with the line it went wrong at.
  auto named = [&](const vb::Error& e) {
    vb::Raise(e.Number(), file + ", " + e.Description(), kSource);
  };
  // An editor may put a UTF-8 byte order mark in front; the IDE writes none, and reads no
  // designer's VERSION and Begin lines behind one.
  if (std::string_view(bytes).starts_with("\xEF\xBB\xBF") &&
      !CompanionExtension(ComponentTypeOfFile(path, {})).empty())
    vb::Raise(vb::err::kInvalidProcedureCall,
              file +
                  " begins with a UTF-8 byte order mark, which the IDE does not read: remove the "
                  "mark (save the file as ANSI text, as the IDE writes it) and open it again",
              kSource);
  ComponentSource source;
  try {
    source = ParseComponentSource(vb::AnsiToUtf8(std::move(bytes)));
  } catch (const vb::Error& e) {
    named(e);
  }
  mType = ComponentTypeOfFile(path, source);
  MakeParts();
  mHeadLines = std::move(source.head);
  mTailLines = std::move(source.tail);
  mAttributeLines = std::move(source.attributes);
  std::vector<std::string> references;
  if (mDesigner) {
    if (source.designer.empty())
      vb::Raise(vb::err::kInvalidProcedureCall, "The designer's Begin block is missing in " + file,
                kSource);
    // A block the designer would not write back as it stands is refused now, not saved damaged.
    auto block = source.designer;
    try {
      mDesigner->Load(std::move(source.designer), source.designerLine);
    } catch (const vb::Error& e) {
      named(e);
    }
    if (!SameLines(mDesigner->Serialize(), block))
      vb::Raise(vb::err::kInvalidProcedureCall,
                "The designer's Begin block in " + file +
                    " cannot be read: it would not be written back as it stands",
                kSource);
    // The companion files the block refers to: names of the companion's kind, each once.
    const std::string ext = CompanionExtension(mType);
    for (const auto& line : block) AddCompanionReference(references, line.text, ext);
  } else {
    // A block where none belongs is kept with the hidden header, in its place.
    for (auto* part : {&source.designer, &mTailLines})
      mHeadLines.insert(mHeadLines.end(), std::make_move_iterator(part->begin()),
                        std::make_move_iterator(part->end()));
    mTailLines.clear();
  }
  if (mCode) mCode->Load(std::move(source.code));
  mName = ComponentNameOf(mAttributeLines);
  if (mName.empty()) mName = path.stem().string();
  mSource.reset();
  mCompanion.clear();
  mCompanionFile.clear();
  mCompanionStamp.reset();
  mUnread.clear();
  mFurther.clear();
  mCompanionReference.clear();
  mCompanionName.clear();
  mHeaderDirty = false;
  return references;
}

void VBComponent::UseControlLibrary(const ControlLibrary& library) {
  if (auto* project = mCollection ? mCollection->Parent() : nullptr)
    project->UseControlLibrary(library);
  // After the VERSION line and the libraries the header names already.
  size_t after = 0;
  for (size_t i = 0; i < mHeadLines.size(); ++i) {
    const std::string& text = mHeadLines[i].text;
    if (IsObjectLine(text)) {
      if (NamesLibrary(text, library)) return;
      after = i + 1;
    } else if (i == 0 && source_words::StartsWithWord(text, "version")) {
      after = 1;
    }
  }
  const std::string eol =
      mHeadLines.empty() || mHeadLines.front().eol.empty() ? "\r\n" : mHeadLines.front().eol;
  mHeadLines.insert(mHeadLines.begin() + static_cast<std::ptrdiff_t>(after),
                    BlockLine{FormObjectLine(library), eol});
  mHeaderDirty = true;
}

void VBComponent::Detach() {
  if (mCode && mCode->ExistingPane()) mCode->ExistingPane()->Close();
  CloseDesigner();
  mCollection = nullptr;
}

// --- VBComponents ----------------------------------------------------------------------------

VBComponents::VBComponents(VBProject* project) : mProject(project) {}

VBComponents::~VBComponents() {
  for (auto& c : mItems) c->Detach();
}

std::shared_ptr<VBComponent> VBComponents::Item(int32_t position) const {
  if (position < 1 || position > Count())
    vb::Raise(vb::err::kSubscriptOutOfRange, {}, "VBComponents");
  return mItems[static_cast<size_t>(position - 1)];
}

std::shared_ptr<VBComponent> VBComponents::Item(std::string_view name) const {
  for (const auto& c : mItems)
    if (vb::EqualsNoCase(c->Name(), name)) return c;
  vb::Raise(vb::err::kSubscriptOutOfRange, {}, "VBComponents");
}

std::shared_ptr<vbide::VBE> VBComponents::VBE() const {
  return mProject ? mProject->VBE() : nullptr;
}

bool VBComponents::NameInUse(std::string_view name, const VBComponent* except) const {
  if (mProject && (vb::EqualsNoCase(mProject->Name(), name) || mProject->IsLeftOutName(name)))
    return true;
  return std::any_of(mItems.begin(), mItems.end(), [&](const auto& c) {
    return c.get() != except && vb::EqualsNoCase(c->Name(), name);
  });
}

void VBComponents::Append(std::shared_ptr<VBComponent> component) {
  mItems.push_back(std::move(component));
}

std::shared_ptr<VBComponent> VBComponents::Add(int32_t componentType) {
  if (mProject) mProject->CheckUnlocked();
  auto type = static_cast<vbext_ComponentType>(componentType);
  auto stem = DefaultNameStem(type);
  if (stem.empty()) vb::Raise(vb::err::kInvalidProcedureCall, {}, "VBComponents");
  std::string name;
  for (int n = 1;; ++n) {
    name = stem + std::to_string(n);
    // Nor a file a component left out keeps: the new one is saved under its name.
    if (!NameInUse(name, nullptr) &&
        !(mProject &&
          mProject->IsLeftOutFile(std::filesystem::path(mProject->FileName()).parent_path() /
                                  (name + FileExtension(type)))))
      break;
  }
  auto component = std::make_shared<VBComponent>(this, type);
  component->LoadBytes(vb::Utf8ToAnsi(NewComponentText(type, name)), name + FileExtension(type));
  component->mHeaderDirty = true;
  auto* vbe = mProject ? mProject->VBEPointer() : nullptr;
  if (vbe && vbe->RequireVariableDeclaration() && component->CodeModule())
    component->CodeModule()->InsertLines(1, "Option Explicit");
  mItems.push_back(component);
  if (mProject) mProject->ComponentsChanged();
  if (vbe) vbe->Events().RaiseComponentAdded(component);
  return component;
}

std::shared_ptr<VBComponent> VBComponents::Import(const std::filesystem::path& fileName) {
  if (mProject) mProject->CheckUnlocked();
  auto component = std::make_shared<VBComponent>(this, vbext_ct_StdModule);
  component->LoadFile(fileName);
  if (NameInUse(component->Name(), nullptr)) {
    component->mCollection = nullptr;
    vb::Raise(kNameConflicts, "Name conflicts with existing module, project, or object library",
              "VBComponents");
  }
  mItems.push_back(component);
  if (mProject) mProject->ComponentsChanged();
  if (auto* vbe = mProject ? mProject->VBEPointer() : nullptr)
    vbe->Events().RaiseComponentAdded(component);
  return component;
}

void VBComponents::Remove(const std::shared_ptr<VBComponent>& component) {
  if (mProject) mProject->CheckUnlocked();
  auto it = std::find(mItems.begin(), mItems.end(), component);
  if (it == mItems.end()) vb::Raise(vb::err::kInvalidProcedureCall, {}, "VBComponents");
  auto keep = *it;
  mItems.erase(it);
  auto* vbe = mProject ? mProject->VBEPointer() : nullptr;
  if (vbe) vbe->ComponentRemoved(keep.get());
  if (mProject) mProject->ComponentsChanged();
  if (vbe) vbe->Events().RaiseComponentRemoved(keep);
  keep->Detach();
}

}  // namespace vbide
