#pragma once
// The code of a component as the IDE's editor shows it: the hidden header and the attribute lines
// of members are not among the lines, but are kept and written back in place on save.
//
// Lines are numbered from 1. Argument errors:
//   - a line number outside the module raises 9 (Subscript out of range); Lines and InsertLines
//     accept CountOfLines + 1 (the position after the last line, where Lines gives "");
//   - a negative count raises 5 (Invalid procedure call or argument); a count that runs past the
//     end is cut at the end in Lines and raises 9 in DeleteLines;
//   - a procedure name or kind that is not in the module raises 35 (Sub or Function not defined).

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vb::code {
enum class ProcKind : uint8_t;
}

namespace vbide {

class VBComponent;
class CodePane;

enum vbext_ProcKind : int32_t {
  vbext_pk_Proc = 0,  // Sub or Function
  vbext_pk_Let = 1,
  vbext_pk_Set = 2,
  vbext_pk_Get = 3,
};

// The IDE's kind of a procedure the code reader read: Sub and Function are both vbext_pk_Proc.
vbext_ProcKind ProcKindOf(vb::code::ProcKind kind);

class CodeModule : public std::enable_shared_from_this<CodeModule> {
 public:
  // What a block of member attribute lines followed in the file: a procedure of one kind, or a
  // statement of the declarations section that declares the member (a variable, an event, a
  // constant, a Declare). The occurrence tells copies of one declaration apart (under #If and
  // #Else). `Other` is anything else: such a block stays with its line.
  enum class DeclKind : uint8_t { Other, Sub, Function, Get, Let, Set, Member };
  struct Anchor {
    DeclKind kind = DeclKind::Other;
    std::string key;  // the member's folded name
    int32_t occurrence = 0;
  };
  // Member attribute lines, hidden from the code: whole lines with their breaks, and the
  // declaration they belong after.
  struct Attributes {
    std::string text;
    Anchor anchor;
  };
  // The line break after a line: a byte instead of a string, as a module holds many lines.
  enum class Break : uint8_t { None, CrLf, Lf, Cr };
  // Asked of every line a module reads and writes: inline.
  static Break BreakOf(std::string_view eol) {
    if (eol.size() == 2) return eol[0] == '\r' && eol[1] == '\n' ? Break::CrLf : Break::None;
    if (eol.size() == 1)
      return eol[0] == '\n' ? Break::Lf : eol[0] == '\r' ? Break::Cr : Break::None;
    return Break::None;
  }
  static std::string_view TextOf(Break eol) {
    constexpr std::string_view kText[] = {{}, "\r\n", "\n", "\r"};
    return kText[static_cast<uint8_t>(eol)];
  }
  // Where a line's text stands in the module's text block, its length, the line break that
  // followed it in the file and whether the file had a block of member attribute lines right
  // after it: then the block's number among the blocks stands in the text block right after the
  // line's text, in 4 bytes that belong to no line. A module holds many lines: 8 bytes each.
  class LineRecord {
   public:
    LineRecord() = default;
    LineRecord(uint32_t start, size_t length, Break eol)
        : begin(start), mBits(static_cast<uint32_t>(length) | (static_cast<uint32_t>(eol) << 29)) {
      if (length > kLengthMask) TooLong();
    }
    uint32_t begin = 0;
    size_t Length() const { return mBits & kLengthMask; }
    Break Eol() const { return static_cast<Break>((mBits >> 29) & 3); }
    void SetEol(Break eol) { mBits = (mBits & ~(3u << 29)) | (static_cast<uint32_t>(eol) << 29); }
    bool Hidden() const { return (mBits >> 31) != 0; }
    void SetHidden(bool on) { mBits = on ? mBits | (1u << 31) : mBits & ~(1u << 31); }
    static constexpr uint32_t kLengthMask = (1u << 29) - 1;

   private:
    // A line of 512 MB: beyond what the IDE holds.
    [[noreturn]] static void TooLong();
    uint32_t mBits = 0;
  };
  static constexpr size_t kSlotSize = sizeof(uint32_t);
  // Code as a file holds it: the lines' text one after another without their breaks (and with
  // the number of its attribute block after a line that has one), a record for each line, and
  // the attribute blocks.
  struct CodeText {
    std::string text;
    std::vector<LineRecord> lines;
    std::vector<std::shared_ptr<Attributes>> hidden;
    // The lines of `file` from `from` on as code, read in place: each line's text moves down
    // in the file's own block over what stood before it and the line breaks, so that the file
    // is not copied. `isHidden` tells an attribute line after a line of code.
    static CodeText ReadInPlace(std::string file, size_t from,
                                bool (*isHidden)(std::string_view line));
    // A line of code; an attribute line after the last line of code.
    void Add(std::string_view line, Break eol);
    void AddHidden(std::string_view line, std::string_view eol);
    size_t size() const { return lines.size(); }
    // Puts an attribute line into the block of the last line of code; true when it opens that
    // block, whose number `slot` then goes right after the line's text.
    bool Hide(std::string_view line, std::string_view eol, uint32_t& slot);
    std::string_view Text(size_t i) const {
      return {text.data() + lines[i].begin, lines[i].Length()};
    }
  };

  // The lines with a gap at the place of the last edit, in one block of text and one array of
  // records: an engine that edits a module from top to bottom moves each byte only once, however
  // many edits it makes, and a line costs its text and a record. The text of the lines before
  // the gap stands at the front of the block, that of the lines after it at the back; a record
  // after the gap counts its line's start from the block's end, so that growing the block or
  // moving the gap touches only the lines that change sides.
  class LineBuffer {
   public:
    struct View {
      std::string_view text;
      Break eol;
    };
    size_t size() const { return mRecs.size() - (mGapEnd - mGapStart); }
    View operator[](size_t i) const {
      const LineRecord& r = Record(i);
      return {{mText.data() + Begin(i), r.Length()}, r.Eol()};
    }
    bool HasHidden(size_t i) const { return Record(i).Hidden(); }
    Attributes* HiddenOf(size_t i) const;
    // Calls visit(view, hidden) for every line in order, with its attribute block or null.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
      auto line = [&](const LineRecord& r, size_t begin) {
        const char* text = mText.data() + begin;
        Attributes* hidden = nullptr;
        if (r.Hidden()) {
          uint32_t slot;
          std::memcpy(&slot, text + r.Length(), kSlotSize);
          hidden = mHidden[slot].get();
        }
        visit(View{{text, r.Length()}, r.Eol()}, hidden);
      };
      for (size_t k = 0; k < mGapStart; ++k) line(mRecs[k], mRecs[k].begin);
      for (size_t k = mGapEnd; k < mRecs.size(); ++k) line(mRecs[k], mText.size() - mRecs[k].begin);
    }
    // At least the bytes of all lines' text and attribute blocks.
    size_t TextBytesBound() const;
    // Every block of attribute lines the lines hold (and null for blocks taken away).
    const std::vector<std::shared_ptr<Attributes>>& Blocks() const { return mHidden; }
    std::shared_ptr<Attributes> TakeHidden(size_t i);
    void SetHidden(size_t i, std::shared_ptr<Attributes> block);
    void SetEol(size_t i, Break eol) { mRecs[i < mGapStart ? i : i + Gap()].SetEol(eol); }
    void Assign(CodeText code);
    // Puts the lines of `text` (split at CR LF, lone CR or lone LF; a final break adds no line;
    // an empty text is one empty line) at `position`, each ending with `eol`; returns their count.
    size_t Insert(size_t position, std::string_view text, Break eol);
    void Erase(size_t position, size_t count);
    CodeText Copy() const;

   private:
    size_t Gap() const { return mGapEnd - mGapStart; }
    const LineRecord& Record(size_t i) const { return mRecs[i < mGapStart ? i : i + Gap()]; }
    uint32_t SlotOf(size_t i) const;
    // Where line i starts in the block.
    size_t Begin(size_t i) const {
      return i < mGapStart ? mRecs[i].begin : mText.size() - mRecs[i + Gap()].begin;
    }
    void MoveGap(size_t position);
    // Room for `lines` records and `bytes` of text in the gaps.
    void Reserve(size_t lines, size_t bytes);
    std::string mText;
    size_t mTextGapStart = 0;
    size_t mTextGapEnd = 0;
    std::vector<LineRecord> mRecs;
    size_t mGapStart = 0;
    size_t mGapEnd = 0;
    std::vector<std::shared_ptr<Attributes>> mHidden;
    // What the buffer held when its code was read, by which the growth of an engine's run
    // is told.
    size_t mReadBytes = 0;
    size_t mReadLines = 0;
  };

  explicit CodeModule(VBComponent* parent);

  std::string Name() const;
  std::shared_ptr<VBComponent> Parent() const;
  std::shared_ptr<vbide::CodePane> CodePane();

  int32_t CountOfLines() const { return static_cast<int32_t>(mLines.size()); }
  int32_t CountOfDeclarationLines() const;
  // The lines from startLine on, joined by CR LF (no line break after the last).
  std::string Lines(int32_t startLine, int32_t count) const;
  // The text's lines (split at CR LF, lone CR or lone LF; a final line break adds no line; an
  // empty text is one empty line) stand from `line` on; the lines that were there move down.
  void InsertLines(int32_t line, std::string_view text);
  void DeleteLines(int32_t startLine, int32_t count = 1);
  // The lines [startLine, startLine + count) give their place to the lines of `text`, as
  // DeleteLines and then InsertLines at startLine would leave the module (the same errors
  // included), in one edit: an engine that rewrites a stretch of the module hands it its new text
  // whole, and the module takes it in one pass.
  void ReplaceLines(int32_t startLine, int32_t count, std::string_view text);
  // Replaces one line; a text of several lines takes the place of that one line.
  void ReplaceLine(int32_t line, std::string_view text);

  // The procedure that holds the line ("" with kind Proc in the declarations); line 1 of an
  // empty module is in its declarations.
  std::string ProcOfLine(int32_t line, vbext_ProcKind& kind) const;
  // A procedure written whole more than once under one name and kind (under #If and #Else, each
  // branch its own): `copy` tells them apart in module order, from 0; the IDE's questions without
  // it are about the first. A copy the module does not hold raises 35 as a name it does not hold.
  //
  // First line of the procedure, comments and blank lines above its declaration included.
  int32_t ProcStartLine(std::string_view procName, vbext_ProcKind kind, int32_t copy = 0) const;
  // The line of its declaration (the first line of a declaration continued with " _").
  int32_t ProcBodyLine(std::string_view procName, vbext_ProcKind kind, int32_t copy = 0) const;
  // From its start line through the line before the next procedure's start (the last
  // procedure runs to the end of the module).
  int32_t ProcCountLines(std::string_view procName, vbext_ProcKind kind, int32_t copy = 0) const;
  // How many times the module writes a procedure of that name and kind whole; 0 for none. Copies
  // of a declaration alone under #If … #Else, above one body, are one procedure.
  int32_t ProcCopies(std::string_view procName, vbext_ProcKind kind) const;

  // -- For the component files and the code pane -------------------------------------------

  // Replaces the whole code without marking the component changed (reading a file).
  void Load(CodeText code);
  const LineBuffer& RawLines() const { return mLines; }
  CodeText CopyLines() const { return mLines.Copy(); }
  // The code as it goes into the file, in UTF-8: lines with their breaks and hidden lines in
  // place (attribute lines of members whose lines were deleted rejoin their member's declaration,
  // or are dropped with the member). `defaultEol` ends lines that had no break of their own.
  std::string Serialize(std::string_view defaultEol) const;
  // The same, after what `out` holds.
  void SerializeTo(std::string& out, std::string_view defaultEol) const;
  // The line break new lines get: the one of the first line read, CR LF for a new module.
  const std::string& NewLineBreak() const { return mNewEol; }
  // Changes since the component was read or saved.
  bool Dirty() const { return mDirty; }
  void ClearDirty() { mDirty = false; }
  void Detach() { mParent = nullptr; }
  VBComponent* ParentPointer() const { return mParent; }
  // The pane when one was asked for (none otherwise); asking does not create it.
  const std::shared_ptr<vbide::CodePane>& ExistingPane() const { return mPane; }

 private:
  // A module may hold thousands: 32 bytes each, their names in the index's text of names.
  struct Proc {
    uint32_t nameAt;    // where the name stands in the index's names
    uint32_t nameSize;  // its bytes
    uint32_t hash;      // of the folded name
    int32_t start;      // 1-based
    int32_t body;       // 1-based
    int32_t headerEnd;  // 1-based last line of the declaration
    int32_t end;        // 1-based last line of the End statement (the module's end if none)
    uint8_t kind;       // a vbext_ProcKind
    DeclKind declKind;  // Sub and Function apart
    bool tight;         // declared inside an unclosed procedure: starts at its declaration
    // A copy of the declaration of the procedure above, repeated under #If … #Else: its lines
    // are that procedure's, which ends with the End after the copies. Kept apart only so that
    // the attribute lines after each copy find their place.
    bool copy;
  };
  // The procedures in module order. An edit marks its lines to be read again at the next
  // question; the reading starts after the last procedure that ends above them and stops at the
  // first declaration after them that reads as before, so that an engine that rewrites every
  // procedure in turn reads each about once. Procedures after the edits move through a Fenwick
  // tree of line shifts.
  struct Index {
    bool valid = false;
    int32_t declarationLines = 0;
    std::vector<Proc> procs;      // line numbers without the shifts
    std::vector<int32_t> shifts;  // Fenwick tree over procs, 1-based
    // The procedures' names one after another, and the names of procedures read before that no
    // longer stand, until they take more room than the others.
    std::string names;
    size_t heldNames = 0;  // the bytes of the procedures' own names
    std::string_view NameOf(const Proc& p) const { return {names.data() + p.nameAt, p.nameSize}; }
    // Where `name` stands once added to the names.
    uint32_t AddName(std::string_view name);
    // Writes the names again with those of the procedures only, when the others take more room.
    void DropOldNames();
    // Open addressing by the folded name's hash: 1 + the index of a procedure, 0 for a free slot.
    std::vector<uint32_t> byName;
    // Lines [first, last] are new since the procedures were read; they stand where lines
    // [first, oldLast] of that reading stood.
    bool edited = false;
    int32_t first = 0;
    int32_t last = 0;
    int32_t oldLast = 0;

    int32_t ShiftOf(size_t i) const;
    void ShiftFrom(size_t i, int32_t delta);
    // The lines of procedure i with the shifts.
    struct Lines {
      int32_t start, body, headerEnd, end;
    };
    Lines At(size_t i) const;
    void IndexNames();
    // The first procedure of that name and kind; procs.size() for none.
    size_t Find(std::string_view name, vbext_ProcKind kind) const;
    // The procedures of that name and kind that are no copy of a declaration, in module order.
    void FindAll(std::string_view name, vbext_ProcKind kind, std::vector<size_t>& found) const;
    // Calls f(k) for each procedure k of that name and kind, in no order.
    template <typename F>
    void ForEachNamed(std::string_view name, vbext_ProcKind kind, F&& f) const;
    // The last name found and where, until the procedures are read again: a run asks for the
    // lines of one procedure several times in a row.
    mutable std::string lastName;
    mutable vbext_ProcKind lastKind = vbext_pk_Proc;
    mutable size_t lastFound = SIZE_MAX;
    // The count of procedures from the first on for which holds(procedure, its shift) is true;
    // it must be true up to some procedure and false from there on.
    template <typename Holds>
    size_t CountWhile(Holds&& holds) const;
    // The first procedure whose start is after `line`.
    size_t FirstStartingAfter(int32_t line) const;
    // The procedure whose declaration copy i is (i itself when it is none).
    size_t MainOf(size_t i) const;
    // The first procedure after i that is not a copy of the declaration of i.
    size_t NextAfter(size_t i) const;
    // The first procedure whose end is at or after `line`.
    size_t FirstEndingAtOrAfter(int32_t line) const;
    // Procedure i, moved by delta, is p as read anew.
    bool SameAs(size_t i, const Proc& p, int32_t delta) const;
  };

  const Index& GetIndex() const;
  void Reread() const;
  Index::Lines FindProc(std::string_view procName, vbext_ProcKind kind, int32_t copy,
                        size_t* at = nullptr) const;
  // Before an edit of [line, line + deleted): the component must not be locked, the attribute
  // lines get their anchors, and the index settles.
  void BeforeChange(int32_t line, int32_t deleted);
  // The lines still to be read again are read now when the edit of [line, line + deleted) falls
  // far from them: held in one region with it, every line between the two would be read again
  // too (a run that rewrites a module's last procedure and then puts a line at its top would read
  // the whole module once more).
  void SettleIndex(int32_t line, int32_t deleted) const;
  void Changed();
  // The errors of DeleteLines for a stretch of lines.
  void CheckRange(int32_t startLine, int32_t count) const;
  // The halves of the edits, without their checks and bookkeeping: the lines of `text` put in
  // at `line` (their count returned), and `count` lines taken out from `startLine`, their
  // attribute lines kept for their declarations.
  int32_t PutIn(int32_t line, std::string_view text);
  void TakeOut(int32_t startLine, int32_t count);
  // Lines [line, line + inserted) took the place of [line, line + deleted).
  void Edited(int32_t line, int32_t deleted, int32_t inserted);
  // Gives every block of attribute lines its anchor, from the module as it was read; done before
  // the first edit, which may move or take away the declarations.
  void AnchorAttributes();
  // A procedure's declaration whose name an edit of its line changes, the kind kept: the
  // member's attribute lines follow it.
  struct NameEdit {
    DeclKind kind = DeclKind::Other;
    std::string oldKey;
    int32_t oldOccurrence = 0;
    std::string newName;
    std::string newKey;
    int32_t newOccurrence = 0;
  };
  bool DeclarationRenamed(int32_t line, std::string_view text, NameEdit& edit) const;
  void FollowRename(const NameEdit& edit);
  // Calls visit(anchor, line) with the 1-based last line of every declaration that attribute
  // lines can follow, of the members whose folded names hash to one of `wanted` (sorted); the
  // statements of the declarations section only with `members`.
  template <typename Visit>
  void ForEachDeclaration(bool members, const std::vector<uint32_t>& wanted, Visit&& visit) const;

  VBComponent* mParent;
  LineBuffer mLines;
  // Attribute lines of deleted or rewritten lines, waiting for their declaration to come back
  // before a save.
  std::vector<std::shared_ptr<Attributes>> mOrphanHidden;
  // The attribute blocks have their anchors (or there are none).
  bool mAnchored = true;
  // Every line was deleted from a module whose last line had no line break: lines inserted into
  // it keep the file's end without one.
  bool mEmptiedUnbroken = false;
  std::string mNewEol = "\r\n";
  Break mNewBreak = Break::CrLf;
  bool mDirty = false;
  mutable Index mIndex;
  std::shared_ptr<vbide::CodePane> mPane;
};

// The kind and name of a procedure declaration, for a logical line (continuations joined);
// false for anything else (Declare, Event, End, statements, comments).
bool ParseProcHeader(std::string_view logicalLine, std::string& name, vbext_ProcKind& kind);
// True for End Sub, End Function, End Property (a line number in front allowed).
bool IsProcEnd(std::string_view logicalLine);

}  // namespace vbide
