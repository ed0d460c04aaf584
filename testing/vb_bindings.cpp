// What each name of a project's code stands for (vb_compiles.h): a reading of VB's scopes of its
// own, apart from the add-in's, so that a check can hold a rewrite of code against it.

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vb/code_reader.h"
#include "testing/vb_compiles.h"

namespace testkit {

namespace {

namespace code = vb::code;
using code::IsName;
using code::TokenKind;

std::string Lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

struct Token {
  TokenKind kind;
  std::string_view text;
  size_t pos;
  bool start;  // it begins a statement
};

// A logical line: its tokens without comments and continuations, and the physical line it
// begins on.
struct Line {
  std::string text;
  int number = 0;
  std::vector<Token> tokens;
};

// The name a token writes, without brackets and type suffix, in lower case.
std::string NameOf(const Token& t) {
  return Lower(code::BareName(t));
}

bool Is(const Token& t, std::string_view word) {
  return t.kind == TokenKind::Name && code::IsKeyword(t.text, word);
}

bool IsMark(const Token& t) {
  return t.kind == TokenKind::Other && (t.text == "." || t.text == "!");
}

std::vector<Line> LogicalLines(const std::string& text) {
  std::vector<Line> lines;
  code::NumberedLines numbered(text);
  std::string_view logical;
  int32_t first = 0;
  while (numbered.Next(logical, first)) {
    Line& line = lines.emplace_back();
    line.text = logical;
    line.number = first;
  }
  for (Line& line : lines) {
    code::Scanner scanner(line.text);
    code::Token t;
    while (scanner.Next(t)) {
      if (t.kind == TokenKind::Comment || t.kind == TokenKind::Continuation) continue;
      line.tokens.push_back(Token{t.kind, t.text, t.pos, t.statementStart});
    }
  }
  return lines;
}

// The statements of a line: [from, to) of its tokens.
std::vector<std::pair<size_t, size_t>> Statements(const Line& line) {
  std::vector<std::pair<size_t, size_t>> out;
  size_t from = 0;
  for (size_t i = 0; i <= line.tokens.size(); ++i) {
    const bool ends = i == line.tokens.size() || line.tokens[i].kind == TokenKind::Separator ||
                      (i > from && line.tokens[i].start);
    if (!ends) continue;
    size_t first = from;
    while (first < i && (line.tokens[first].kind == TokenKind::LineNumber ||
                         line.tokens[first].kind == TokenKind::Label))
      ++first;
    if (first < i) out.emplace_back(first, i);
    from = i < line.tokens.size() && line.tokens[i].kind == TokenKind::Separator ? i + 1 : i;
  }
  return out;
}

enum class Kind { Variable, Constant, Declare, Event, Enum, EnumMember, Type, Procedure };

struct Decl {
  std::string name;
  std::string type;  // its type or what it answers, in lower case; empty when not given
  Kind kind = Kind::Variable;
  bool isPublic = false;
  bool withEvents = false;
  std::string id;
};

struct Procedure {
  size_t first = 0, last = 0;  // its logical lines
  std::string id;
  std::vector<Decl> locals;
  std::vector<std::string> labels;
};

struct Module {
  const ModuleCode* code = nullptr;
  std::vector<Line> lines;
  std::vector<Decl> names;
  std::vector<Procedure> procedures;
};

// The declaration of a name the code names alone or as a member: a Type's name lives apart, named
// only where a type stands.
const Decl* Find(const std::vector<Decl>& decls, const std::string& name) {
  for (const Decl& d : decls)
    if (d.name == name && d.kind != Kind::Type) return &d;
  return nullptr;
}

// The type after As (and New) from t[i], the last part of a qualified one; `i` is left past it.
std::string TypeAt(const std::vector<Token>& t, size_t& i, size_t end) {
  if (i >= end || !Is(t[i], "As")) return {};
  ++i;
  if (i < end && Is(t[i], "New")) ++i;
  std::string type;
  while (i < end && IsName(t[i])) {
    type = NameOf(t[i]);
    ++i;
    if (i + 1 < end && t[i].text == "." && IsName(t[i + 1])) {
      ++i;
    } else {
      break;
    }
  }
  return type;
}

// Past the item that starts at t[i]: to the comma at depth 0 or the end.
void SkipItem(const std::vector<Token>& t, size_t& i, size_t end, std::string& type) {
  int depth = 0;
  for (; i < end; ++i) {
    if (t[i].text == "(") ++depth;
    if (t[i].text == ")") --depth;
    if (depth == 0 && t[i].text == ",") return;
    if (depth == 0 && Is(t[i], "As") && type.empty()) {
      size_t k = i;
      type = TypeAt(t, k, end);
      i = k - 1;
    }
  }
}

class Reader {
 public:
  Reader(const std::vector<ModuleCode>& project, std::string_view projectName)
      : mProjectName(Lower(projectName)) {
    for (const ModuleCode& code : project) {
      Module m;
      m.code = &code;
      m.lines = LogicalLines(code.code);
      mModules.push_back(std::move(m));
    }
    for (Module& m : mModules) Declare(m);
  }

  std::vector<std::string> Bindings() {
    std::vector<std::string> out;
    for (size_t m = 0; m < mModules.size(); ++m) Bind(m, out);
    return out;
  }

 private:
  // -- What each module declares ----------------------------------------------------------------

  void Declare(Module& m) {
    enum class Block { None, Enum, Type } block = Block::None;
    bool enumPublic = false;
    // The procedure being read, by its place in m.procedures; none in the declarations.
    size_t open = std::string::npos;
    auto procedure = [&]() -> Procedure* {
      return open == std::string::npos ? nullptr : &m.procedures[open];
    };
    for (size_t l = 0; l < m.lines.size(); ++l) {
      const Line& line = m.lines[l];
      int ordinal = 0;
      auto id = [&] { return fmt::format("{}:{}.{}", m.code->name, line.number, ordinal++); };
      for (const Token& t : line.tokens)
        if (procedure() && t.kind == TokenKind::Label) procedure()->labels.push_back(Lower(t.text));
      for (const auto& [from, to] : Statements(line)) {
        const std::vector<Token>& t = line.tokens;
        if (!t[from].text.empty() && t[from].text[0] == '#') continue;
        if (block != Block::None) {
          if (Is(t[from], "End")) {
            block = Block::None;
          } else if (block == Block::Enum && IsName(t[from])) {
            m.names.push_back(Decl{NameOf(t[from]), {}, Kind::EnumMember, enumPublic, false, id()});
          }
          continue;
        }
        if (Is(t[from], "End") && to > from + 1 &&
            (Is(t[from + 1], "Sub") || Is(t[from + 1], "Function") ||
             Is(t[from + 1], "Property"))) {
          if (procedure()) procedure()->last = l;
          open = std::string::npos;
          continue;
        }
        size_t i = from;
        bool scoped = false, isPublic = true, isPrivate = false;
        while (i < to && (Is(t[i], "Public") || Is(t[i], "Private") || Is(t[i], "Friend") ||
                          Is(t[i], "Global") || Is(t[i], "Dim") || Is(t[i], "Static"))) {
          isPrivate = isPrivate || Is(t[i], "Private") || Is(t[i], "Dim");
          scoped = true;
          ++i;
        }
        isPublic = !isPrivate;
        if (i >= to) continue;
        if (Is(t[i], "Sub") || Is(t[i], "Function") || Is(t[i], "Property")) {
          if (Is(t[i], "Property")) ++i;
          ++i;
          if (i >= to || !IsName(t[i])) continue;
          Decl decl{NameOf(t[i]), {}, Kind::Procedure, isPublic, false, id()};
          // A declaration written again under #Else ends the copy before it.
          if (procedure()) procedure()->last = l - 1;
          m.procedures.push_back(Procedure{l, m.lines.size(), decl.id, {}, {}});
          open = m.procedures.size() - 1;
          ++i;
          if (i < to && t[i].text == "(") {
            ++i;
            while (i < to && t[i].text != ")") {
              while (i < to && (Is(t[i], "Optional") || Is(t[i], "ByVal") || Is(t[i], "ByRef") ||
                                Is(t[i], "ParamArray")))
                ++i;
              if (i >= to || !IsName(t[i])) break;
              Decl parameter{NameOf(t[i]), {}, Kind::Variable, false, false, id()};
              ++i;
              SkipItem(t, i, to, parameter.type);
              procedure()->locals.push_back(std::move(parameter));
              if (i < to && t[i].text == ",") ++i;
            }
            if (i < to) ++i;
          }
          decl.type = TypeAt(t, i, to);
          if (!Find(m.names, decl.name)) m.names.push_back(std::move(decl));
          continue;
        }
        std::vector<Decl>& into = procedure() ? procedure()->locals : m.names;
        auto single = [&](Kind kind, size_t at) {
          if (at < to && IsName(t[at]))
            into.push_back(Decl{NameOf(t[at]), {}, kind, isPublic, false, id()});
        };
        if (Is(t[i], "Declare")) {
          ++i;
          if (i < to && Is(t[i], "PtrSafe")) ++i;
          single(Kind::Declare, i + 1);
          continue;
        }
        if (Is(t[i], "Event")) {
          single(Kind::Event, i + 1);
          continue;
        }
        if (Is(t[i], "Enum") || Is(t[i], "Type")) {
          block = Is(t[i], "Enum") ? Block::Enum : Block::Type;
          enumPublic = isPublic;
          single(Is(t[i], "Enum") ? Kind::Enum : Kind::Type, i + 1);
          continue;
        }
        Kind kind = Kind::Variable;
        if (Is(t[i], "Const")) {
          kind = Kind::Constant;
          ++i;
        } else if (!scoped) {
          continue;
        }
        while (i < to) {
          const bool withEvents = Is(t[i], "WithEvents");
          if (withEvents) ++i;
          if (i >= to || !IsName(t[i])) break;
          Decl decl{NameOf(t[i]), {}, kind, isPublic, withEvents, id()};
          ++i;
          SkipItem(t, i, to, decl.type);
          into.push_back(std::move(decl));
          if (i < to) ++i;  // the comma
        }
      }
    }
  }

  // -- What each name stands for --------------------------------------------------------------

  // What an expression that ends at a token stands for, where it can have members.
  struct Target {
    std::string binding;
    int form = -1;            // a form of the project, by its module
    int module = -1;          // a standard module of the project
    int controls = -1;        // the Controls collection of that form
    int active = -1;          // ActiveControl of that form
    int function = -1;        // a Function that answers that form, called without arguments
    bool activeName = false;  // ActiveControl.Name: its `active` tells of which form
  };

  int DesignerOf(const std::string& type) const {
    for (size_t m = 0; m < mModules.size(); ++m)
      if (mModules[m].code->kind == ModuleCode::Kind::Designer &&
          Lower(mModules[m].code->name) == type)
        return static_cast<int>(m);
    return -1;
  }

  // The control of that name on a form's designer: one outside an array, or an element of the
  // array by its index (`index`, -1 when none is given), or the array as a whole. Empty when the
  // form has none.
  std::string ControlOf(int form, std::string_view name, bool exact, int index = -1) const {
    const ModuleCode& code = *mModules[static_cast<size_t>(form)].code;
    for (size_t i = 0; i < code.controls.size(); ++i) {
      const ModuleCode::Control& c = code.controls[i];
      if (exact ? c.name != name : Lower(c.name) != Lower(name)) continue;
      if (c.index < 0) return fmt::format("control {}#{}", code.name, i);
      if (index < 0) return fmt::format("array {}:{}", code.name, Lower(name));
      for (size_t k = i; k < code.controls.size(); ++k)
        if (Lower(code.controls[k].name) == Lower(name) && code.controls[k].index == index)
          return fmt::format("control {}#{}", code.name, k);
      return fmt::format("array {}:{}({})", code.name, Lower(name), index);
    }
    return {};
  }

  Target OfDecl(const Decl& d) const {
    Target t{"decl " + d.id};
    if (d.kind == Kind::Variable || d.kind == Kind::Constant) t.form = DesignerOf(d.type);
    // A Function named alone answers its value, as when called without arguments.
    if (d.kind == Kind::Procedure) t.form = t.function = DesignerOf(d.type);
    return t;
  }

  // A name alone in module m, procedure p (none in the declarations); `index` the index it is
  // given, -1 for none, and `called` whether parentheses follow it.
  Target Alone(size_t m, const Procedure* p, const std::string& name, bool called,
               int index) const {
    const Module& module = mModules[m];
    const bool designer = module.code->kind == ModuleCode::Kind::Designer;
    if (p)
      if (const Decl* d = Find(p->locals, name)) return OfDecl(*d);
    if (name == "me") {
      // A control array named Me is named with its index; Me alone is the form.
      if (designer && called) {
        const std::string control = ControlOf(static_cast<int>(m), name, false, index);
        if (!control.empty()) return Target{control};
      }
      Target t{"keyword me"};
      if (designer) t.form = static_cast<int>(m);
      return t;
    }
    if (code::IsReservedWord(name)) return Target{"keyword " + name};
    const Decl* d = Find(module.names, name);
    const std::string control =
        designer ? ControlOf(static_cast<int>(m), name, false, index) : std::string();
    if (d && !control.empty()) return Target{"ambiguous " + name};
    if (d) return OfDecl(*d);
    if (!control.empty()) return Target{control};
    if (designer && name == "controls") {
      Target t{"controls"};
      t.controls = static_cast<int>(m);
      return t;
    }
    if (designer && name == "activecontrol") {
      Target t{"activecontrol"};
      t.active = static_cast<int>(m);
      return t;
    }
    for (size_t o = 0; o < mModules.size(); ++o) {
      const Module& other = mModules[o];
      const bool standard = other.code->kind == ModuleCode::Kind::Standard;
      for (const Decl& each : other.names) {
        const bool ofEnum = each.kind == Kind::Enum || each.kind == Kind::EnumMember;
        if (each.name == name && each.isPublic && (standard || ofEnum) && o != m)
          return OfDecl(each);
      }
    }
    for (size_t o = 0; o < mModules.size(); ++o) {
      if (Lower(mModules[o].code->name) != name) continue;
      Target t{"component " + name};
      if (mModules[o].code->kind == ModuleCode::Kind::Designer) t.form = static_cast<int>(o);
      if (mModules[o].code->kind == ModuleCode::Kind::Standard) t.module = static_cast<int>(o);
      return t;
    }
    if (name == mProjectName) return Target{"project"};
    return Target{"external " + name};
  }

  // A member of what `object` stands for, seen from module m, given `index` (-1 for none).
  Target Member(size_t m, const Target& object, const std::string& name, bool bang,
                int index) const {
    if (object.controls >= 0) {
      const std::string control = ControlOf(object.controls, name, false, index);
      if (bang && !control.empty()) return Target{control};
      return Target{"member " + name};
    }
    if (object.active >= 0 && name == "name") {
      Target t{"member name"};
      t.active = object.active;
      t.activeName = true;
      return t;
    }
    if (object.form >= 0) {
      const std::string control = ControlOf(object.form, name, false, index);
      const Module& form = mModules[static_cast<size_t>(object.form)];
      const Decl* d = Find(form.names, name);
      if (d && !control.empty()) return Target{"ambiguous " + name};
      if (!control.empty()) return Target{control};
      if (d && (d->isPublic || static_cast<size_t>(object.form) == m)) return OfDecl(*d);
      if (name == "controls") {
        Target t{"controls"};
        t.controls = object.form;
        return t;
      }
      if (name == "activecontrol") {
        Target t{"activecontrol"};
        t.active = object.form;
        return t;
      }
      return Target{"member " + name};
    }
    if (object.module >= 0) {
      const Decl* d = Find(mModules[static_cast<size_t>(object.module)].names, name);
      if (d && d->isPublic) return OfDecl(*d);
    }
    return Target{"member " + name};
  }

  // Which object's events the procedure of that name handles.
  std::string Handles(size_t m, const std::string& name) const {
    const size_t underscore = name.rfind('_');
    if (underscore == std::string::npos) return "none";
    const std::string object = name.substr(0, underscore);
    const Module& module = mModules[m];
    const std::string control = module.code->kind == ModuleCode::Kind::Designer
                                    ? ControlOf(static_cast<int>(m), object, false)
                                    : std::string();
    if (object == Lower(module.code->objectWord)) return control.empty() ? "self" : "ambiguous";
    if (!control.empty()) return control;
    if (const Decl* d = Find(module.names, object); d && d->withEvents) return "decl " + d->id;
    return "none";
  }

  const Procedure* ProcedureOf(const Module& module, size_t line) const {
    for (const Procedure& p : module.procedures)
      if (line >= p.first && line <= p.last) return &p;
    return nullptr;
  }

  void Bind(size_t m, std::vector<std::string>& out) {
    const Module& module = mModules[m];
    const std::vector<bool> blocks = BlockLines(module);
    std::vector<Target> withs;
    // The open Select Case blocks: the form whose ActiveControl.Name each compares, -1 for none.
    std::vector<int> selects;
    const Procedure* lastProcedure = nullptr;
    for (size_t l = 0; l < module.lines.size(); ++l) {
      const Line& line = module.lines[l];
      const std::vector<Token>& t = line.tokens;
      const Procedure* p = ProcedureOf(module, l);
      if (p != lastProcedure) {
        withs.clear();
        selects.clear();
      }
      lastProcedure = p;
      std::vector<Target> targets(t.size());
      std::vector<std::string> entries(t.size());
      // For a literal of a Case's list under such a Select, the form.
      std::vector<int> caseOf(t.size(), -1);
      for (const auto& [from, to] : Statements(line)) {
        if (!t[from].text.empty() && t[from].text[0] == '#') {
          for (size_t i = from; i < to; ++i) entries[i] = "directive";
          continue;
        }
        // Option's words, and what a Declare or an Event gives beside its name (Lib, Alias,
        // parameters), are no names of the scope.
        size_t head = from;
        while (head < to && (Is(t[head], "Public") || Is(t[head], "Private"))) ++head;
        const bool keywords =
            head < to && (Is(t[head], "Option") || Is(t[head], "Declare") || Is(t[head], "Event"));
        code::ProcDeclaration read;
        const bool declaration =
            code::ReadProcDeclaration(std::string_view(line.text).substr(t[from].pos), read);
        bool named = false;  // the procedure's own name of its declaration has been read
        const bool inBlock = blocks[l];
        const bool with = Is(t[from], "With");
        for (size_t i = from; i < to; ++i) {
          const Token& token = t[i];
          if (token.kind == TokenKind::Label) {
            entries[i] = "label " + (p ? p->id : std::string()) + " " + Lower(token.text);
            continue;
          }
          if (token.kind == TokenKind::String) {
            entries[i] = "string";
            continue;
          }
          if (!IsName(token)) {
            if (token.text == ")" && i >= from + 2 && t[i - 1].text == "(" &&
                targets[i - 2].function >= 0) {
              targets[i].form = targets[i - 2].function;
              targets[i].binding = "call";
            }
            continue;
          }
          const std::string name = NameOf(token);
          if (inBlock && i == from) {
            entries[i] = "block member " + name;
            continue;
          }
          if (declaration && !named && !code::IsReservedWord(name) &&
              !(Is(token, "Public") || Is(token, "Private") || Is(token, "Friend") ||
                Is(token, "Static") || Is(token, "Get") || Is(token, "Let") || Is(token, "Set"))) {
            named = true;
            entries[i] = "declares " + (p ? p->id : std::string()) + " handles " + Handles(m, name);
            continue;
          }
          if (keywords) {
            const bool declared = i > from && (Is(t[i - 1], "Sub") || Is(t[i - 1], "Function") ||
                                               Is(t[i - 1], "Event"));
            entries[i] = declared ? Alone(m, p, name, false, -1).binding : "word " + name;
            continue;
          }
          const bool called = i + 1 < to && t[i + 1].text == "(";
          const int index = IndexAfter(t, i, to);
          Target target;
          if (i > from && IsMark(t[i - 1])) {
            // The object before the mark: touching it, or the form across a blank (a line that
            // ended before the point); else the With block's.
            const Target* object = nullptr;
            if (i - 1 > from) {
              const Token& before = t[i - 2];
              const bool touching = before.pos + before.text.size() == t[i - 1].pos;
              const Target& candidate = targets[i - 2];
              if (touching && (IsName(before) || before.text == ")")) {
                object = &candidate;
              } else if (IsName(before) && candidate.form >= 0) {
                object = &candidate;
              }
            }
            static const Target kNone{};
            if (!object) object = withs.empty() ? &kNone : &withs.back();
            target = Member(m, *object, name, t[i - 1].text == "!", index);
          } else if (TypePlace(t, from, i)) {
            target = Target{"type " + name};
          } else if (JumpPlace(t, from, i)) {
            target = Target{"label " + (p ? p->id : std::string()) + " " + name};
          } else if (i + 1 < to && t[i + 1].text == ":=") {
            target = Target{"argument " + name};
          } else {
            target = Alone(m, p, name, called, index);
          }
          entries[i] = target.binding;
          targets[i] = target;
        }
        if (with) {
          // The With block's object: a name, or a call without arguments.
          Target object;
          if (to == from + 2 && IsName(t[from + 1])) object = targets[from + 1];
          if (to == from + 4 && t[from + 3].text == ")") object = targets[from + 3];
          withs.push_back(object);
        }
        if (Is(t[from], "End") && to > from + 1 && Is(t[from + 1], "With") && !withs.empty())
          withs.pop_back();
        if (Is(t[from], "Select") && to > from + 1 && Is(t[from + 1], "Case")) {
          // ActiveControl.Name, after the form or a With block's point perhaps, and nothing else.
          const bool names =
              std::all_of(t.begin() + static_cast<std::ptrdiff_t>(from) + 2,
                          t.begin() + static_cast<std::ptrdiff_t>(to),
                          [](const Token& each) { return IsName(each) || IsMark(each); });
          selects.push_back(names && targets[to - 1].activeName ? targets[to - 1].active : -1);
        }
        if (Is(t[from], "End") && to > from + 1 && Is(t[from + 1], "Select") && !selects.empty())
          selects.pop_back();
        if (Is(t[from], "Case") && !selects.empty() && selects.back() >= 0) {
          // An item of the list alone: after Case, a comma or Is =, before a comma or the end.
          int depth = 0;
          for (size_t i = from + 1; i < to; ++i) {
            depth += t[i].text == "(" ? 1 : t[i].text == ")" ? -1 : 0;
            const bool after = i == from + 1 || t[i - 1].text == "," ||
                               (t[i - 1].text == "=" && Is(t[i - 2], "Is"));
            if (t[i].kind == TokenKind::String && depth == 0 && after &&
                (i + 1 == to || t[i + 1].text == ","))
              caseOf[i] = selects.back();
          }
        }
      }
      // String literals, once every name of the line is known.
      for (size_t i = 0; i < t.size(); ++i)
        if (entries[i] == "string") entries[i] = StringBinding(t, targets, i, caseOf[i]);
      for (size_t i = 0; i < t.size(); ++i)
        if (!entries[i].empty())
          out.push_back(fmt::format("{} {}: {}", module.code->name, line.number, entries[i]));
    }
  }

  // Whether each line of the module stands inside an Enum or Type block: between its statement
  // and End.
  static std::vector<bool> BlockLines(const Module& module) {
    std::vector<bool> in(module.lines.size(), false);
    bool inside = false;
    for (size_t l = 0; l < module.lines.size(); ++l) {
      const auto& t = module.lines[l].tokens;
      if (t.empty()) continue;
      in[l] = inside && !Is(t[0], "End");
      size_t i = 0;
      while (i < t.size() && (Is(t[i], "Public") || Is(t[i], "Private"))) ++i;
      if (inside && Is(t[0], "End")) inside = false;
      if (!inside && i + 1 < t.size() && (Is(t[i], "Enum") || Is(t[i], "Type"))) inside = true;
    }
    return in;
  }

  // The index a name is given: (2) or .Item(2) after it; -1 for none.
  static int IndexAfter(const std::vector<Token>& t, size_t i, size_t to) {
    size_t k = i + 1;
    if (k + 1 < to && t[k].text == "." && Is(t[k + 1], "Item")) k += 2;
    if (k + 2 < to && t[k].text == "(" && t[k + 1].kind == TokenKind::Number &&
        t[k + 2].text == ")")
      return std::stoi(std::string(t[k + 1].text));
    return -1;
  }

  static bool TypePlace(const std::vector<Token>& t, size_t from, size_t i) {
    if (i == from) return false;
    const Token& before = t[i - 1];
    if (Is(before, "New") || Is(before, "Implements") || Is(before, "Type")) return true;
    if (Is(before, "Is")) {
      for (size_t k = i - 1; k-- > from;)
        if (Is(t[k], "TypeOf")) return true;
      return false;
    }
    if (!Is(before, "As")) return false;
    // The As of Open and of Name is followed by a value.
    return !(Is(t[from], "Open") || Is(t[from], "Name"));
  }

  static bool JumpPlace(const std::vector<Token>& t, size_t from, size_t i) {
    if (i == from) return false;
    const Token& before = t[i - 1];
    if (Is(before, "GoTo") || Is(before, "GoSub") || Is(before, "Resume")) return true;
    if (before.text != ",") return false;
    for (size_t k = i - 1; k-- > from;) {
      if (Is(t[k], "GoTo") || Is(t[k], "GoSub")) return true;
      if (!IsName(t[k]) && t[k].kind != TokenKind::Number && t[k].text != ",") return false;
    }
    return false;
  }

  // `caseOf` the form whose ActiveControl.Name the Select compares where the literal is an item of
  // a Case's list, -1 elsewhere.
  std::string StringBinding(const std::vector<Token>& t, const std::vector<Target>& targets,
                            size_t i, int caseOf) const {
    const std::string_view text = t[i].text;
    const std::string content(text.size() >= 2 ? text.substr(1, text.size() - 2) : text);
    auto found = [&](int form, bool exact) {
      const std::string control = ControlOf(form, content, exact);
      return control.empty() ? "no control " + Lower(content) : control;
    };
    if (caseOf >= 0) return found(caseOf, true);
    const bool closes = i + 1 < t.size() && t[i + 1].text == ")";
    // Controls("Text1"), Controls.Item("Text1").
    if (i >= 1 && t[i - 1].text == "(" && closes) {
      size_t at = i - 1;
      if (at >= 2 && Is(t[at - 1], "Item") && t[at - 2].text == ".") at -= 2;
      if (at >= 1 && targets[at - 1].controls >= 0) return found(targets[at - 1].controls, false);
    }
    // CallByName(Me, "Text1", ...).
    if (i >= 3 && t[i - 1].text == "," && i + 1 < t.size() && t[i + 1].text == ",") {
      const size_t call = t[i - 3].text == "(" ? i - 4 : i - 3;
      if (call < t.size() && Is(t[call], "CallByName") && targets[i - 2].form >= 0) {
        // A control, or a procedure of the form.
        const int form = targets[i - 2].form;
        const Decl* d = Find(mModules[static_cast<size_t>(form)].names, Lower(content));
        if (d && d->kind == Kind::Procedure && ControlOf(form, content, false).empty())
          return "decl " + d->id;
        return found(form, false);
      }
    }
    // ActiveControl.Name compared with it, on either side.
    if (i >= 2 && t[i - 1].text == "=" && targets[i - 2].activeName)
      return found(targets[i - 2].active, true);
    if (i >= 3 && t[i - 1].text == ">" && t[i - 2].text == "<" && targets[i - 3].activeName)
      return found(targets[i - 3].active, true);
    size_t k = i + 1;
    if (k < t.size() && t[k].text == "=") {
      ++k;
    } else if (k + 1 < t.size() && t[k].text == "<" && t[k + 1].text == ">") {
      k += 2;
    } else {
      return "text " + content;
    }
    for (; k < t.size() && (IsName(t[k]) || IsMark(t[k])); ++k) {
      if (targets[k].activeName && (k + 1 >= t.size() || !IsMark(t[k + 1])))
        return found(targets[k].active, true);
    }
    return "text " + content;
  }

  std::string mProjectName;
  std::vector<Module> mModules;
};

}  // namespace

std::vector<std::string> NameBindings(const std::vector<ModuleCode>& project,
                                      std::string_view projectName) {
  return Reader(project, projectName).Bindings();
}

}  // namespace testkit
