// The explorer document's grid: the full load from the model, the member rows, the shifting of
// line numbers, and the reload of one component's member rows.

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/errors/traced.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vb/collection.h"
#include "platform/vb/numbers.h"
#include "platform/vb/strings.h"
#include "platform/vbide/component.h"
#include "platform/win/message.h"

namespace brevanto {

namespace {

// Mirrors the model of projects, component groups, components and members as outline rows of
// fgTree, with hidden columns holding each row's key, project, file, component, type, line numbers
// and view kind. LoadTree rebuilds every row through LoadTree_Project, LoadTree_TypeComponent,
// LoadTree_Component and AddItemInTree; the same builders insert rows mid-grid while InsertRows
// holds mInsertAt at or above zero. Row keys nest as project key, then "." and type, then "." and
// component name, then "." and member name-and-type, and the key-to-row table kept by RememberRow
// is shifted by RowsMoved after every insertion or deletion. WriteMemberRows rewrites one
// component's member rows in place, inserting or deleting only the difference, while keeping the
// selection and the top row. The three toggle buttons decide through MemberShown which members get
// rows.
constexpr const char* kObject = "udProjectExplorer";

// The groups in the order they stand under a project; groups of other types are not shown.
struct GroupKind {
  // The vbext component type the group stands for.
  int32_t type;
  const char* caption;
  // Written into the view column of the group's component and member rows.
  int32_t bitmap;  // of its component rows
  const char* viewKind;
};
// The order here sets the order of the group rows under a project, both in a full load and in
// GroupInsertRow.
constexpr GroupKind kGroupKinds[] = {
    {vbide::vbext_ct_ActiveXDesigner, "ActiveX Designers", 113, "1"},
    {vbide::vbext_ct_ClassModule, "Class Modules", 114, "0"},
    {vbide::vbext_ct_VBForm, "Forms", 112, "1"},
    {vbide::vbext_ct_StdModule, "Modules", 115, "0"},
    {vbide::vbext_ct_UserControl, "User Controls", 116, "1"},
    {vbide::vbext_ct_VBMDIForm, "Form MDI", 117, "1"},
    {vbide::vbext_ct_PropPage, "Property Pages", 119, "1"},
    {vbide::vbext_ct_DocObject, "User Documents", 118, "1"},
};

// Linear search; a null result marks a type that gets no group row, which ShowsGroup and the
// loaders use to skip it.
const GroupKind* GroupKindOf(int32_t type) {
  for (const GroupKind& kind : kGroupKinds)
    if (kind.type == type) return &kind;
  return nullptr;
}

// Empty text reads as 0; otherwise VB's Val reads the leading number, so "12" gives 12 and text
// with no leading number gives 0.
int32_t Number(const std::string& text) {
  return text.empty() ? 0 : vb::CLng(vb::Val(text));
}

}  // namespace

// Kinds 1, 2 and 3 follow btnProperty, 0 follows btnMethod and 99 follows btnCtl; the bitmap is
// written even when the member is hidden, while any other kind leaves it untouched and is never
// shown.
bool udProjectExplorer::MemberShown(int32_t kind, int32_t* bitmap) const {
  switch (kind) {
    case 2:
      *bitmap = 120;
      return btnProperty.Value() == 1;
    case 1:
      *bitmap = 121;
      return btnProperty.Value() == 1;
    case 3:
      *bitmap = 122;
      return btnProperty.Value() == 1;
    case 0:
      *bitmap = 123;
      return btnMethod.Value() == 1;
    case 99:
      *bitmap = 129;
      return btnCtl.Value() == 1;
    default:
      return false;
  }
}

void udProjectExplorer::LoadTree() {
  // A failure ends the load where it stands, quietly.
  ResumeNext([&] {
    // Redraw stays off until every row is written, so the grid is not repainted for each added
    // row.
    fgTree.SetRedraw(forms::flexRDNone);
    // All rows go away, so every remembered row is dropped with them.
    ForgetRows();
    mSelectionLost = false;
    fgTree.SetRows(0);
    fgTree.SetCols(kTreeCols);
    win::DoEvents();
    // The local shared_ptr keeps the model alive for the whole load even if mModel is replaced
    // meanwhile.
    if (std::shared_ptr<cProjecteses> model = mModel) {
      for (const auto& project : model->NewEnum()) LoadTree_Project(*project);
    }
    // Every column but the first is hidden; only the caption column is sized to its text.
    for (int32_t col = 1; col < kTreeCols; ++col) fgTree.SetColWidth(col, 0);
    fgTree.AutoSize(kColCaption);
    fgTree.SetRedraw(forms::flexRDDirect);
    fgTree.Outline(1);
    mViewObject = false;
    btmObject.SetEnabled(false);
  });
}

// Appends when mInsertAt is negative; otherwise inserts at mInsertAt and advances it, so
// consecutive calls fill downward, e.g. with mInsertAt at 10 three calls fill rows 10, 11 and 12.
int32_t udProjectExplorer::AddTreeRow(const std::string& caption, const std::string& key) {
  int32_t row = 0;
  if (mInsertAt < 0) {
    fgTree.AddItem(caption);
    row = fgTree.Rows() - 1;
  } else {
    row = mInsertAt++;
    fgTree.AddItem(caption, row);
  }
  fgTree.SetTextMatrix(row, kColKey, key);
  // Remembered for the row searches; rows inserted among others are remembered once the rows
  // after them have moved.
  if (mInsertAt < 0) {
    // Remembering the inserted rows now would have RowsMoved in InsertRows shift them a second
    // time by the count inserted.
    RememberRow(key, row);
  } else {
    mInsertedKeys.emplace_back(key, row);
  }
  return row;
}

// Writes the bold project row, then the groups in kGroupKinds order; each of the project's groups
// whose type matches the current kind is loaded, so two groups of one type would both get rows.
void udProjectExplorer::LoadTree_Project(const cProjectes& project) {
  ResumeNext([&] {
    const int32_t row = AddTreeRow(project.Name(), project.Key());
    fgTree.SetRowOutlineLevel(row, kLevelProject);
    fgTree.SetIsSubtotal(row, true);
    fgTree.SetCellPicture(row, kColCaption, Picture(project.IcoProject()));
    fgTree.SetTextMatrix(row, kColProject, project.VBProjectName());
    fgTree.SetTextMatrix(row, kColFile, project.FullFileName());
    fgTree.SetTextMatrix(row, kColView, "2");
    fgTree.SetCell(forms::flexcpFontBold, row, kColCaption, true);
    for (const GroupKind& kind : kGroupKinds) {
      const std::string type = std::to_string(kind.type);
      for (const auto& group : project) {
        // Types are compared as decimal strings without regard to case.
        if (vb::EqualsNoCase(std::to_string(group->TypeComponent()), type)) {
          LoadTree_TypeComponent(*group, project.VBProjectName(), project.FullFileName(),
                                 project.Key());
        }
      }
    }
  });
}

void udProjectExplorer::LoadTree_TypeComponent(const cTypeComponentes& group,
                                               const std::string& vbProjectName,
                                               const std::string& fullFileName,
                                               const std::string& projectKey) {
  ResumeNext([&] {
    const GroupKind* kind = GroupKindOf(group.TypeComponent());
    // An empty group gets no row at all, and a type outside kGroupKinds is left out.
    if (kind == nullptr || group.Count() == 0) return;
    // E.g. project key "K" and type 5 give the group key "K.5".
    const std::string groupKey = projectKey + "." + std::to_string(kind->type);
    const int32_t row = AddTreeRow(kind->caption, groupKey);
    fgTree.SetRowOutlineLevel(row, kLevelGroup);
    fgTree.SetIsSubtotal(row, true);
    fgTree.SetCellPicture(row, kColCaption, Picture(kBitmapGroup));
    fgTree.SetTextMatrix(row, kColProject, vbProjectName);
    fgTree.SetTextMatrix(row, kColFile, fullFileName);
    fgTree.SetTextMatrix(row, kColView, "2");
    for (const auto& component : group) {
      LoadTree_Component(*component, vbProjectName, fullFileName, kind->bitmap, kind->viewKind,
                         kind->type, groupKey);
    }
  });
}

void udProjectExplorer::LoadTree_Component(const cComponentes& component,
                                           const std::string& vbProjectName,
                                           const std::string& fullFileName, int32_t bitmap,
                                           const std::string& viewKind, int32_t typeNumber,
                                           const std::string& groupKey) {
  ResumeNext([&] {
    // Component rows carry their counts of declaration lines and lines, which member rows leave
    // empty.
    const std::string componentKey = groupKey + "." + component.Name();
    const int32_t row = AddTreeRow(component.Name(), componentKey);
    fgTree.SetRowOutlineLevel(row, kLevelComponent);
    fgTree.SetIsSubtotal(row, true);
    fgTree.SetCellPicture(row, kColCaption, Picture(bitmap));
    fgTree.SetTextMatrix(row, kColProject, vbProjectName);
    fgTree.SetTextMatrix(row, kColFile, fullFileName);
    fgTree.SetTextMatrix(row, kColComponent, component.Name());
    fgTree.SetTextMatrix(row, kColType, std::to_string(typeNumber));
    fgTree.SetTextMatrix(row, kColDeclarationLines,
                         std::to_string(component.CountOfDeclarationLines()));
    fgTree.SetTextMatrix(row, kColLines, std::to_string(component.CountOfLines()));
    fgTree.SetTextMatrix(row, kColView, viewKind);
    for (const auto& member : component) {
      int32_t memberBitmap = 0;
      if (!MemberShown(member->vbext(), &memberBitmap)) continue;
      // Member rows skip AddTreeRow and are never remembered; in append mode row 0 means append,
      // and in insert mode mInsertAt is already past the component row, so it is never 0 there.
      AddItemInTree(*member, memberBitmap, kLevelMember, vbProjectName, fullFileName,
                    component.Name(), typeNumber, viewKind, componentKey,
                    mInsertAt < 0 ? 0 : mInsertAt++);
    }
  });
}

// Each grid write is a separate step handed to proc.Run; a row of 0 appends and `at` becomes the
// new last row, while any other row inserts there.
void udProjectExplorer::AddItemInTree(const cNameProcedures& member, int32_t bitmap, int16_t level,
                                      const std::string& vbProjectName,
                                      const std::string& fullFileName,
                                      const std::string& componentName, int32_t typeNumber,
                                      const std::string& viewKind, const std::string& componentKey,
                                      int32_t row) {
  int32_t at = row;
  TracedProc proc(kObject, "AddItemInTree");
  proc.Run({
      [&] {
        if (row == 0) {
          fgTree.AddItem(member.NameAndType());
          at = fgTree.Rows() - 1;
        } else {
          fgTree.AddItem(member.NameAndType(), row);
        }
      },
      [&] { fgTree.SetTextMatrix(at, kColKey, componentKey + "." + member.NameAndType()); },
      [&] { fgTree.SetCellPicture(at, kColCaption, Picture(bitmap)); },
      [&] { fgTree.SetRowOutlineLevel(at, level); },
      [&] { fgTree.SetIsSubtotal(at, true); },
      [&] {
        WriteMemberColumns(at, member, vbProjectName, fullFileName, componentName, typeNumber,
                           viewKind);
      },
  });
}

// Shared by AddItemInTree and RewriteMemberRow, so a row written over holds the same columns as
// one made new.
void udProjectExplorer::WriteMemberColumns(int32_t row, const cNameProcedures& member,
                                           const std::string& vbProjectName,
                                           const std::string& fullFileName,
                                           const std::string& componentName, int32_t typeNumber,
                                           const std::string& viewKind) {
  fgTree.SetTextMatrix(row, kColProject, vbProjectName);
  fgTree.SetTextMatrix(row, kColFile, fullFileName);
  fgTree.SetTextMatrix(row, kColComponent, componentName);
  fgTree.SetTextMatrix(row, kColType, std::to_string(typeNumber));
  fgTree.SetTextMatrix(row, kColStartLine, std::to_string(member.ProcStartLine()));
  fgTree.SetTextMatrix(row, kColBodyLine, std::to_string(member.ProcBodyLine()));
  fgTree.SetTextMatrix(row, kColCountLines, std::to_string(member.ProcCountLines()));
  fgTree.SetTextMatrix(row, kColView, viewKind);
}

// Adds difference to the start and body line columns of the member rows from firstRow down,
// stopping at the first row of another level; e.g. difference 3 turns "40" into "43". The count of
// lines stays, as a shift does not change a member's length, and a negative firstRow changes
// nothing.
void udProjectExplorer::ChangeColFgTree(int32_t firstRow, int32_t difference) {
  TracedProc proc(kObject, "ChangeColFgTree");
  proc.Run([&] {
    for (int32_t row = firstRow; row >= 0 && row < fgTree.Rows(); ++row) {
      if (fgTree.RowOutlineLevel(row) != kLevelMember) break;
      for (int32_t col : {kColStartLine, kColBodyLine}) {
        fgTree.SetTextMatrix(row, col,
                             std::to_string(Number(fgTree.TextMatrix(row, col)) + difference));
      }
    }
  });
}

namespace {

// Whether a row of that project name and file stands for the record: by the file when both have
// one, by the name when neither has, never when one of them has a file and the other not.
bool RowOfProject(const cProjectes& project, const std::string& projectName,
                  const std::string& fileName) {
  const bool recordHasFile = !project.FullFileName().empty();
  // E.g. a record with a file against a row whose file column is empty gives false without
  // comparing names.
  if (recordHasFile != !fileName.empty()) return false;
  return recordHasFile ? vb::EqualsNoCase(project.FullFileName(), fileName)
                       : vb::EqualsNoCase(project.Name(), projectName);
}

}  // namespace

// The first project in model order that the row matches; null when there is no model or no match.
std::shared_ptr<cProjectes> udProjectExplorer::ProjectOfRow(const std::string& projectName,
                                                            const std::string& fileName) const {
  if (!mModel) return nullptr;
  for (const auto& project : *mModel)
    if (RowOfProject(*project, projectName, fileName)) return project;
  return nullptr;
}

void udProjectExplorer::LoadParticleTree(const std::string& projectName,
                                         const std::string& componentName) {
  TracedProc proc(kObject, "LoadParticleTree");
  int32_t row = -1;
  proc.Run({
      [&] {
        // Row 0 is the first project row and negative means not found, so neither can be a
        // component row.
        row = FindItemRow(projectName, componentName);
        return row < 1 ? Flow::Exit : Flow::Next;
      },
      [&] { ReloadComponentRows(row); },
  });
}

// Fills context from the hidden columns of a component row; returns false when the model holds no
// matching component, leaving context partly filled.
bool udProjectExplorer::RowContext(int32_t componentRow, MemberRowContext& context) const {
  context.vbProjectName = fgTree.TextMatrix(componentRow, kColProject);
  context.fullFileName = fgTree.TextMatrix(componentRow, kColFile);
  context.componentName = fgTree.TextMatrix(componentRow, kColComponent);
  context.typeNumber = Number(fgTree.TextMatrix(componentRow, kColType));
  const GroupKind* kind = GroupKindOf(context.typeNumber);
  // A type outside kGroupKinds falls back to view kind "1".
  context.viewKind = kind != nullptr ? kind->viewKind : "1";
  // The row's key begins with its project's key, which tells apart projects of one name and
  // file; a row of another shape is matched by its project's name and file alone.
  const std::string& rowKey = fgTree.TextMatrix(componentRow, kColKey);
  // E.g. row key "K.5.Form1" with type 5 and component Form1 gives the tail ".5.Form1", so the
  // project is looked up by the key "K".
  const std::string tail = "." + std::to_string(context.typeNumber) + "." + context.componentName;
  std::shared_ptr<cProjectes> project;
  if (mModel && rowKey.size() > tail.size() &&
      vb::EqualsNoCase(std::string_view(rowKey).substr(rowKey.size() - tail.size()), tail)) {
    project = mModel->Find(std::string_view(rowKey).substr(0, rowKey.size() - tail.size()));
    // A project found by the key prefix that disagrees with the row's name and file makes the
    // whole lookup fail instead of falling back.
    if (project && !RowOfProject(*project, context.vbProjectName, context.fullFileName))
      return false;
  }
  if (!project) project = ProjectOfRow(context.vbProjectName, context.fullFileName);
  auto group = project ? project->Find(std::to_string(context.typeNumber)) : nullptr;
  context.component = group ? group->Find(context.componentName) : nullptr;
  if (!context.component) return false;
  // The project is non-null here, as a component was found through it.
  context.componentKey = project->Key() + tail;
  return true;
}

// Writes the shown members [first, last) from row `at` over the oldRows rows that held the old
// members, and returns the row after the last one written. E.g. 3 old rows and 5 shown members: 3
// are written over, 2 inserted, and RowsMoved gets start+3 and +2; 5 old and 3 shown: 3 written
// over, 2 removed at start+3, and RowsMoved gets start+3 and -2.
int32_t udProjectExplorer::WriteMemberRows(int32_t first, int32_t last, int32_t at, int32_t oldRows,
                                           const MemberRowContext& context) {
  TracedProc proc(kObject, "LoadParticleTree");
  const cComponentes& component = *context.component;
  const int32_t rowsBefore = fgTree.Rows();
  const int32_t start = at;
  const int32_t oldCount = oldRows;
  // A selected row written over may stand for another member afterwards: its member is looked
  // for among the rows written.
  const int32_t selectedRow = fgTree.Row();
  std::string selected;
  if (selectedRow >= start && selectedRow < start + oldCount)
    selected = fgTree.TextMatrix(selectedRow, kColKey);
  proc.Run([&] {
    // The rows come out as if every old member row were deleted and the new ones inserted, but
    // the rows that are there are written over and only the difference is inserted or deleted,
    // so that an edit costs what it changed and not what stands below it in the grid.
    for (int32_t index = first; index < last; ++index) {
      const cNameProcedures& member = *component.At(index);
      int32_t bitmap = 0;
      if (!MemberShown(member.vbext(), &bitmap)) continue;
      if (oldRows > 0) {
        proc.Do([&] {
          RewriteMemberRow(at, member, bitmap, context.vbProjectName, context.fullFileName,
                           context.componentName, context.typeNumber, context.viewKind,
                           context.componentKey);
        });
        --oldRows;
      } else {
        // Past the last row the rows are appended, in order.
        AddItemInTree(member, bitmap, kLevelMember, context.vbProjectName, context.fullFileName,
                      context.componentName, context.typeNumber, context.viewKind,
                      context.componentKey, at < fgTree.Rows() ? at : 0);
      }
      ++at;
    }
    // Old rows left over are removed at `at`, each removal pulling the next one up.
    for (; oldRows > 0; --oldRows) fgTree.RemoveItem(at);
  });
  // The rows past the ones written over were inserted after them, or deleted there.
  const int32_t delta = fgTree.Rows() - rowsBefore;
  // Growth is reported after the rows written over, shrinkage at the first removed row, so that in
  // both cases the rows below move by delta.
  if (delta != 0) RowsMoved(delta > 0 ? start + oldCount : at, delta, selectedRow);
  // The key is compared exactly, and only over the rows just written.
  if (!selected.empty()) KeepSelectionOn(selected, start, at);
  return at;
}

// Counts the member rows directly under the component row by outline level, then writes every
// member of the component over them.
void udProjectExplorer::ReloadComponentRows(int32_t row) {
  TracedProc proc(kObject, "LoadParticleTree");
  MemberRowContext context;
  int32_t oldRows = 0;
  proc.Run({
      [&] {
        while (row + 1 + oldRows < fgTree.Rows() &&
               fgTree.RowOutlineLevel(row + 1 + oldRows) == kLevelMember) {
          ++oldRows;
        }
      },
      [&] {
        // The component's members are looked up through the model, so rows of a component it no
        // longer holds cannot be rebuilt.
        if (RowContext(row, context)) return Flow::Next;
        // A component that the model does not hold loses its member rows and gets none.
        DeleteRows(row + 1, row + 1 + oldRows);
        return Flow::Exit;
      },
      [&] { WriteMemberRows(0, context.component->Count(), row + 1, oldRows, context); },
  });
}

// True only when all three toggle buttons are down.
bool udProjectExplorer::AllMembersShown() const {
  return btnCtl.Value() == 1 && btnMethod.Value() == 1 && btnProperty.Value() == 1;
}

// Index may equal the member count, giving the row after the last shown member. E.g. members of
// kinds 0, 2 and 99 with only btnMethod down: index 2 gives componentRow + 2.
int32_t udProjectExplorer::RowOfMember(int32_t componentRow, const cComponentes& component,
                                       int32_t index) const {
  if (AllMembersShown()) return componentRow + 1 + index;
  int32_t row = componentRow + 1;
  int32_t bitmap = 0;
  for (int32_t i = 0; i < index; ++i)
    if (MemberShown(component.At(i)->vbext(), &bitmap)) ++row;
  return row;
}

int32_t udProjectExplorer::MemberRowsEnd(int32_t componentRow) const {
  // The rows of one component's members stand together right below it, and their keys begin
  // with its key: a row past them has another key, so the end is found by halving.
  const std::string prefix = fgTree.TextMatrix(componentRow, kColKey) + ".";
  auto ofComponent = [&](int32_t row) {
    if (fgTree.RowOutlineLevel(row) != kLevelMember) return false;
    const std::string& key = fgTree.TextMatrix(row, kColKey);
    return key.size() > prefix.size() && vb::EqualsNoCase(key.substr(0, prefix.size()), prefix);
  };
  // Assumes the rows that pass form an unbroken run right below componentRow; e.g. a component on
  // row 10 with 4 member rows gives 15.
  int32_t low = componentRow + 1;
  int32_t high = fgTree.Rows();
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (ofComponent(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Returns the member row with that key, or -1 when none among the component's member rows has it.
int32_t udProjectExplorer::MemberRow(int32_t componentRow, const std::string& key,
                                     int32_t line) const {
  const int32_t first = componentRow + 1;
  const int32_t end = MemberRowsEnd(componentRow);
  // The last member row that starts at or above the line.
  int32_t low = first;
  int32_t high = end;
  while (low < high) {
    const int32_t middle = low + (high - low) / 2;
    if (Number(fgTree.TextMatrix(middle, kColStartLine)) <= line) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low > first && vb::EqualsNoCase(fgTree.TextMatrix(low - 1, kColKey), key)) return low - 1;
  for (int32_t row = first; row < end; ++row)
    if (vb::EqualsNoCase(fgTree.TextMatrix(row, kColKey), key)) return row;
  return -1;
}

void udProjectExplorer::RememberRow(const std::string& key, int32_t row) const {
  // A new key takes the next slot of mRememberedRows; a known key has its slot overwritten, and
  // slots of forgotten keys are never reused.
  const auto [at, added] = mRememberedOfKey.try_emplace(key, mRememberedRows.size());
  if (added) {
    mRememberedRows.push_back(row);
  } else {
    mRememberedRows[at->second] = row;
  }
}

void udProjectExplorer::ForgetRows() {
  mRememberedOfKey.clear();
  mRememberedRows.clear();
}

// At is where rows were inserted (delta > 0) or the first deleted row (delta < 0); from is the
// first old row that survives and moves.
void udProjectExplorer::RowsMoved(int32_t at, int32_t delta, int32_t selected) {
  const int32_t from = delta < 0 ? at - delta : at;
  // One pass without branches over the rows side by side: a row at or past `from` moves, a
  // deleted one is forgotten.
  const int32_t gone = delta < 0 ? at : from;
  // E.g. 3 rows deleted at 10: from is 13, rows 10 to 12 become -1 and row 13 becomes 10; 2 rows
  // inserted at 10: from and gone are both 10, so nothing is forgotten and row 10 becomes 12.
  for (int32_t& row : mRememberedRows) row = row >= from ? row + delta : (row >= gone ? -1 : row);
  // The selection and the top of the view stay on the rows they were on; a selected row that
  // was deleted leaves the selection to be put where a Refresh puts it. (The grid itself moves
  // the selection off rows deleted at its end.)
  if (selected >= from) {
    // The selected row survived below the change and follows it.
    fgTree.SetRow(selected + delta);
  } else if (selected >= at && delta < 0) {
    // The selected row was among the deleted ones.
    mSelectionLost = true;
  } else if (fgTree.Row() != selected && selected < fgTree.Rows()) {
    fgTree.SetRow(selected);
  }
  // A top beyond the rows there were (an emptied grid's) has nothing to stay on.
  const int32_t top = fgTree.TopRow();
  // A top row that was deleted leaves the top on the first row after the deletion.
  if (top >= from && top + delta < fgTree.Rows()) {
    fgTree.SetTopRow(top + delta);
  } else if (top >= at && delta < 0 && at < fgTree.Rows()) {
    fgTree.SetTopRow(at);
  }
}

// Selects the first row in [first, end) whose key equals key exactly; if none has it, the
// selection is marked lost.
void udProjectExplorer::KeepSelectionOn(const std::string& key, int32_t first, int32_t end) {
  for (int32_t row = first; row < end && row < fgTree.Rows(); ++row) {
    if (fgTree.TextMatrix(row, kColKey) != key) continue;
    if (fgTree.Row() != row) fgTree.SetRow(row);
    mSelectionLost = false;
    return;
  }
  mSelectionLost = true;
}

// ---- The rows of one project, group or component, as the changes of the IDE come ------------

void udProjectExplorer::InsertRows(int32_t at, const std::function<void()>& fill) {
  // The selection before the insertion, which RowsMoved needs to follow it.
  const int32_t selected = fgTree.Row();
  // While mInsertAt is set, AddTreeRow and LoadTree_Component insert at it instead of appending.
  mInsertAt = at;
  mInsertedKeys.clear();
  ResumeNext(fill);
  // Each row added advanced mInsertAt by one, so the difference is the count inserted.
  const int32_t count = mInsertAt - at;
  mInsertAt = -1;
  // The new nodes stand as a full load leaves them: projects open, the rest closed.
  for (int32_t row = at; row < at + count; ++row) {
    if (!fgTree.IsSubtotal(row)) continue;
    fgTree.SetIsCollapsed(row, fgTree.RowOutlineLevel(row) == kLevelProject
                                   ? forms::flexOutlineExpanded
                                   : forms::flexOutlineCollapsed);
  }
  // Rows below are shifted first, then the new rows are remembered at their own places, which the
  // shift must not touch.
  if (count > 0) RowsMoved(at, count, selected);
  // Keys whose rows fill never added through AddTreeRow are simply not remembered.
  for (const auto& [key, row] : mInsertedKeys) RememberRow(key, row);
  mInsertedKeys.clear();
}

void udProjectExplorer::DeleteRows(int32_t first, int32_t end) {
  // An empty or reversed range changes nothing.
  if (end <= first) return;
  const int32_t selected = fgTree.Row();
  const int32_t rowsBefore = fgTree.Rows();
  ResumeNext([&] {
    // Removing at `first` each time takes the next row, as every removal pulls the rows below up.
    for (int32_t left = end - first; left > 0; --left) fgTree.RemoveItem(first);
  });
  // The change is taken from the row count, so rows that were not removed are not reported as
  // moved.
  if (fgTree.Rows() != rowsBefore) RowsMoved(first, fgTree.Rows() - rowsBefore, selected);
}

int32_t udProjectExplorer::ComponentRow(const cProjectes& project, int32_t type,
                                        const std::string& name) const {
  // The key built as LoadTree_Component builds it; -1 when there is no such row.
  return FindKeyRow(project.Key() + "." + std::to_string(type) + "." + name);
}

int32_t udProjectExplorer::ComponentRowsEnd(const cProjectes& project, int32_t type,
                                            const std::string& name) const {
  const int32_t row = ComponentRow(project, type, name);
  return row < 0 ? -1 : MemberRowsEnd(row);
}

// Takes the last component of the group in the model as the last one in the grid; -1 for an empty
// group or a component without a row.
int32_t udProjectExplorer::GroupRowsEnd(const cProjectes& project,
                                        const cTypeComponentes& group) const {
  if (group.Count() == 0) return -1;
  return ComponentRowsEnd(project, group.TypeComponent(), group.At(group.Count() - 1)->Name());
}

// The row after the last of the groups that come before type in kGroupKinds and have rows, or
// right after the project row if none has; -1 when the project has no row.
int32_t udProjectExplorer::GroupInsertRow(const cProjectes& project, int32_t type) const {
  const int32_t projectRow = FindKeyRow(project.Key());
  if (projectRow < 0) return -1;
  // After the groups that stand before it and have rows.
  int32_t at = projectRow + 1;
  for (const GroupKind& kind : kGroupKinds) {
    if (kind.type == type) break;
    auto group = project.Find(std::to_string(kind.type));
    if (!group) continue;
    if (const int32_t end = GroupRowsEnd(project, *group); end > at) at = end;
  }
  return at;
}

// The rows of the first later project in the model that has a row, or the grid's end when there is
// none.
int32_t udProjectExplorer::ProjectRowsEnd(const cProjectes& project) const {
  // The rows of a project end where the next project's begin.
  bool after = false;
  for (const auto& other : *mModel) {
    if (after) {
      if (const int32_t row = FindKeyRow(other->Key()); row >= 0) return row;
    } else {
      after = other.get() == &project;
    }
  }
  return fgTree.Rows();
}

void udProjectExplorer::InsertProjectRows(const cProjectes& project) {
  // The project's rows go just before the next project that has rows.
  InsertRows(ProjectRowsEnd(project), [&] { LoadTree_Project(project); });
}

// Whether a group of that type gets a row at all.
bool udProjectExplorer::ShowsGroup(int32_t type) {
  return GroupKindOf(type) != nullptr;
}

// Inserts the rows of the components [first, last) of group at row `at`; a type outside
// kGroupKinds inserts nothing.
void udProjectExplorer::InsertComponentRows(int32_t at, const cProjectes& project,
                                            const cTypeComponentes& group, int32_t first,
                                            int32_t last) {
  const GroupKind* kind = GroupKindOf(group.TypeComponent());
  if (kind == nullptr) return;
  const std::string groupKey = project.Key() + "." + std::to_string(kind->type);
  InsertRows(at, [&] {
    // Every component of a group that has no row yet: its group row is made too, above them.
    if (first == 0 && last == group.Count() && FindKeyRow(groupKey) < 0) {
      LoadTree_TypeComponent(group, project.VBProjectName(), project.FullFileName(), project.Key());
      return;
    }
    for (int32_t index = first; index < last; ++index) {
      LoadTree_Component(*group.At(index), project.VBProjectName(), project.FullFileName(),
                         kind->bitmap, kind->viewKind, kind->type, groupKey);
    }
  });
}

// Rekeys the component row and its member rows by replacing the first oldKey.size() characters
// with newKey; e.g. "K.5.A.Foo" with old "K.5.A" and new "K.5.B" becomes "K.5.B.Foo". The caption
// changes only on the component row.
void udProjectExplorer::RenameComponentRows(int32_t row, const std::string& oldKey,
                                            const std::string& newKey, const std::string& name) {
  const int32_t end = MemberRowsEnd(row);
  fgTree.SetTextMatrix(row, kColCaption, name);
  fgTree.SetTextMatrix(row, kColComponent, name);
  for (int32_t member = row; member < end; ++member) {
    const std::string& key = fgTree.TextMatrix(member, kColKey);
    fgTree.SetTextMatrix(member, kColKey, newKey + key.substr(std::min(oldKey.size(), key.size())));
    fgTree.SetTextMatrix(member, kColComponent, name);
  }
  // Slot marked -1 and the key dropped, so the old key no longer finds a row.
  if (auto old = mRememberedOfKey.find(oldKey); old != mRememberedOfKey.end()) {
    mRememberedRows[old->second] = -1;
    mRememberedOfKey.erase(old);
  }
  RememberRow(newKey, row);
}

// Rewrites the rows [first, end) with the project's new key, name and file; the caption and icon
// change only on the first row.
void udProjectExplorer::RewriteProjectRows(int32_t first, int32_t end, const std::string& oldKey,
                                           const cProjectes& project) {
  if (first < 0) return;
  fgTree.SetTextMatrix(first, kColCaption, project.Name());
  fgTree.SetCellPicture(first, kColCaption, Picture(project.IcoProject()));
  for (int32_t row = first; row < end && row < fgTree.Rows(); ++row) {
    const std::string key = fgTree.TextMatrix(row, kColKey);
    const std::string rekeyed = project.Key() + key.substr(std::min(oldKey.size(), key.size()));
    fgTree.SetTextMatrix(row, kColKey, rekeyed);
    fgTree.SetTextMatrix(row, kColProject, project.VBProjectName());
    fgTree.SetTextMatrix(row, kColFile, project.FullFileName());
    // Only a row that its own key's remembered slot points to is re-remembered under the new key.
    if (auto old = mRememberedOfKey.find(key);
        old != mRememberedOfKey.end() && mRememberedRows[old->second] == row) {
      mRememberedRows[old->second] = -1;
      mRememberedOfKey.erase(old);
      RememberRow(rekeyed, row);
    }
  }
}

// The declaration-line and line columns are cleared, since the row written over may have held
// values a member row leaves empty.
void udProjectExplorer::RewriteMemberRow(int32_t row, const cNameProcedures& member, int32_t bitmap,
                                         const std::string& vbProjectName,
                                         const std::string& fullFileName,
                                         const std::string& componentName, int32_t typeNumber,
                                         const std::string& viewKind,
                                         const std::string& componentKey) {
  // What a row that AddItem made new would hold; the member columns are written as
  // AddItemInTree writes them.
  fgTree.SetTextMatrix(row, kColCaption, member.NameAndType());
  fgTree.SetTextMatrix(row, kColKey, componentKey + "." + member.NameAndType());
  fgTree.SetCellPicture(row, kColCaption, Picture(bitmap));
  fgTree.SetIsSubtotal(row, true);
  fgTree.SetIsCollapsed(row, forms::flexOutlineExpanded);
  fgTree.SetTextMatrix(row, kColDeclarationLines, "");
  fgTree.SetTextMatrix(row, kColLines, "");
  WriteMemberColumns(row, member, vbProjectName, fullFileName, componentName, typeNumber, viewKind);
}

// One state per row position, so a restore is right only while the rows stand where they stood at
// the save.
void udProjectExplorer::SaveCollapsedExpanded() {
  TracedProc proc(kObject, "SaveCollapsedExpanded");
  proc.Run([&] {
    mCollapsed.assign(static_cast<size_t>(fgTree.Rows()), forms::flexOutlineExpanded);
    for (int32_t row = 0; row < fgTree.Rows(); ++row)
      mCollapsed[static_cast<size_t>(row)] = fgTree.IsCollapsed(row);
  });
}

void udProjectExplorer::RestoreCollapsedExpanded() {
  TracedProc proc(kObject, "RestoreCollapsedExpanded");
  proc.Run([&] {
    // Restores by position up to the shorter of the grid and the saved states; rows past the saved
    // ones keep their current state.
    for (int32_t row = 0; row < fgTree.Rows() && row < static_cast<int32_t>(mCollapsed.size());
         ++row) {
      fgTree.SetIsCollapsed(row, mCollapsed[static_cast<size_t>(row)]);
    }
  });
}

}  // namespace brevanto
