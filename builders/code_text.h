#pragma once
// The code the builders write, from what their dialogs hold. Each text is made exactly as the
// dialog's preview shows it and as OK inserts it; the inputs are used as typed, nothing trimmed.

#include <string>
#include <vector>

namespace brevanto::builders {

// ---- Procedure builder -----------------------------------------------------------------------

struct ProcedureSpec {
  std::string accessibility;  // "", "Public", "Private", "Friend"
  std::string statik;         // "" or "Static"
  std::string kind;           // "Sub" or "Function"
  std::string name;
  std::vector<std::string> arguments;  // as the argument builder wrote them
  bool returnTypeEnabled = false;      // the return type counts (the kind is not Sub)
  std::string returnType;              // "(None)" writes no " As " part
  std::string description;
  bool header = true;
  std::string date;    // IncludeDate
  std::string author;  // IncludeAuthor
};

// Comment block, declaration, to-do body line and End line, each ended by CR LF.
std::string ProcedureText(const ProcedureSpec& spec);

// ---- Argument builder ------------------------------------------------------------------------

struct ArgumentSpec {
  bool optional = false;  // enabled and checked
  bool byRef = false;     // enabled and selected
  bool byVal = false;     // enabled and selected
  bool paramArray = false;
  bool array = false;
  bool typeEnabled = true;
  std::string type;  // "(None)" or empty writes no " As " part
  bool defaultEnabled = false;
  std::string defaultValue;
  std::string name;
};

std::string ArgumentText(const ArgumentSpec& spec);

// ---- Property builder ------------------------------------------------------------------------

struct PropertySpec {
  std::string accessibility;
  std::string statik;
  bool get = true;
  bool letSet = true;  // ticked: Property Set and a Get that assigns with Set
  std::string name;
  std::string valueType;
  std::string memberVariable;  // the member variable's prefix box
  std::string parameter;       // the bare prefix of the value type: the parameter's name
  bool header = true;
  std::string description;
  std::string date;
  std::string author;
};

struct PropertyText {
  std::string declaration;  // the member variable and one empty line
  std::string procedures;   // Get (when asked), Let or Set, an empty line after each
};

PropertyText PropertyCode(const PropertySpec& spec);

// ---- Collection-class builder ----------------------------------------------------------------

struct ClassSpec {
  std::string name;       // the collection class
  std::string baseClass;  // the class of its items
  std::string description;
  std::string prefix;  // of the private collection variable ("m_Col")
  bool header = true;
  bool exists = false;  // the guarded Item and the Exists function
  std::string date;
  std::string author;
};

// The whole class module; its last line ("End Function") has no line break.
std::string CollectionClassText(const ClassSpec& spec);

// ---- Enum builder and member dialog ----------------------------------------------------------

struct EnumSpec {
  std::string accessibility;  // "", "Public", "Private"
  std::string name;
  std::vector<std::string> members;  // member lines, as the member dialog made them
  std::string description;
  bool header = true;
  std::string date;
  std::string author;
};

std::string EnumText(const EnumSpec& spec);

// The prefix and the name, then " = " and the value when one is given.
std::string EnumMemberLine(const std::string& prefix, const std::string& name,
                           const std::string& value);

}  // namespace brevanto::builders
