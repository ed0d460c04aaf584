#pragma once
// The reading of code as a control's rename sees it, shared by the follower of references
// (reference_follower.h) and the check of a new name (new_name_check.h): what one rename is (the
// control array the designer leaves, the control's event procedures, the names that hold the
// form), and the walk over a module's code line by line and token by token, which knows what the
// code declares as far as it has been read (the module's names and those of the procedure being
// read, the Type and Enum blocks), the With blocks, and which names stand for the form: Me and
// the form's name in its own code, its name elsewhere, variables declared As its class, and
// Functions and Property Gets answering it. Each name the walk meets comes with where it stands.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_reader.h"

namespace vbide {
class CodeModule;
class VBComponent;
}  // namespace vbide

namespace brevanto::mControlName {

// What one rename changes in a module's text.
struct Rename {
  std::string_view oldName;
  std::string_view newName;
  // The form that holds the control: FormName.ControlName names the control anywhere.
  std::string_view formName;
  // The form's own code: there the control is named alone or after Me, and its event
  // procedures and comments follow too.
  bool ownModule = true;
  // The control's event procedures, the form's procedures whose name up to its last "_" is the
  // control's, as their declarations spell them: named alone in the form's own code, and after
  // the form anywhere (frmA.Text1_Fill), as the control is.
  std::vector<std::string> eventProcedures;
  // Other elements of the control array keep the old name: only references to the renamed
  // element's own index (elementIndex) change.
  bool arrayStays = false;
  int32_t elementIndex = -1;
  // The public variables of the project's standard modules declared As the form's class, and
  // their public Functions and Property Gets that answer it (the reading of a module adds the
  // module's own): Variable.ControlName names the control too, as do the module's and
  // procedure's own variables.
  std::vector<std::string> formVariables;
  // Of those, the Functions and Property Gets: called with empty parentheses they answer the
  // form too (MainForm().ControlName).
  std::vector<std::string> formFunctions;
};

// Two names as VB compares them: without regard to case. A name of ASCII letters needs no
// Unicode case folding: `ascii` tells whether the second is one.
bool SameName(std::string_view a, std::string_view b);
bool SameName(std::string_view a, std::string_view b, bool ascii);

// Whether `name` may stand in a module's lines, in any letter case: a module that holds it
// nowhere need not be read token by token.
bool MayHold(const vbide::CodeModule& module, std::string_view name);

// The part of a procedure name before its last "_"; `found` tells whether it has one.
std::string_view ControlPart(std::string_view procName, bool& found);

// The name an event procedure takes with the control's new name: the new name before its last
// "_".
std::string RenamedProcedure(std::string_view procName, std::string_view newName);

// The control array the rename leaves behind on the form's designer: whether an element still
// bears the old name, and the Index of the control that bears the new one.
void ReadArray(const vbide::VBComponent* form, const std::string& oldName,
               const std::string& newName, Rename& rename);

// The rename of a control of `form`, whose code is `module`, as the form's designer and the
// project leave it: the control array, the control's event procedures (none while other elements
// keep the old name) and the names that hold the form. The rename keeps views of the three names;
// `procedures` tells whether the form's code declares a procedure at all.
Rename FormRename(const vbide::VBComponent* form, const vbide::CodeModule& module,
                  const std::string& formName, const std::string& oldName,
                  const std::string& newName, bool& procedures);

// The rename as `module` reads it: the module's own Functions and Property Gets that answer the
// form's class name it there, as its variables do. `given` itself when the module has none, else
// a copy with them kept in `storage`.
const Rename& WithModuleFunctions(const vbide::CodeModule& module, const Rename& given,
                                  Rename& storage);

// The rename as the project's other modules read it: there the control and its event
// procedures are named only after the form (its name, a variable of its class, a With block of
// either).
Rename ElsewhereRename(const Rename& given);

// A token of the statement being read, placed in the whole text read so far.
struct Seen {
  vb::code::TokenKind kind;
  size_t pos;
  std::string_view text;
};

// Walks a module's code, line by line, token by token; what it finds goes to the hooks.
class FormCodeReader {
 public:
  // How much of what the code declares the reading follows.
  enum class Reading {
    // Type and Enum blocks, and the variables that may hold the form.
    Rename,
    // Also the variables of every procedure.
    Everything,
  };

  FormCodeReader(const Rename& rename, Reading reading);
  virtual ~FormCodeReader();
  FormCodeReader(const FormCodeReader&) = delete;
  FormCodeReader& operator=(const FormCodeReader&) = delete;

  // The next physical line of the module, with whether a line break stands before it, and the
  // line after it (none at the module's end): a statement continued there is read on in it.
  void Line(std::string_view line, bool breakBefore, std::optional<std::string_view> next);
  // The module has been read to its end.
  void End();

 protected:
  // Where a name stands.
  enum class Place {
    Alone,   // on its own: a name the scope gives (a variable, procedure, control ...)
    Member,  // after a point or "!": a member of the object before it
    Type,    // after As, New, Implements or the Is of TypeOf: a type
    Jump,    // after GoTo, GoSub or Resume, or in the list of On ... GoTo: a line label
  };

  // A name of the code, outside directives.
  struct Name {
    const Seen& token;
    std::string_view name;     // without brackets
    std::string_view written;  // as written, brackets kept
    // What follows it in its statement, on its line or, after a continuation that follows it
    // alone, on the next: a named argument (Title:=, Title _ / :=) is no name of the scope.
    std::string_view rest;
    // It stands in a Type or Enum block: the first name of a member's statement declares the
    // member, the others are its value, bounds or length.
    bool inBlock;
    bool statementStart;
  };

  // Each token, before it is read.
  virtual void OnToken(const Seen& /*token*/) {}
  // Each name outside directives.
  virtual void OnName(const Name& /*name*/) {}
  // A string literal or a comment: the token, its line, and where the line begins in the text.
  virtual void OnText(const vb::code::Token& /*token*/, std::string_view /*line*/,
                      size_t /*lineBase*/, bool /*breakBefore*/, bool /*breakAfter*/) {}
  // A procedure begins: its declaration has been read.
  virtual void OnProcedureStart() {}
  // The procedure being read ends, its variables still known.
  virtual void OnProcedureEnd() {}
  // A physical line has been read.
  virtual void OnLineEnd() {}

  // What the reading knows at the token being read.
  const Rename& TheRename() const { return mRename; }
  // The tokens of the logical line so far.
  const std::vector<Seen>& SeenTokens() const { return mSeen; }
  bool InProcedure() const { return mInProcedure; }
  // The logical line being read begins with a procedure's declaration.
  bool OnDeclarationLine() const { return mDeclarationLine; }
  // The procedure being read; on its declaration's line, the one it declares.
  std::string_view Procedure() const { return mDeclarationLine ? mDeclared : mProcedure; }
  // The line being read, from 1.
  int32_t LineNumber() const { return mLineNumber; }
  // Whether a variable or parameter of the procedure being read, as far as it has been read,
  // bears the name.
  bool DeclaresLocal(std::string_view name) const { return !LocalNamed(name).empty(); }
  // That variable or parameter as its declaration spells it; empty when there is none.
  std::string_view LocalNamed(std::string_view name) const;
  // Whether the token about to be read follows a point or "!".
  bool AfterMemberMark() const;
  // Where the next line begins in the text read.
  size_t NextLineBase() const { return mBase; }
  // Where the name about to be read stands.
  Place Where() const;
  // Whether a name is the name of an argument given by name (Title:="x").
  static bool IsArgumentName(const Name& name);
  // Whether the statement being read names nothing of the code's scope: the keywords of Option,
  // the parameters of Declare and Event, the name of a Type, which lives apart.
  bool InKeywordStatement() const;
  // Whether the string literal about to be read, on `line`, is `name` alone where code names a
  // control of the form by its name: the form's Controls("Text1") (and Controls.Item("Text1"))
  // and CallByName(Me, "Text1", ...) find it without regard to case; ActiveControl.Name = "Text1"
  // (or <>, the literal on either side), and Case "Text1" of a Select Case ActiveControl.Name,
  // compare its name as it is spelled.
  bool LiteralNamesControl(const vb::code::Token& literal, std::string_view line,
                           std::string_view name, bool ascii) const;
  // Whether the string literal about to be read, on `line`, is the name of the form's procedure
  // `procedure` where CallByName(Me, "Text1_Fill", VbMethod) calls it, in any letter case.
  bool LiteralCallsProcedure(const vb::code::Token& literal, std::string_view line,
                             std::string_view procedure) const;
  // Whether the name about to be read stands for a member of the form: alone in the form's own
  // code, or after the form.
  bool NamesTheForm() const;

 private:
  // A name a module or one of its procedures declares, and whether it holds the form (declared
  // As the form's class).
  struct Scoped {
    std::string_view name;  // in the module's lines, which stay as they are while they are read
    bool form = false;
  };
  enum class Block { None, Enum, Type };

  void Look(const Seen& seen, const vb::code::Token& token, std::string_view line, bool breakBefore,
            bool breakAfter);
  void LookAtName(const Seen& seen, std::string_view name, bool statementStart,
                  std::string_view rest);
  std::string_view RestAfter(std::string_view line, const vb::code::Token& token) const;
  void StartStatementLine(std::string_view line);
  void BeginDeclaration();
  void ReadDeclaring(const Seen& seen);
  void EndLogicalLine();
  void CloseWith();
  bool IsFormName(std::string_view name) const;
  bool HoldsForm(std::string_view name) const;
  bool CallsFormFunction(size_t close) const;
  size_t PastContinuations(size_t end) const;
  bool NamesTheFormAt(size_t end) const;
  bool IsFormObjectAt(size_t at) const;
  bool AfterMemberMarkAt(size_t at) const;
  // How a string literal names a member of the form: a control, without regard to case or as it
  // is spelled, or any member, a control or a procedure, by CallByName.
  enum class ByText { None, AnyCase, ExactCase, AnyMember };
  ByText NamedByText(const vb::code::Token& literal, std::string_view line) const;
  void CloseSelect();
  bool ComparesActiveName(size_t from) const;
  bool InTypePosition() const;
  bool InJumpPosition() const;
  void EndStatement();
  bool IsFormType(std::string_view type) const;
  void EndProcedure();

  const Rename& mRename;
  const bool mFormAscii;
  const bool mEverything;
  int32_t mLineNumber = 0;
  bool mDeclarationLine = false;  // the logical line begins with a procedure's declaration
  std::string_view mDeclared;     // that procedure's name
  // How far the words of a declaration continued over lines have been read.
  enum class Declaring { No, Words, Kind, Name };
  Declaring mDeclaring = Declaring::No;
  bool mModuleHoldsForm = false;  // the module declares a variable of the form's class
  bool mMentionsForm = false;     // the statement being read names the form's class
  vb::code::Carry mCarry;
  std::string_view mNext;  // the line after the one being read
  size_t mBase = 0;
  std::vector<Seen> mSeen;      // the logical line so far
  std::vector<bool> mWithForm;  // the open With blocks: whether each names the form
  // The open Select Case blocks: whether each compares the form's ActiveControl.Name.
  std::vector<bool> mSelectsActive;
  bool mSelectOpen = false;  // a Select Case statement is being read ...
  size_t mSelectAt = 0;      // ... from this token of mSeen on
  bool mWithOpen = false;
  int mWithTokens = 0;
  bool mWithIsForm = false;
  bool mPendingEnd = false;
  bool mDirective = false;
  // What the code declares, as far as it has been read.
  size_t mStatementFrom = 0;  // where the statement being read begins in mSeen
  std::vector<Seen> mStatement;
  Block mBlock = Block::None;  // the Type or Enum being read
  bool mInProcedure = false;
  std::string_view mProcedure;
  std::vector<Scoped> mLocals;
  std::vector<Scoped> mModuleNames;
};

}  // namespace brevanto::mControlName
