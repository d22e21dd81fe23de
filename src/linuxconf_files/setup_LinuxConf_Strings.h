#pragma once
// A string list as the device-file code passes it around: one entry per line, without
// line-break characters.
#include <string>
#include <string_view>
#include <vector>

namespace gw {

using TStrings = std::vector<std::string>;

// Splits at CR, LF and CR LF; a line break at the very end adds no empty line.
TStrings TextToLines(std::string_view text);
// Every line followed by the line break, the last one too.
std::string LinesToText(const TStrings& lines, std::string_view lineBreak = "\r\n");

// Values of the "KEY=value" lines of files that the device's shell sources.
// Whether a value fits on such a line: no line break or other control character (a tab
// may stand).
bool IsShellLineValue(std::string_view value);
// The value in double quotes with ", $, ` and \ escaped, so that the shell reads exactly
// the value and expands nothing. Only for values IsShellLineValue takes.
std::string ShellDoubleQuoted(std::string_view value);
// What the shell assigns for the text after "=": quotes removed and escapes resolved, up
// to the first blank outside quotes. unsafe (when given) tells whether the line does more
// in the shell than assign that value: an expansion ("$X", "`cmd`", a leading "~"), a
// command or redirection after it, or an open quote. Such parts stay as they are written.
// wordEnd (when given) is where the word ends in text.
std::string ShellAssignedValue(std::string_view text, bool* unsafe = nullptr, std::size_t* wordEnd = nullptr);
// Such a file as dash reads a straight-line script: assignments (several on a line,
// "export A=1 B=2", "readonly A=1", quotes over lines, "\" joining lines) at the top level
// or in a "{ ...; }" group are modelled, as are "unset" and a "return" or "exit" that ends
// the file; commands, other blocks and here-documents are not, and no value is taken from
// inside them.
struct TShellAssignment {
  std::string key, value, raw;  // raw: the text after "=" as written
  bool unsafe = false, exported = false, readOnly = false;
  bool alone = false;  // the only assignment of its lines
  std::size_t begin = 0, end = 0;  // of the word, in TShellScript::text
  std::size_t valueBegin = 0;  // just after the "=" (a "\\" may join lines within the key)
  std::size_t lineBegin = 0, lineEnd = 0;  // of its lines, line break included
  int line = 0;
};
struct TShellSpan {
  int line = 0;
  std::size_t begin = 0, end = 0;
};
struct TShellCleared {
  std::string key;
  std::size_t at = 0;  // of the "unset" command, in TShellScript::text
};
struct TShellScript {
  std::string text;  // the lines, each followed by LF
  std::vector<TShellAssignment> top;
  std::vector<TShellCleared> cleared;  // names an "unset" at the top level clears
  std::vector<TShellSpan> other;  // what is not modelled
  // Where the shell stops: the line where an open quote or block starts, or the "return"
  // or "exit" that ends the file.
  std::size_t openAt = std::string::npos;
  std::size_t stopAt = std::string::npos;  // the "return" or "exit" that ends the file
};
TShellScript ScanShell(const TStrings& lines);
// A problem per line the model does not hold, naming the line; a line setting one of the
// secret keys is named by its key only.
TStrings ShellUnmodelled(const TStrings& lines, const std::vector<std::string_view>& secretKeys = {});
// Assignments of such files as the shell takes them: "KEY=value" or "export KEY=value",
// the last one winning. The line of the key the shell ends with; -1 when none.
int ShellKeyLineIndex(const TStrings& lines, std::string_view key);
// The text after "=" on that line, blanks at its end dropped; empty when none.
std::string ShellKeyText(const TStrings& lines, std::string_view key);
// What the shell assigns the key (see ShellAssignedValue).
std::string ShellKeyValue(const TStrings& lines, std::string_view key, bool* unsafe = nullptr);
// Leaves the key one line, the one the shell took, with value as written (already
// quoted where needed), its "export" and trailing comment kept; appends "KEY=value"
// when there is none, or when a block after it may assign the key. An empty value deletes
// every line of the key alone (one shared with others gets "KEY=").
void SetShellKey(TStrings& lines, const std::string& key, const std::string& value);
// A value as a message shows it: in double quotes, control characters as \n, \r, \t or \xNN.
std::string ShownValue(std::string_view value);

}  // namespace gw
