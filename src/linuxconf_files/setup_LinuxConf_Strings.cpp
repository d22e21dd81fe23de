#include "setup_LinuxConf_Strings.h"

#include <algorithm>
#include <cstdio>

namespace gw {

TStrings TextToLines(std::string_view text) {
  TStrings out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find_first_of("\r\n", i);
    if (j == std::string_view::npos) {
      out.emplace_back(text.substr(i));
      break;
    }
    out.emplace_back(text.substr(i, j - i));
    i = j + 1;
    if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return out;
}

std::string LinesToText(const TStrings& lines, std::string_view lineBreak) {
  std::string out;
  for (const auto& l : lines) {
    out += l;
    out += lineBreak;
  }
  return out;
}

bool IsShellLineValue(std::string_view value) {
  for (char c : value)
    if (static_cast<unsigned char>(c) < 32 && c != '\t') return false;
  return true;
}

std::string ShellDoubleQuoted(std::string_view value) {
  std::string r = "\"";
  for (char c : value) {
    if (c == '"' || c == '$' || c == '`' || c == '\\') r += '\\';
    r += c;
  }
  return r + "\"";
}

std::string ShellAssignedValue(std::string_view text, bool* unsafe, std::size_t* wordEnd) {
  std::string r;
  bool more = !text.empty() && text.front() == '~';
  std::size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t end = text.find('\'', i + 1);
      r += text.substr(i + 1, end == std::string_view::npos ? std::string_view::npos : end - i - 1);
      if (end == std::string_view::npos) {
        more = true;
        i = text.size();
        break;
      }
      i = end + 1;
    } else if (c == '"') {
      for (++i; i < text.size() && text[i] != '"'; ++i) {
        // Inside double quotes a backslash escapes only these.
        if (text[i] == '\\' && i + 1 < text.size() && std::string_view("$`\"\\").find(text[i + 1]) != std::string_view::npos)
          ++i;
        else if (text[i] == '$' || text[i] == '`')
          more = true;
        r += text[i];
      }
      if (i >= text.size()) more = true;
      ++i;
    } else if (c == '\\') {
      if (i + 1 < text.size()) r += text[i + 1];
      i += 2;
    } else if (c == ' ' || c == '\t') {
      break;
    } else {
      if (std::string_view("$`;&|<>()").find(c) != std::string_view::npos) more = true;
      r += c;
      ++i;
    }
  }
  if (wordEnd) *wordEnd = std::min(i, text.size());
  // After the word only a comment may follow; anything else is a command.
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (i < text.size() && text[i] != '#') more = true;
  if (unsafe) *unsafe = more;
  return r;
}

namespace {

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsName(std::string_view w) {
  return !w.empty() && !(w[0] >= '0' && w[0] <= '9') && std::all_of(w.begin(), w.end(), IsNameChar);
}

bool IsOperatorChar(char c) { return std::string_view(";&|<>()").find(c) != std::string_view::npos; }

struct Word {
  std::size_t begin = 0, end = 0;
  std::string value;  // quotes removed, escapes resolved
  std::size_t eq = std::string::npos;  // the "=" of an assignment, in value
  std::size_t eqAt = std::string::npos;  // the same "=", in the text
  bool quoted = false, expansion = false, open = false;
};

// One word as dash reads it: quotes may span lines, a backslash before a line break joins
// the lines, a carriage return is an ordinary byte.
Word ReadWord(std::string_view t, std::size_t& i) {
  Word w;
  w.begin = i;
  const std::size_t n = t.size();
  while (i < n) {
    const char c = t[i];
    if (c == ' ' || c == '\t' || c == '\n' || IsOperatorChar(c)) break;
    if (c == '\\') {
      if (i + 1 < n && t[i + 1] == '\n') {
        // Joined to what follows; at the end of the file, to whatever is added there.
        if (i + 2 >= n) w.open = true;
        i += 2;
        continue;
      }
      if (i + 1 < n) w.value += t[i + 1];
      i += 2;
      w.quoted = true;
    } else if (c == '\'') {
      const std::size_t e = t.find('\'', i + 1);
      w.value += t.substr(i + 1, e == std::string_view::npos ? std::string_view::npos : e - i - 1);
      w.quoted = true;
      if (e == std::string_view::npos) {
        w.open = true;
        i = n;
      } else {
        i = e + 1;
      }
    } else if (c == '"') {
      w.quoted = true;
      for (++i; i < n && t[i] != '"'; ++i) {
        if (t[i] == '\\' && i + 1 < n && t[i + 1] == '\n') {
          ++i;
          continue;
        }
        if (t[i] == '\\' && i + 1 < n && std::string_view("$`\"\\").find(t[i + 1]) != std::string_view::npos)
          ++i;
        else if (t[i] == '$' || t[i] == '`')
          w.expansion = true;
        w.value += t[i];
      }
      if (i >= n) w.open = true;
      ++i;
    } else if ((c == '$' && i + 1 < n && t[i + 1] == '(') || c == '`') {
      // A command substitution is one piece of the word, whatever it holds.
      w.expansion = true;
      std::size_t e = i + 1;
      if (c == '`') {
        e = t.find('`', e);
        if (e == std::string_view::npos) w.open = true;
        e = e == std::string_view::npos ? n : e + 1;
      } else {
        // Parentheses in quotes or after a backslash do not count.
        int depth = 0;
        for (; e < n; ++e) {
          if (t[e] == '\\') {
            ++e;
          } else if (t[e] == '\'') {
            const std::size_t q = t.find('\'', e + 1);
            e = q == std::string_view::npos ? n : q;
          } else if (t[e] == '"') {
            for (++e; e < n && t[e] != '"'; ++e)
              if (t[e] == '\\') ++e;
          } else if (t[e] == '(') {
            ++depth;
          } else if (t[e] == ')' && --depth == 0) {
            break;
          }
        }
        if (e >= n) w.open = true;
        e = std::min(e + 1, n);
      }
      w.value += t.substr(i, e - i);
      i = e;
    } else {
      if (c == '$') w.expansion = true;
      if (c == '=' && w.eq == std::string::npos && !w.quoted && IsName(w.value)) {
        w.eq = w.value.size();
        w.eqAt = i;
        if (i + 1 < n && t[i + 1] == '~') w.expansion = true;
      }
      w.value += c;
      ++i;
    }
  }
  w.end = std::min(i, n);
  return w;
}

// Blanks between words; a "\\" before a line break is dropped before dash splits words, so
// a joined line's indent is a blank too. At the end of the file the join stays open.
void SkipBlanks(std::string_view t, std::size_t& i) {
  const std::size_t n = t.size();
  while (i < n) {
    if (t[i] == ' ' || t[i] == '\t')
      ++i;
    else if (t[i] == '\\' && i + 2 < n && t[i + 1] == '\n')
      i += 2;
    else
      break;
  }
}

}  // namespace

TShellScript ScanShell(const TStrings& lines) {
  TShellScript r;
  for (const std::string& l : lines) {
    r.text += l;
    r.text += '\n';
  }
  const std::string_view t = r.text;
  const std::size_t n = t.size();
  auto lineOf = [&](std::size_t at) {
    return static_cast<int>(std::count(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(std::min(at, n)), '\n'));
  };
  auto lineStart = [&](std::size_t at) {
    const std::size_t p = at == 0 ? std::string_view::npos : t.rfind('\n', at - 1);
    return p == std::string_view::npos ? std::size_t{0} : p + 1;
  };
  std::vector<char> blocks;  // open constructs: 'c' a case, 'g' a "{ ...; }" group, 'b' any other
  // A group runs in the shell itself, as the lines around it: what it assigns stays.
  auto inGroupsOnly = [&] { return std::all_of(blocks.begin(), blocks.end(), [](char b) { return b == 'g'; }); };
  bool afterParens = false;  // "name()": a "{" that follows is a function's body
  bool stopped = false;  // after a "return" or "exit" the shell runs: nothing further is run
  std::vector<std::pair<std::string, bool>> heredocs;
  std::size_t heredocAt = 0, blockAt = 0;
  // Where the last logical line (a quote over lines continues the one before) that starts
  // outside every block begins: the shell runs nothing of a list it cannot read to its end.
  std::size_t topLine = 0;
  bool chained = false;  // after "&&", "||", "|" or "&" within a line
  std::size_t i = 0;
  while (i < n) {
    SkipBlanks(t, i);
    if (i >= n) break;
    if (t[i] == '\n') {
      ++i;
      chained = false;
      // Here-document bodies are no commands.
      for (const auto& [delim, strip] : heredocs) {
        bool ended = false;
        while (i < n && !ended) {
          std::size_t e = t.find('\n', i);
          if (e == std::string_view::npos) e = n;
          std::string_view l = t.substr(i, e - i);
          if (strip)
            while (!l.empty() && l.front() == '\t') l.remove_prefix(1);
          i = std::min(e + 1, n);
          ended = l == delim;
        }
        if (!ended) r.openAt = std::min(r.openAt, heredocAt);
      }
      heredocs.clear();
      if (blocks.empty()) topLine = i;
      continue;
    }
    if (t[i] == '#') {
      while (i < n && t[i] != '\n') ++i;
      continue;
    }
    const std::size_t begin = i;
    std::vector<Word> words;
    bool other = stopped || chained || !inGroupsOnly();
    bool lineEnds = false;  // the statement is the rest of its line
    while (true) {
      SkipBlanks(t, i);
      if (i >= n || t[i] == '\n') {
        lineEnds = true;
        break;
      }
      if (t[i] == '#' && (words.empty() || i > words.back().end)) {
        while (i < n && t[i] != '\n') ++i;
        lineEnds = true;
        break;
      }
      const char c = t[i];
      if (c == ';') {
        ++i;
        if (i < n && t[i] == ';') ++i;
        afterParens = false;
        break;
      }
      if (c == '&' || c == '|') {
        ++i;
        if (i < n && t[i] == c) ++i;
        other = true;
        chained = true;
        break;
      }
      if (c == '(' || c == ')') {
        ++i;
        other = true;
        if (blocks.empty() || blocks.back() != 'c') {
          if (c == '(' && blocks.empty()) blockAt = topLine;
          if (c == '(')
            blocks.push_back('b');
          else if (!blocks.empty())
            blocks.pop_back();
        }
        afterParens = c == ')';
        break;
      }
      if (c == '<' || c == '>') {
        other = true;
        ++i;
        if (c == '<' && i < n && t[i] == '<') {
          ++i;
          bool strip = false;
          if (i < n && t[i] == '-') {
            strip = true;
            ++i;
          }
          while (i < n && (t[i] == ' ' || t[i] == '\t')) ++i;
          if (heredocs.empty()) heredocAt = topLine;
          const Word delim = ReadWord(t, i);
          if (delim.open) r.openAt = std::min(r.openAt, topLine);
          heredocs.emplace_back(delim.value, strip);
        } else {
          while (i < n && (t[i] == '>' || t[i] == '&' || t[i] == '|')) ++i;
        }
        continue;
      }
      const bool funcBody = afterParens;
      afterParens = false;
      Word w = ReadWord(t, i);
      // The shell stops there: nothing in it is taken, nothing in it is rewritten.
      if (w.open) {
        r.openAt = std::min(r.openAt, topLine);
        other = true;
      }
      if (words.empty() && !w.quoted) {
        static const std::string_view openers[] = {"if", "while", "until", "for", "case", "{"};
        static const std::string_view closers[] = {"fi", "done", "esac", "}"};
        static const std::string_view neutral[] = {"then", "else", "elif", "do", "!", "in"};
        const std::string_view v = w.value;
        const bool opens = std::find(std::begin(openers), std::end(openers), v) != std::end(openers);
        const bool closes = std::find(std::begin(closers), std::end(closers), v) != std::end(closers);
        if (opens || closes || std::find(std::begin(neutral), std::end(neutral), v) != std::end(neutral)) {
          if (opens && blocks.empty()) blockAt = topLine;
          if (opens) blocks.push_back(v == "case" ? 'c' : v == "{" && !funcBody ? 'g' : 'b');
          if (closes && !blocks.empty()) blocks.pop_back();
          r.other.push_back({lineOf(begin), begin, w.end});
          // What follows on the line is a command of the construct.
          words.clear();
          other = true;
          chained = false;
          if (v == "for") {
            // Its name and word list, up to ";" or the line's end, are no commands.
            while (true) {
              SkipBlanks(t, i);
              if (i >= n || t[i] == '\n' || t[i] == ';' || IsOperatorChar(t[i])) break;
              ReadWord(t, i);
            }
          } else if (v == "case") {
            // Its word and "in"; the patterns and commands follow, on this line or the next.
            for (int k = 0; k < 2; ++k) {
              SkipBlanks(t, i);
              if (i >= n || t[i] == '\n' || IsOperatorChar(t[i])) break;
              ReadWord(t, i);
            }
          }
          break;
        }
      }
      words.push_back(std::move(w));
    }
    if (words.empty()) {
      if (other && i > begin && (r.other.empty() || r.other.back().begin != begin))
        r.other.push_back({lineOf(begin), begin, i});
      continue;
    }
    std::size_t first = 0;
    bool exported = false, readOnly = false;
    if ((words[0].value == "export" || words[0].value == "readonly") && !words[0].quoted) {
      exported = words[0].value == "export";
      readOnly = !exported;
      first = 1;
    }
    for (std::size_t k = first; k < words.size() && !other; ++k)
      if (words[k].eq == std::string::npos && !(first == 1 && IsName(words[k].value))) other = true;
    const bool plain = !stopped && !chained && inGroupsOnly() && !words[0].quoted;
    // "unset NAME...": the names hold nothing from here on.
    if (plain && words[0].value == "unset" &&
        std::all_of(words.begin() + 1, words.end(), [](const Word& w) { return !w.quoted && !w.expansion; })) {
      bool names = true;
      for (std::size_t k = 1; k < words.size(); ++k)
        if (words[k].value != "-v" && !IsName(words[k].value)) names = false;
      if (names) {
        for (std::size_t k = 1; k < words.size(); ++k)
          if (words[k].value != "-v") r.cleared.push_back({words[k].value, begin});
        continue;
      }
    }
    // A sourced file ends at "return", a script at "exit": the new lines go before it.
    if (plain && (words[0].value == "return" || words[0].value == "exit")) {
      stopped = true;
      r.openAt = std::min(r.openAt, begin);
      r.stopAt = begin;
    }
    if (other) {
      r.other.push_back({lineOf(begin), begin, i});
      continue;
    }
    const std::string_view indent = t.substr(lineStart(begin), begin - lineStart(begin));
    // A group's lines stay: "{ }" without a command is no shell.
    const bool alone = words.size() == first + 1 && lineEnds && blocks.empty() &&
                       indent.find_first_not_of(" \t") == std::string_view::npos;
    std::size_t stmtEnd = i < n && t[i] == '\n' ? i + 1 : i;
    for (std::size_t k = first; k < words.size(); ++k) {
      const Word& w = words[k];
      if (w.eq == std::string::npos) continue;
      TShellAssignment a;
      a.key = w.value.substr(0, w.eq);
      a.value = w.value.substr(w.eq + 1);
      a.raw = std::string(t.substr(w.eqAt + 1, w.end - w.eqAt - 1));
      a.valueBegin = w.eqAt + 1;
      a.unsafe = w.expansion || w.open;
      a.exported = exported;
      a.readOnly = readOnly;
      a.alone = alone;
      a.begin = w.begin;
      a.end = w.end;
      a.lineBegin = lineStart(begin);
      a.lineEnd = stmtEnd;
      a.line = lineOf(w.begin);
      r.top.push_back(std::move(a));
    }
  }
  if (!blocks.empty()) r.openAt = std::min(r.openAt, blockAt);
  // A here-document whose line never ended has no body end either.
  if (!heredocs.empty()) r.openAt = std::min(r.openAt, heredocAt);
  // What a group the shell never reads to its end assigns or clears is never run.
  for (const TShellAssignment& a : r.top)
    if (a.begin >= r.openAt) r.other.push_back({a.line, a.begin, a.end});
  std::erase_if(r.top, [&](const TShellAssignment& a) { return a.begin >= r.openAt; });
  std::erase_if(r.cleared, [&](const TShellCleared& c) { return c.at >= r.openAt; });
  std::stable_sort(r.other.begin(), r.other.end(), [](const TShellSpan& x, const TShellSpan& y) { return x.begin < y.begin; });
  return r;
}

namespace {

const TShellAssignment* LastTop(const TShellScript& s, std::string_view key) {
  for (std::size_t i = s.top.size(); i-- > 0;)
    if (s.top[i].key == key) return &s.top[i];
  return nullptr;
}

// Whether something not modelled after "after" might assign the key.
bool AssignedLaterOutsideTheModel(const TShellScript& s, std::string_view key, std::size_t after) {
  const std::string pattern = std::string(key) + "=";
  for (const TShellSpan& o : s.other)
    // Past an open quote or block the shell runs nothing.
    if (o.begin >= after && o.begin < s.openAt && std::string_view(s.text).substr(o.begin, o.end - o.begin).find(pattern) != std::string_view::npos)
      return true;
  return false;
}

bool ClearedAfter(const TShellScript& s, std::string_view key, std::size_t after) {
  return std::any_of(s.cleared.begin(), s.cleared.end(),
                     [&](const TShellCleared& c) { return c.at >= after && c.key == key; });
}

TStrings SplitAtLF(std::string_view text) {
  TStrings out;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find('\n', i);
    if (j == std::string_view::npos) j = text.size();
    out.emplace_back(text.substr(i, j - i));
    i = j + 1;
  }
  return out;
}

}  // namespace

TStrings ShellUnmodelled(const TStrings& lines, const std::vector<std::string_view>& secretKeys) {
  const TShellScript s = ScanShell(lines);
  TStrings r;
  int last = -1;
  // The key of a line that sets a secret, "export" and blanks before it allowed.
  auto blanksOff = [](std::string_view v) {
    while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
    return v;
  };
  auto secretKey = [&](std::string_view l) -> std::string_view {
    l = blanksOff(l);
    if (l.starts_with("export") && l.size() > 6 && (l[6] == ' ' || l[6] == '\t')) l = blanksOff(l.substr(6));
    for (std::string_view k : secretKeys)
      if (l.starts_with(k) && l.substr(k.size()).starts_with('=')) return k;
    return {};
  };
  for (const TShellSpan& o : s.other) {
    if (o.line == last) continue;
    last = o.line;
    std::string l = o.line < static_cast<int>(lines.size()) ? lines[static_cast<std::size_t>(o.line)] : std::string();
    if (const std::string_view k = secretKey(l); !k.empty())
      l = std::string(k) + "=...";  // named, never shown
    else if (l.size() > 60)
      l = l.substr(0, 60) + "...";
    r.push_back("line " + std::to_string(o.line + 1) + " " + ShownValue(l) +
                (o.begin > s.stopAt ? " follows the file's return or exit, where the shell stops"
                                    : " is a command or a block the shell runs") +
                "; no value is read from it and it is kept as written");
  }
  return r;
}

int ShellKeyLineIndex(const TStrings& lines, std::string_view key) {
  const TShellScript s = ScanShell(lines);
  const TShellAssignment* a = LastTop(s, key);
  return a ? a->line : -1;
}

std::string ShellKeyText(const TStrings& lines, std::string_view key) {
  const TShellScript s = ScanShell(lines);
  const TShellAssignment* a = LastTop(s, key);
  return a ? a->raw : std::string();
}

std::string ShellKeyValue(const TStrings& lines, std::string_view key, bool* unsafe) {
  const TShellScript s = ScanShell(lines);
  const TShellAssignment* a = LastTop(s, key);
  if (ClearedAfter(s, key, a ? a->end : 0)) a = nullptr;
  if (unsafe) *unsafe = a && a->unsafe;
  return a ? a->value : std::string();
}

void SetShellKey(TStrings& lines, const std::string& key, const std::string& value) {
  const TShellScript s = ScanShell(lines);
  const TShellAssignment* last = LastTop(s, key);
  const bool later =
      AssignedLaterOutsideTheModel(s, key, last ? last->end : 0) || ClearedAfter(s, key, last ? last->end : 0);
  // A key a block may set is emptied, not deleted, so that the shell ends with it empty.
  const bool inBlocks = AssignedLaterOutsideTheModel(s, key, 0);
  struct Edit {
    std::size_t begin, end;
    std::string text;
  };
  std::vector<Edit> edits;
  bool anyExported = false;
  for (const TShellAssignment& a : s.top) {
    if (a.key != key) continue;
    anyExported = anyExported || a.exported;
    // Earlier lines of the key alone go; what shares a line with others stays (the last wins).
    if (&a != last && a.alone) edits.push_back({a.lineBegin, a.lineEnd, {}});
  }
  // When a block after it may set the key, the line appended below is the one the shell takes.
  if (last && later && last->alone) {
    edits.push_back({last->lineBegin, last->lineEnd, {}});
  } else if (last) {
    if (value.empty() && last->alone && !inBlocks)
      edits.push_back({last->lineBegin, last->lineEnd, {}});
    else if (last->alone && anyExported && !last->exported && !last->readOnly)
      edits.push_back({last->begin, last->end, "export " + key + "=" + value});
    else
      edits.push_back({last->begin, last->end, key + "=" + value});
  }
  std::string text = s.text;
  std::sort(edits.begin(), edits.end(), [](const Edit& x, const Edit& y) { return x.begin > y.begin; });
  for (const Edit& e : edits) text.replace(e.begin, e.end - e.begin, e.text);
  // The value the shell ends with is the model's, whatever a block further down does.
  if ((!last || later) && !(value.empty() && !later)) {
    // Where the shell stops at an open quote or block, before its line.
    const std::size_t at = std::min(s.openAt, s.text.size());
    std::ptrdiff_t shift = 0;
    for (const Edit& e : edits)
      if (e.begin < at)
        shift += static_cast<std::ptrdiff_t>(e.text.size()) - static_cast<std::ptrdiff_t>(e.end - e.begin);
    text.insert(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at) + shift), key + "=" + value + "\n");
  }
  lines = SplitAtLF(text);
}

std::string ShownValue(std::string_view value) {
  std::string r = "\"";
  for (char c : value) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '\n')
      r += "\\n";
    else if (c == '\r')
      r += "\\r";
    else if (c == '\t')
      r += "\\t";
    else if (u < 32 || u == 127) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      r += buf;
    } else {
      r += c;
    }
  }
  return r + "\"";
}

}  // namespace gw
