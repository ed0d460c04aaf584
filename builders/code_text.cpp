/*
 * Builds the VB source text that the procedure, argument, property, collection-class and enum
 * builders write, from their spec structs. Every line is appended with AddLines, which ends each
 * one with CR LF. The comment header takes one of three forms: the full labelled block, the
 * description alone between the two rules, or nothing. ProcedureText and EnumText share
 * ShortLabelHeader. PropertyCode builds one header and relabels it for each procedure, and
 * CollectionClassText writes its own. The functions share no state and may be called in any order.
 */
#include "builders/code_text.h"

#include <initializer_list>
#include <string_view>

#include "builders/builder_support.h"
#include "platform/vb/strings.h"

namespace brevanto::builders {

namespace {

// Appends each line followed by CR LF.
void AddLines(std::string& text, std::initializer_list<std::string_view> lines) {
  // An empty string still gets its CR LF, so "" in a list writes a blank line.
  for (std::string_view line : lines) {
    text += line;
    text += kCrLf;
  }
}

// Joins string_views into one std::string, since two string_views cannot be joined with +.
std::string Concat(std::initializer_list<std::string_view> parts) {
  std::string text;
  for (std::string_view part : parts) text += part;
  return text;
}

// The comment block of the procedure and enum builders: six lines with labels of 15
// characters, or the description alone between the rules, or nothing.
std::string ShortLabelHeader(bool full, std::string_view nameLabel, std::string_view name,
                             const std::string& date, const std::string& author,
                             const std::string& description) {
  std::string text;
  if (full) {
    // The name line is the label followed by the name, e.g. "' Procedure  : " and "Sum" give "'
    // Procedure  : Sum".
    AddLines(text, {kEqualsRule, Concat({nameLabel, name}), Concat({"' DateTime   : ", date}),
                    Concat({"' Author     : ", author}), Concat({"' Description: ", description}),
                    kHyphenRule});
  } else if (!description.empty()) {
    AddLines(text, {kEqualsRule, Concat({"' Description: ", description}), kHyphenRule});
  }
  return text;
}

// "Public Static " from the two lists, each with its blank only when it is chosen.
std::string Modifiers(const std::string& accessibility, const std::string& statik) {
  std::string text;
  // "Public" and "" give "Public ", so the declaration starts right after the trailing blank; both
  // empty give "".
  if (!accessibility.empty()) text += accessibility + " ";
  if (!statik.empty()) text += statik + " ";
  return text;
}

}  // namespace

std::string ProcedureText(const ProcedureSpec& spec) {
  // The label follows returnTypeEnabled, not kind.
  std::string text = ShortLabelHeader(
      spec.header, spec.returnTypeEnabled ? "' Function   : " : "' Procedure  : ", spec.name,
      spec.date, spec.author, spec.description);
  std::string declaration = Modifiers(spec.accessibility, spec.statik);
  // The declaration puts a blank before "(". For example, "Public", "Function", "Sum" with {"a As
  // Long", "b As Long"} and type "Long" give "Public Function Sum (a As Long, b As Long) As Long".
  declaration += spec.kind + " " + spec.name + " (";
  for (size_t i = 0; i < spec.arguments.size(); ++i) {
    if (i > 0) declaration += ", ";
    declaration += spec.arguments[i];
  }
  declaration += ")";
  // The check is case-insensitive, so "(none)" also writes no " As " part.
  if (spec.returnTypeEnabled && !vb::EqualsNoCase(spec.returnType, "(None)"))
    declaration += " As " + spec.returnType;
  AddLines(text, {declaration, Concat({"   'TODO: Add '", spec.name, "' body here."}),
                  vb::EqualsNoCase(spec.kind, "Sub") ? "End Sub" : "End Function"});
  return text;
}

std::string ArgumentText(const ArgumentSpec& spec) {
  std::string text;
  if (spec.optional) text += "Optional ";
  if (spec.byRef) text += "ByRef ";
  if (spec.byVal) text += "ByVal ";
  if (spec.paramArray) {
    // ParamArray replaces the Optional, ByRef and ByVal words already written, giving "ParamArray
    // args()".
    text = "ParamArray " + spec.name + "()";
  } else {
    // The name keeps a trailing blank, so ByVal, "x" and "Long" give "ByVal x  As Long", with two
    // blanks.
    text += spec.name + " ";
  }
  // An array discards everything written so far, so "x" and "Long" give "x() As Long".
  if (spec.array) text = spec.name + "()";
  // An empty type (no type list at all) is no type, like "(None)": "x  As " would not compile.
  if (spec.typeEnabled && spec.type != "(None)" && !spec.type.empty()) text += " As " + spec.type;
  // The default comes after the type, e.g. "Optional x  As Long = 5".
  if (spec.defaultEnabled && !spec.defaultValue.empty()) text += " = " + spec.defaultValue;
  return text;
}

PropertyText PropertyCode(const PropertySpec& spec) {
  const std::string& n = spec.name;
  const std::string& t = spec.valueType;
  const std::string& m = spec.memberVariable;
  const std::string& p = spec.parameter;

  std::string header;
  // These labels are 15 characters wide before the colon, wider than ShortLabelHeader's.
  if (spec.header) {
    AddLines(header, {kEqualsRule, "' Procedure    : " + n, "' DateTime     : " + spec.date,
                      "' Author       : " + spec.author, "' Description  : " + spec.description,
                      kHyphenRule});
  } else if (!spec.description.empty()) {
    AddLines(header, {kEqualsRule, "' Description  : " + spec.description, kHyphenRule});
  }
  // The three labels are as wide as "Procedure    :", so the colons stay aligned.
  auto headerFor = [&](const char* label) { return vb::Replace(header, "Procedure    :", label); };
  const std::string modifiers = Modifiers(spec.accessibility, spec.statik);

  std::string get;
  if (spec.get) {
    get = headerFor("Property Get :");
    // The getter reads prefix plus name: "m_" and "Size" give "Size = m_Size", or "Set Size =
    // m_Size" when letSet is ticked.
    AddLines(get, {modifiers + "Property Get " + n + "() As " + t,
                   (spec.letSet ? "    Set " : "    ") + n + " = " + m + n, "End Property"});
  }
  std::string write;
  // One of Set or Let is always written, even when no Get is asked for.
  if (spec.letSet) {
    write = headerFor("Property Set :");
    AddLines(write, {modifiers + "Property Set " + n + "(ByVal " + p + " As " + t + ")",
                     "    Set " + m + n + " = " + p, "End Property"});
  } else {
    write = headerFor("Property Let :");
    AddLines(write, {modifiers + "Property Let " + n + "(ByVal " + p + " As " + t + ")",
                     "    " + m + n + " = " + p, "End Property"});
  }

  PropertyText result;
  // The "" entry adds the empty line that follows the member declaration.
  AddLines(result.declaration, {"Private " + m + n + " As " + t, ""});
  result.procedures = get;
  // Get already ends in CR LF, so this extra one leaves a blank line before Let or Set; the final
  // CR LF does the same after it.
  if (!get.empty()) result.procedures += kCrLf;
  result.procedures += write;
  result.procedures += kCrLf;
  return result;
}

std::string CollectionClassText(const ClassSpec& spec) {
  const std::string& name = spec.name;
  const std::string& base = spec.baseClass;
  // The prefix is joined to the class name, e.g. "m_Col" and "Customers" give "m_ColCustomers".
  const std::string variable = spec.prefix + name;

  std::string text;
  if (spec.header) {
    AddLines(text, {kEqualsRule, "' Class Module : " + name, "' DateTime     : " + spec.date,
                    "' Author       : " + spec.author, "' Description  : " + spec.description,
                    kHyphenRule});
  } else if (!spec.description.empty()) {
    // This short form uses the narrower "' Description: " label, unlike the full block above it.
    AddLines(text, {kEqualsRule, "' Description: " + spec.description, kHyphenRule});
  }

  AddLines(text, {
                     "Option Explicit",
                     "",
                     "' The private collection object",
                     "Private " + variable + " As Collection",
                     "",
                     "Private Sub Class_Initialize()",
                     "    Set " + variable + " = New Collection",
                     "End Sub",
                     "",
                     "' This sub adds a new " + base + " item to the collection.",
                     "Sub Add(" + base + "Item As " + base + ", Optional VarKey As Variant)",
                     "    'TODO: Initialize the new " + base + " item's properties here",
                     "    " + variable + ".Add " + base + "Item, VarKey",
                     "End Sub",
                     "",
                     "' This sub remove an item from the collection.",
                     "Sub Remove(VarIndex As Variant)",
                     "    " + variable + ".Remove VarIndex",
                     "End Sub",
                     "",
                     "' This function returns a " + base + " item from the collection.",
                     "' It's the default method.",
                     "Function Item(VarIndex As Variant) As " + base,
                 });
  // The guarded Item clears its error with On Error Resume Next and returns Nothing for an unknown
  // key. Exists depends on that to test whether Item found anything.
  if (spec.exists) {
    AddLines(text, {
                       "    Set Item = Nothing",
                       "    On Error Resume Next",
                       "    Set Item = " + variable + ".Item(VarIndex)",
                       "    On Error GoTo 0",
                       "End Function",
                       "",
                       "' This function returns a boolean value indicating whether ",
                       "'  the item exists in the collection or not.",
                       "Function Exists(VarIndex As Variant) As Boolean",
                       "    Dim objTest As " + base,
                       "    Set objTest = Nothing",
                       "    If Count > 0 Then",
                       "        On Error Resume Next",
                       "        Set objTest = Item(VarIndex)",
                       "        On Error GoTo 0",
                       "    End If",
                       "    Exists = Not (objTest Is Nothing)",
                       "End Function",
                       "",
                   });
  } else {
    // Without the guard, Item returns the collection's own lookup and leaves any error to VB.
    AddLines(text, {"    Set Item = " + variable + ".Item(VarIndex)", "End Function", ""});
  }
  AddLines(text, {
                     "' This property returns the number of items in the collection.",
                     "Property Get Count() As Long",
                     "    Count = " + variable + ".Count",
                     "End Property",
                     "",
                     "' This sub remove all items from the collection.",
                     "Sub Clear()",
                     "    Set " + variable + " = New Collection",
                     "End Sub",
                     "",
                     "' This function " + name + "\"For Each\" enumeration support.",
                     "' Must have a -4 DispID.",
                     "Function NewEnum() As IUnknown",
                     "    Set NewEnum = " + variable + ".[_NewEnum]",
                 });
  // The last line is appended without CR LF.
  text += "End Function";
  return text;
}

std::string EnumText(const EnumSpec& spec) {
  std::string text = ShortLabelHeader(spec.header, "' Enum       : ", spec.name, spec.date,
                                      spec.author, spec.description);
  // An empty statik is passed, so an Enum never gets "Static ".
  AddLines(text, {Modifiers(spec.accessibility, "") + "Enum " + spec.name});
  // Each member line is indented by three blanks and keeps the text the member dialog gave it.
  for (const std::string& member : spec.members) AddLines(text, {"   " + member});
  AddLines(text, {"End Enum"});
  return text;
}

std::string EnumMemberLine(const std::string& prefix, const std::string& name,
                           const std::string& value) {
  std::string line = prefix + name;
  // Prefix "es", name "Open" and value "2" give "esOpen = 2"; with an empty value the line is just
  // "esOpen".
  if (!value.empty()) line += " = " + value;
  return line;
}

}  // namespace brevanto::builders
