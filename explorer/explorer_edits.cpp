// The explorer following the edits of one component's code since the last event: a key typed in
// a code window changes a line or a few, so the model and the rows follow the procedures the
// edits touched, found by asking the IDE where each procedure stands, and only those are read
// again, instead of the whole component at every key.

#include <string>
#include <vector>

#include "core/code/mfunctions_code.h"
#include "explorer/ud_project_explorer.h"
#include "platform/vb/error.h"
#include "platform/vbide/code_module.h"

namespace brevanto {

namespace {

vbide::vbext_ProcKind IdeKind(int16_t vbext) {
  switch (vbext) {
    case mFunctions::kProcKindLet:
      return vbide::vbext_pk_Let;
    case mFunctions::kProcKindSet:
      return vbide::vbext_pk_Set;
    case mFunctions::kProcKindGet:
      return vbide::vbext_pk_Get;
    default:
      return vbide::vbext_pk_Proc;
  }
}

}  // namespace

udProjectExplorer::Follow udProjectExplorer::FollowEdit(cComponentes& record,
                                                        vbide::CodeModule& module, int32_t row,
                                                        int32_t lines, int32_t declarationLines) {
  const int32_t count = record.Count();
  const int32_t delta = lines - record.CountOfLines();
  const bool declarationsMoved = declarationLines != record.CountOfDeclarationLines();
  // Member i is where the IDE has it now, its lines moved by `shift`, and spelt as it was: the
  // IDE finds a procedure by its name in any letter case, so the name is read from its lines.
  auto unchanged = [&](int32_t i, int32_t shift) {
    const cNameProcedures& member = *record.At(i);
    const vbide::vbext_ProcKind kind = IdeKind(member.vbext());
    try {
      vbide::vbext_ProcKind lineKind = vbide::vbext_pk_Proc;
      return module.ProcOfLine(member.ProcBodyLine() + shift, lineKind) == member.Name() &&
             lineKind == kind &&
             module.ProcStartLine(member.Name(), kind) == member.ProcStartLine() + shift &&
             module.ProcBodyLine(member.Name(), kind) == member.ProcBodyLine() + shift &&
             module.ProcCountLines(member.Name(), kind) == member.ProcCountLines();
    } catch (const vb::Error&) {
      return false;
    }
  };

  // The members [first, last) the edits since the last event touched, wherever the caret went
  // since: before them the members stand as they stood, one after the other from the
  // declarations on; from `last` on they only moved by the lines the edits added or took away,
  // and reach the module's end. Every member is asked about, as edits anywhere in the module
  // (several of them, a rename that keeps the lines, a paste, a replace) leave no other trace.
  int32_t first = 0;
  int32_t walked = declarationLines + 1;  // the line after the members the walk passed
  for (; first < count && record.At(first)->ProcStartLine() == walked && unchanged(first, 0);
       ++first) {
    walked = record.At(first)->ProcStartLine() + record.At(first)->ProcCountLines();
  }
  // Lines after the last member hold procedures the list passed over (a second one of the last
  // one's name and kind), which an edit that keeps the count of lines may have renamed.
  if (first == count && delta == 0 && !declarationsMoved && walked > lines) return Follow::Done;
  int32_t last = count;
  for (int32_t end = lines + 1; last > first; --last) {
    const cNameProcedures& member = *record.At(last - 1);
    if (member.ProcStartLine() + delta + member.ProcCountLines() != end ||
        !unchanged(last - 1, delta)) {
      break;
    }
    end = member.ProcStartLine() + delta;
  }

  // The procedure list read again over the edit only: from where the list's walk stands after
  // the last member before it, to the first member after it.
  std::vector<mFunctions::ProcedureRow> fresh;
  int32_t line =
      first == 0 ? declarationLines + 1
                 : record.At(first - 1)->ProcStartLine() + record.At(first - 1)->ProcCountLines();
  for (mFunctions::ProcedureRow procedure;;) {
    while (last < count && record.At(last)->ProcStartLine() + delta < line) ++last;
    if (last < count && record.At(last)->ProcStartLine() + delta == line) {
      if (unchanged(last, delta)) break;
      ++last;
      continue;
    }
    if (!mFunctions::NextProcedure(module, line, procedure)) {
      last = count;
      break;
    }
    fresh.push_back(std::move(procedure));
  }
  vb::Variant controls;
  bool controlsRead = false;
  std::vector<std::string> keys;
  for (mFunctions::ProcedureRow& procedure : fresh) {
    if (procedure.kind == mFunctions::kProcKindProc &&
        procedure.name.find('_') != std::string::npos) {
      if (!controlsRead) controls = mFunctions::VBAArrayControlName(&module);
      controlsRead = true;
      if (mFunctions::IsEventOfControls(procedure.name, controls))
        procedure.kind = mFunctions::kProcKindControl;
    }
    keys.push_back(procedure.name + std::string(mFunctions::ProcKindLabel(procedure.kind)));
  }

  // The members of the edit: the same ones with new lines, or others in their place.
  bool same = static_cast<int32_t>(fresh.size()) == last - first;
  for (size_t i = 0; same && i < fresh.size(); ++i)
    same = record.At(first + static_cast<int32_t>(i))->NameAndType() == keys[i];
  const int32_t oldRows = RowOfMember(row, record, last) - RowOfMember(row, record, first);
  if (!same) {
    // A name the edit brought that a member outside it bears: the list changed in a way this
    // reading does not follow.
    for (const std::string& key : keys) {
      const auto other = record.Find(key);
      if (!other) continue;
      bool inside = false;
      for (int32_t i = first; i < last && !inside; ++i) inside = record.At(i) == other;
      if (!inside) return Follow::ReadAgain;
    }
    // The members the two lists begin and end with stay; only those between are taken out and
    // put in.
    const int32_t freshCount = static_cast<int32_t>(fresh.size());
    int32_t front = 0;
    while (front < last - first && front < freshCount &&
           record.At(first + front)->NameAndType() == keys[static_cast<size_t>(front)]) {
      ++front;
    }
    int32_t back = 0;
    while (back < last - first - front && back < freshCount - front &&
           record.At(last - 1 - back)->NameAndType() ==
               keys[static_cast<size_t>(freshCount - 1 - back)]) {
      ++back;
    }
    for (int32_t i = last - 1 - back; i >= first + front; --i)
      record.Remove(record.At(i)->NameAndType());
    for (int32_t i = front; i < freshCount - back; ++i) {
      auto member = std::make_shared<cNameProcedures>();
      member->Name(fresh[static_cast<size_t>(i)].name);
      member->NameAndType(keys[static_cast<size_t>(i)]);
      member->vbext(static_cast<int16_t>(fresh[static_cast<size_t>(i)].kind));
      record.Insert(first + i, member, keys[static_cast<size_t>(i)]);
    }
  }
  for (size_t i = 0; i < fresh.size(); ++i) {
    cNameProcedures& member = *record.At(first + static_cast<int32_t>(i));
    member.ProcStartLine(fresh[i].startLine);
    member.ProcBodyLine(fresh[i].bodyLine);
    member.ProcCountLines(fresh[i].countLines);
  }
  const int32_t rest = first + static_cast<int32_t>(fresh.size());
  if (delta != 0) {
    for (int32_t i = rest; i < record.Count(); ++i) {
      cNameProcedures& member = *record.At(i);
      member.ProcStartLine(member.ProcStartLine() + delta);
      member.ProcBodyLine(member.ProcBodyLine() + delta);
    }
  }
  record.CountOfLines(lines);
  record.CountOfDeclarationLines(declarationLines);

  // The rows: the component's counts, the members of the edit written anew, the lines of the
  // members after it moved.
  fgTree.SetTextMatrix(row, kColDeclarationLines, std::to_string(declarationLines));
  fgTree.SetTextMatrix(row, kColLines, std::to_string(lines));
  MemberRowContext context;
  if (!RowContext(row, context) || context.component.get() != &record) return Follow::ReadAgain;
  const int32_t after =
      WriteMemberRows(first, rest, RowOfMember(row, record, first), oldRows, context);
  if (delta != 0) {
    int32_t at = after;
    int32_t bitmap = 0;
    for (int32_t i = rest; i < record.Count(); ++i) {
      const cNameProcedures& member = *record.At(i);
      if (!MemberShown(member.vbext(), &bitmap)) continue;
      fgTree.SetTextMatrix(at, kColStartLine, std::to_string(member.ProcStartLine()));
      fgTree.SetTextMatrix(at, kColBodyLine, std::to_string(member.ProcBodyLine()));
      ++at;
    }
  }
  return Follow::Done;
}

}  // namespace brevanto
