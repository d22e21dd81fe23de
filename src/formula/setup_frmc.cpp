/*
 * Turns formula text into a token list and reorders that list into postfix form. The text is first
 * decoded to UTF-16 units, then Scanner cuts it into tokens under the rules chosen by leading
 * markers or by the caller, and neighbouring tokens are checked as they arrive. AssignLevels then
 * links the parentheses, and PostfixBuilder moves operators and functions behind their arguments
 * with a stack. Errors travel as tokens inside the list, with FirstErrPos at the first one, so
 * LastOrErr gives either that error or the last token.
 */
#include "setup_frmc.h"

#include <algorithm>
#include <array>
#include <climits>

#include "gw_text.h"
#include "setup_frm_numbers.h"

namespace gw {

namespace {

// Indexed by TTokenErrType, so the order must follow that enum. ErrText puts the token text in
// place of "%s", or appends it in quotes where there is no "%s".
constexpr std::array<std::string_view, kTokenErrTypeCount> kErrMessages = {
    "",
    "Empty formula",
    "Parse error at",
    "Failed postfix conversion at",
    "Repeating operator",
    "Repeating operand",
    "Missing argument for",
    "Missing operator at",
    "Too many arguments for",
    "Mismatching parenthesis",
    "No such object address",
    "Object \"%s\" can not be DO",
    "Object \"%s\" can not be AO",
    "No such function",
    "Incorrect argument count for",
    "Zero argument python function",
    "Bin conversion failed at",
    "XML conversion failed at",
    "XML conversion failed, \"%s\" excluded from result",
    "Unsupported operation",
    "Unsupported address",
    "Unsupported time constant",
    "Bad or inaccurate constant",
    "Unknown error at",
    "Nesting too deep at",
    "Invalid UTF-8 byte",
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
bool IsIdentChar(char16_t c) {
  return IsDigit(c) || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool IsNameChar(char16_t c) { return IsIdentChar(c) || c == u'.'; }

// Length of the UTF-8 sequence at s[i] and its code point; 0 for a byte that does not
// start a well-formed sequence.
std::size_t DecodeUtf8At(std::string_view s, std::size_t i, char32_t& cp) {
  auto c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    cp = c;
    return 1;
  }
  // The lead byte gives the length. 0xC0 and 0xC1 could only start overlong forms, and 0xF5 and
  // above would pass 0x10FFFF, so they get 0 like a stray continuation byte.
  std::size_t len = c >= 0xF0 && c < 0xF5 ? 4 : c >= 0xE0 && c < 0xF0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
  if (len == 0 || i + len > s.size()) return 0;
  // Keeps the payload bits of the lead byte: mask 0x1F for two bytes, 0x0F for three, 0x07 for
  // four. E2 82 AC gives 2, then 0x82, then 0x20AC.
  cp = c & (0xFF >> (len + 1));
  for (std::size_t k = 1; k < len; ++k) {
    auto cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (cc & 0x3F);
  }
  static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  // Refuses what the lead byte alone can't rule out: overlong forms (E0 80 80 decodes to 0, below
  // 0x800), values past the Unicode range and encoded surrogates.
  if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return len;
}

// The text as UTF-16 code units (the positions formulas count in), with the byte where
// each unit's character starts, so that token texts are cut from the text as given.
// A byte that is not UTF-8 is one unit of its own, marked bad.
struct UnitText {
  std::u16string units;
  std::vector<std::size_t> start;  // one per unit, and the text's length at the end
  std::vector<bool> bad;

  // Refilled for each text; the buffers are kept for the next one.
  void Assign(std::string_view s) {
    units.clear();
    start.clear();
    bad.clear();
    // A character never needs more units than it has bytes, so the byte count is enough room.
    units.reserve(s.size());
    start.reserve(s.size() + 1);
    bad.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
      char32_t cp = 0;
      std::size_t len = DecodeUtf8At(s, i, cp);
      if (len == 0) {
        Push(0xFFFD, i, true);
        // Decoding resumes at the very next byte, so one bad byte does not swallow the valid
        // characters after it.
        ++i;
        continue;
      }
      if (cp >= 0x10000) {
        // Both halves of a pair record the same start byte. U+1F600 becomes D83D DE00, and a cut
        // between the two would give the first half an empty text.
        Push(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)), i, false);
        Push(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)), i, false);
      } else {
        Push(static_cast<char16_t>(cp), i, false);
      }
      i += len;
    }
    // The extra entry lets Take find the end of the last token the same way as of any other. "é+"
    // has two units and the starts 0, 2, 3.
    start.push_back(s.size());
  }

 private:
  void Push(char16_t u, std::size_t at, bool b) {
    units.push_back(u);
    start.push_back(at);
    bad.push_back(b);
  }
};

// IsFloatConst for a run of digits, points and commas: digits with at most one
// separator read, unless so many that the value is out of range, which only a long
// run can be.
bool IsNumberRun(std::string_view t) {
  if (t.size() > 300) return IsFloatConst(t);
  int seps = 0, digits = 0;
  for (char c : t) {
    if (c == ',' || c == '.')
      ++seps;
    else if (c >= '0' && c <= '9')
      ++digits;
    else
      return IsFloatConst(t);
  }
  // A lone separator has no digits and fails here. Where the separator stands is not checked;
  // ScanFormulaOperand tests both ends of the run itself.
  return seps <= 1 && digits > 0;
}

// One scanning pass over the text as UTF-16 code units; pos is 1-based.
class Scanner {
 public:
  Scanner(std::string_view text, const UnitText& u, const TFrmRules& rules, bool timeConst)
      : text_(text), u_(u), s_(u.units), rules_(&rules), timeConst_(timeConst) {}

  std::size_t pos = 1;
  void SetRules(const TFrmRules& r) { rules_ = &r; }

  bool ScanRulesMarker(TFrmToken& t) {
    // pos is 1-based, so the three units of a marker end at pos + 2.
    if (pos + 2 > s_.size()) return false;
    std::u16string_view v(s_.data() + pos - 1, 3);
    // The test for ASCII must come before the cast to char below, which would otherwise fold a
    // wide character onto some letter.
    if (v[0] != u'[' || v[2] != u']' || v[1] >= 0x80) return false;
    char m[3] = {'[', static_cast<char>(v[1]), ']'};
    // Brackets around any other letter are not consumed, so the text stays in place for ScanToken.
    if (RulesTypeFromMarker(std::string_view(m, 3)) == frm_init) return false;
    return Take(t, 3, ftt_special);
  }

  // Cuts the next token and returns false only at the end of the text. The order matters: time
  // constants go before operands, or "12:30" would split into a number, a separator and a number.
  // ScanBadChar comes last and accepts whatever is left, so each call moves pos forward.
  bool ScanToken(TFrmToken& t) {
    if (pos > s_.size()) return false;
    return ScanWhitespace(t) || (timeConst_ && ScanTimeConst(t)) || ScanFormulaOperand(t) ||
           ScanParenthesis(t) || ScanSeparator(t) || ScanFormulaOperator(t) || ScanBadChar(t);
  }

 private:
  std::string_view text_;
  const UnitText& u_;
  const std::u16string& s_;
  const TFrmRules* rules_;
  bool timeConst_;

  char16_t At(std::size_t p) const { return p >= 1 && p <= s_.size() ? s_[p - 1] : u'\0'; }
  bool Has(std::size_t p) const { return p >= 1 && p <= s_.size(); }

  // Cuts len units from pos as the original bytes and moves on. The caller must make sure that len
  // units remain. Only token, pos and typ are set, so callers fill in errType and opType
  // afterwards.
  bool Take(TFrmToken& t, std::size_t len, TTokenType typ) {
    std::size_t from = u_.start[pos - 1];
    t.token.assign(text_.substr(from, u_.start[pos - 1 + len] - from));
    t.pos = static_cast<std::int32_t>(pos);
    t.typ = typ;
    pos += len;
    return true;
  }

  bool ScanWhitespace(TFrmToken& t) {
    std::size_t p = pos;
    while (Has(p) && (At(p) == 9 || At(p) == 10 || At(p) == 13 || At(p) == 32)) ++p;
    return p > pos && Take(t, p - pos, ftt_ws);
  }

  bool ScanTimeConst(TFrmToken& t) {
    std::size_t p = pos;
    int colons = 0;
    while (Has(p) && IsDigit(At(p))) ++p;
    // At most two colons belong to one constant, and the digits around them may be absent.
    // "1:2:3:4" gives "1:2:3", and the next call starts at ":4".
    for (int round = 0; round < 2 && Has(p) && At(p) == u':'; ++round) {
      ++colons;
      ++p;
      while (Has(p) && IsDigit(At(p))) ++p;
    }
    if (colons == 0) return false;
    Take(t, p - pos, ftt_time);
    // Seconds beyond 32 bits would wrap on the way to the device.
    if (!TimeConstInRange(t.token)) t.errType = ftet_bad_const;
    return true;
  }

  bool ScanFormulaOperand(TFrmToken& t) {
    char16_t c = At(pos);
    if (c == u'@') {
      std::size_t p = pos + 1;
      if (Has(p) && IsDigit(At(p))) {
        while (Has(p) && IsDigit(At(p))) ++p;
        // After a numeric address a point is needed before name characters may follow: "@12.ab" is
        // one token, while "@12ab" stops after "@12".
        if (Has(p) && At(p) == u'.')
          while (Has(p) && IsNameChar(At(p))) ++p;
      } else {
        while (Has(p) && IsNameChar(At(p))) ++p;
      }
      // A bare "@" is no address and is left to the later scan methods.
      if (p == pos + 1) return false;
      return Take(t, p - pos, ftt_var);
    }
    if (c == u',' || c == u'.' || IsDigit(c)) {
      std::size_t p = pos;
      while (Has(p) && (At(p) == u',' || At(p) == u'.' || IsDigit(At(p)))) ++p;
      Take(t, p - pos, ftt_const);
      // The whole run has been taken by now, so a malformed number such as "1,2,3" or "5." becomes
      // one error token instead of several pieces.
      if (!(IsDigit(static_cast<unsigned char>(t.token.front())) &&
            IsDigit(static_cast<unsigned char>(t.token.back())) && IsNumberRun(t.token))) {
        t.typ = ftt_err;
        t.errType = ftet_parse;
      }
      return true;
    }
    return false;
  }

  bool ScanParenthesis(TFrmToken& t) {
    if (At(pos) == u'(') return Take(t, 1, ftt_lp);
    if (At(pos) == u')') return Take(t, 1, ftt_rp);
    return false;
  }

  bool ScanSeparator(TFrmToken& t) {
    if (At(pos) == u':' || At(pos) == u';') return Take(t, 1, ftt_sep);
    return false;
  }

  // The next n characters (fewer at the end), non-ASCII ones as '\x01'.
  std::string_view Chars(std::size_t n, char* buf) const {
    // Needs pos within the text and a buffer of at least n characters. Each unit gives exactly one
    // character, so lengths found in this view are also lengths in units.
    std::size_t len = std::min(n, s_.size() - pos + 1);
    for (std::size_t i = 0; i < len; ++i) {
      char16_t c = s_[pos - 1 + i];
      buf[i] = c < 0x80 ? static_cast<char>(c) : '\x01';
    }
    return std::string_view(buf, len);
  }

  bool ScanFormulaOperator(TFrmToken& t) {
    const TFrmOpRec* hit = nullptr;
    std::size_t hitLen = 0;
    char buf[16];
    // The shortest spelling wins; past the end every longer candidate is the same text.
    const std::size_t most = std::min<std::size_t>(8, s_.size() - pos + 1);
    const char first = Chars(1, buf)[0];
    for (std::size_t n = 1; n <= most && !hit; ++n) {
      // The length mask rules out most candidates before the text is copied and looked up.
      if (!rules_->MayBeInput(first, n)) continue;
      std::string_view cand = Chars(n, buf);
      hit = rules_->FindInput(cand);
      if (hit) hitLen = cand.size();
    }
    if (!hit) return false;
    // Since the shortest spelling wins, an operand whose spelling begins a longer one needs a
    // second look. A hit of length 1 for fop_Lt, for example, tries two characters; if these are a
    // spelling as well, that entry replaces the hit, otherwise the short one stays.
    std::size_t longer = 0;
    switch (hit->op) {
      case fop_Lt:
      case fop_Gt:
      case fop_Sqr: longer = hitLen + 1; break;
      case fop_Log: longer = 5; break;
      case fop_Integral: longer = 12; break;
      default: break;
    }
    if (longer > 0) {
      std::string_view cand = Chars(longer, buf);
      // Near the end of the text fewer characters come back, and a shorter candidate must not be
      // taken with the full length.
      if (cand.size() == longer) {
        if (const TFrmOpRec* l = rules_->FindInput(cand)) {
          hit = l;
          hitLen = longer;
        }
      }
    }
    // The name of a Python call belongs to its token, so ASCII letters, digits and underscores
    // after the spelling are drawn in. A point ends the name.
    if (hit->op == fop_py)
      while (Has(pos + hitLen) && IsIdentChar(At(pos + hitLen))) ++hitLen;
    Take(t, hitLen, hit->typ);
    t.opType = hit->op;
    return true;
  }

  bool ScanBadChar(TFrmToken& t) {
    // Tested first because a bad byte is held as the unit 0xFFFD, which valid text may contain
    // too; just the flag tells them apart.
    if (u_.bad[pos - 1]) {
      Take(t, 1, ftt_err);
      t.errType = ftet_bad_utf8;
      return true;
    }
    char16_t c = At(pos);
    // A surrogate pair is one character of the text, kept whole in its token.
    std::size_t len = (c >= 0xD800 && c < 0xDC00 && Has(pos + 1) && At(pos + 1) >= 0xDC00 &&
                       At(pos + 1) < 0xE000)
                          ? 2
                          : 1;
    Take(t, len, ftt_err);
    t.errType = ftet_parse;
    return true;
  }
};

// Marks t when it can't follow prev, for example a value right after ")" or a ")" right after a
// separator. The tests run in sequence and a later match overwrites the errType of an earlier one.
// The kind of t stays as it was scanned.
void CheckAdjacent(const TFrmToken& prev, TFrmToken& t) {
  if (prev.typ == t.typ && (t.typ == ftt_op || t.typ == ftt_rop)) t.errType = ftet_repeat_operator;
  if (prev.isConstVar() && t.isConstVar()) t.errType = ftet_repeat_operand;
  if ((t.typ == ftt_sep && (prev.typ == ftt_sep || prev.typ == ftt_lp)) ||
      (t.typ == ftt_rp && prev.typ == ftt_sep))
    t.errType = ftet_missing_arg;
  if ((prev.isConstVar() || prev.typ == ftt_rp) &&
      (t.isConstVar() || t.typ == ftt_fun || t.typ == ftt_lp))
    t.errType = ftet_missing_operator;
}

// Gives each token the position of the parenthesis around it, or 0 outside of any, and makes
// matching parentheses point at each other. In "(1+2)" the inner tokens get 1, the ")" gets 1 and
// the "(" ends with 5. An unclosed "(" keeps its own position and an unmatched ")" gets 0.
void AssignLevels(TFrmTokenList& list) {
  std::vector<int> open;
  bool tooDeep = false;
  for (int i = 0; i < list.Count(); ++i) {
    TFrmToken& t = list[i];
    t.lvl = 0;
    if (t.typ == ftt_lp) {
      t.lvl = t.pos;
      open.push_back(i);
      // The first parenthesis beyond the limit alone gets the error, so one deep formula does not
      // report it many times.
      if (!tooDeep && open.size() > static_cast<std::size_t>(kMaxFormulaDepth)) {
        tooDeep = true;
        t.errType = ftet_too_deep;
        // The error is set on a token already in the list, where Add can't notice it, so
        // FirstErrPos is moved here if this token comes earlier.
        if (list.FirstErrPos < 0 || list.FirstErrPos > i) list.FirstErrPos = i;
      }
    } else if (t.typ == ftt_rp) {
      if (!open.empty()) {
        TFrmToken& lp = list[open.back()];
        open.pop_back();
        t.lvl = lp.lvl;
        // Safe to overwrite at this point only, since tokens inside the pair read lp.lvl as their
        // own level while it was open.
        lp.lvl = t.pos;
      }
    } else if (!open.empty()) {
      t.lvl = list[open.back()].lvl;
    }
  }
}

std::string QuoteItem(const std::string& s) {
  bool quote = false;
  for (char c : s)
    if (c == ' ' || c == '"' || static_cast<unsigned char>(c) < 32) quote = true;
  if (!quote) return s;
  std::string r = "\"";
  for (char c : s) {
    // A quote inside a quoted item is doubled: a"b becomes "a""b".
    if (c == '"') r += '"';
    r += c;
  }
  return r + "\"";
}

}  // namespace

std::string_view TokenErrMessage(TTokenErrType e) {
  return e < kTokenErrTypeCount ? kErrMessages[e] : kErrMessages[ftet_custom];
}

std::string TFrmToken::addr() const { return typ == ftt_var && !token.empty() ? token.substr(1) : std::string(); }

// True for an address with any character other than a digit, so "@12.ab" counts as a name and
// "@12" does not.
bool TFrmToken::isNameAddr() const {
  if (typ != ftt_var) return false;
  std::string a = addr();
  for (char c : a)
    if (c < '0' || c > '9') return true;
  return false;
}

// Position and level are ignored. Operators and functions compare by opType, so different
// spellings of one operator are equal; a Python call also compares its text, because the name is
// part of it.
bool TFrmToken::SimilarTo(const TFrmToken& b) const {
  if (typ != b.typ || opType != b.opType || errType != b.errType || argc != b.argc) return false;
  if (!isOpFun() || opType == fop_py || opType == fop_py_simple) return token == b.token;
  return true;
}

std::string TFrmToken::ErrText() const {
  if (!hasError()) return {};
  if (errType == ftet_empty) return "Empty formula";
  // A token in error without a specific errType gets the general message.
  std::string msg(errType == ftet_init ? kErrMessages[ftet_custom] : TokenErrMessage(errType));
  std::string shown;
  if (errType == ftet_bad_utf8) {
    // The bytes themselves would make the message unreadable.
    static const char kHex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < token.size() && i < 8; ++i) {
      auto b = static_cast<unsigned char>(token[i]);
      shown += std::string("\\x") + kHex[b >> 4] + kHex[b & 15];
    }
    if (token.size() > 8) shown += "...";
  } else {
    std::u16string w = Utf8ToUtf16(token);
    // Texts of 25 or more units are shortened to the first 15 and the last 6 with dots between.
    // Counting in UTF-16 units matches how positions are counted.
    shown = w.size() < 25 ? token : Utf16ToUtf8(w.substr(0, 15)) + "..." + Utf16ToUtf8(w.substr(w.size() - 6));
  }
  std::string r;
  if (auto p = msg.find("%s"); p != std::string::npos) {
    r = msg.substr(0, p) + shown + msg.substr(p + 2);
  } else {
    // With the message "Missing operator at", the token "2" and pos 3 the result is: Missing
    // operator at "2" (at 3).
    r = msg + " \"" + shown + "\"";
  }
  if (pos >= 0) r += " (at " + std::to_string(pos) + ")";
  return r;
}

// Combines two results. An error beats a token without one, and of two errors the lower position
// wins, a on a tie. Without errors b is taken unless it is still ftt_init.
TFrmToken operator*(const TFrmToken& a, const TFrmToken& b) {
  if (a.hasError()) return (b.hasError() && b.pos < a.pos) ? b : a;
  return (b.hasError() || b.typ != ftt_init) ? b : a;
}

TFrmToken InitialToken() { return TFrmToken{}; }

TFrmToken EmptyFormulaToken() {
  TFrmToken t;
  t.typ = ftt_err;
  t.errType = ftet_empty;
  t.argc = 0;
  return t;
}

TFrmToken AssignRootToken() {
  TFrmToken t;
  t.token = "A";
  t.typ = ftt_fun;
  t.opType = fop_Assign;
  t.argc = 1;
  return t;
}

int TFrmTokenList::Add(const TFrmToken& t) { return Add(TFrmToken(t)); }

int TFrmTokenList::Add(TFrmToken&& t) {
  // Clear leaves FirstErrPos at 0, so the first token added must reset it to -1, or a clean list
  // would seem to have an error at its start.
  if (items_.empty()) FirstErrPos = -1;
  // Read before the move, after which t no longer holds its content.
  const bool err = t.hasError();
  items_.push_back(std::move(t));
  int idx = Count() - 1;
  if (FirstErrPos < 0 && err) FirstErrPos = idx;
  return idx;
}

void TFrmTokenList::AddOrMerge(TFrmToken&& t) {
  // Bytes that are not UTF-8 stay apart from text that merely is no token.
  if (!items_.empty() && items_.back().typ == ftt_err && t.typ == ftt_err && items_.back().errType == t.errType) {
    // A run of neighbouring errors of one type becomes a single token that keeps the position of
    // the first, so the message shows the whole stretch.
    items_.back().token += t.token;
    return;
  }
  Add(std::move(t));
}

void TFrmTokenList::AddOrMerge(const TFrmToken& t) { AddOrMerge(TFrmToken(t)); }

void TFrmTokenList::Clear() {
  items_.clear();
  parsedWith = frm_init;
  FirstErrPos = 0;
}

TFrmToken TFrmTokenList::ErrToken() const {
  if (!items_.empty() && FirstErrPos >= 0 && FirstErrPos < Count()) return items_[FirstErrPos];
  return InitialToken();
}

TFrmToken TFrmTokenList::LastOrErr() const {
  if (items_.empty()) return InitialToken();
  return ErrToken() * items_.back();
}

TFrmToken TFrmTokenList::FirstOrInit() const { return items_.empty() ? InitialToken() : items_.front(); }
TFrmToken TFrmTokenList::LastOrInit() const { return items_.empty() ? InitialToken() : items_.back(); }
TFrmToken TFrmTokenList::TokenOrInit(int i) const {
  return i >= 0 && i < Count() ? items_[static_cast<std::size_t>(i)] : InitialToken();
}

// Looks at the leading markers alone: true if there is at least one and all of them equal s.
bool TFrmTokenList::AllSpecial(std::string_view s) const {
  if (items_.empty() || items_.front().typ != ftt_special) return false;
  for (const auto& t : items_) {
    if (t.typ != ftt_special) break;
    if (t.token != s) return false;
  }
  return true;
}

// The last of several leading markers decides: "[B][C]" gives frmC.
TFrmRulesType TFrmTokenList::rulesE() const {
  const TFrmToken* last = nullptr;
  for (const auto& t : items_) {
    if (t.typ != ftt_special) break;
    last = &t;
  }
  return last ? RulesTypeFromMarker(last->token) : frm_init;
}

// The dialect used for parsing goes first, then the caller's default, and the markers come last.
TFrmRulesType TFrmTokenList::rules(TFrmRulesType def) const {
  if (parsedWith != frm_init) return parsedWith;
  if (def != frm_init) return def;
  return rulesE();
}

// Passes frm_init instead of the type of def, because a given default would hide the markers from
// rules().
const TFrmRules& TFrmTokenList::rulesT(const TFrmRules* def) const { return SelectFormulaRules(rules(frm_init), def); }

bool TFrmTokenList::SimilarTo(const TFrmTokenList& other) const {
  if (Count() != other.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (!(*this)[i].SimilarTo(other[i])) return false;
  return true;
}

std::string TFrmTokenList::Text(TTokenTypeSet exclude) const {
  std::string r;
  for (const auto& t : items_)
    if (!exclude.Contains(t.typ)) r += t.token;
  return r;
}

std::string DelimitedText(const std::vector<std::string>& items) {
  // Without this a list with one empty item would give the same text as an empty list.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string r;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i) r += ' ';
    r += QuoteItem(items[i]);
  }
  return r;
}

std::string TFrmTokenList::TextS() const {
  std::vector<std::string> v;
  v.reserve(items_.size());
  for (const auto& t : items_) v.push_back(t.token);
  return DelimitedText(v);
}

// Like TextS, with a suffix for the kind: "|E" for an error, "|T" for a time constant, and the
// argument count for a function, "?" while it is negative. The error test comes first, so a faulty
// function shows "|E".
std::string TFrmTokenList::TextC() const {
  std::vector<std::string> v;
  v.reserve(items_.size());
  for (const auto& t : items_) {
    if (t.hasError())
      v.push_back(t.token + "|E");
    else if (t.typ == ftt_time)
      v.push_back(t.token + "|T");
    else if (t.typ == ftt_fun)
      v.push_back(t.token + "|" + (t.argc < 0 ? std::string("?") : std::to_string(t.argc)));
    else
      v.push_back(t.token);
  }
  return DelimitedText(v);
}

void TFrmTokenList::MarkSimplePy() {
  if (items_.empty() || FirstErrPos >= 0) return;
  TFrmToken& last = items_.back();
  // In postfix form a call whose arguments are plain values is the last token, and its argument
  // count equals the number of tokens before it: 1, 2, f with argc 2 makes three tokens.
  if (last.hasError() || last.opType != fop_py || last.argc != Count() - 1) return;
  for (std::size_t i = 0; i + 1 < items_.size(); ++i)
    if (!items_[i].isConstVar()) return;
  last.opType = fop_py_simple;
}

TFrmToken formulaToTokens(std::string_view text, TFrmTokenList& list) { return formulaToTokensT(text, list, frmC); }

TFrmToken formulaToTokensT(std::string_view text, TFrmTokenList& list, TFrmRulesType type) {
  return formulaToTokensRules(text, list, SelectFormulaRules(type));
}

namespace {

void TokenizeInto(std::string_view text, TFrmTokenList& list, const TFrmRules& rules, bool timeConst);

}  // namespace

// Scans with the given time setting and appends to list without clearing it or assigning levels.
// If list.parsedWith is already set, that dialect wins over the markers and over rules.
TFrmToken TokenizeFormula(std::string_view text, TFrmTokenList& list, const TFrmRules& rules, bool timeConst) {
  TokenizeInto(text, list, rules, timeConst);
  return list.LastOrErr();
}

namespace {

void TokenizeInto(std::string_view text, TFrmTokenList& list, const TFrmRules& rules, bool timeConst) {
  // Tokenizing is not reentrant, so one set of buffers per thread serves every text.
  static thread_local UnitText u;
  u.Assign(text);
  // Room for a huge formula is not kept.
  struct Release {
    UnitText& u;
    // A destructor does this so that the buffers are also released when the scan leaves by an
    // exception.
    ~Release() {
      if (u.units.capacity() > 4096) u = UnitText{};
    }
  } release{u};
  Scanner sc(text, u, rules, timeConst);
  for (;;) {
    TFrmToken t;
    if (!sc.ScanRulesMarker(t)) break;
    list.AddOrMerge(std::move(t));
  }
  // Must follow the marker loop, because rulesT reads the markers out of the list, and must come
  // before parsedWith is set, which would take precedence over them.
  const TFrmRules& used = list.rulesT(&rules);
  sc.SetRules(used);
  list.parsedWith = used.typ;
  // The check of neighbours looks at the previous token's kind only.
  TFrmToken prev;
  for (;;) {
    TFrmToken t;
    if (!sc.ScanToken(t)) break;
    CheckAdjacent(prev, t);
    // Whitespace does not replace the previous kind, so the two values in "1 2" still count as
    // neighbours. It has to be read before t is moved into the list.
    if (t.typ != ftt_ws) prev.typ = t.typ;
    list.AddOrMerge(std::move(t));
  }
}

}  // namespace

namespace {

// "@" digits, one of + - * /, "@" digits and nothing else (the commonest formula):
// the three tokens every dialect cuts it into, without the scanner. False for any
// other text, the list untouched.
bool TokenizeTwoAddresses(std::string_view text, TFrmTokenList& list, const TFrmRules& rules) {
  if (rules.typ != frmB && rules.typ != frmC && rules.typ != frmN) return false;
  // Few enough digits that no address can overflow.
  auto digitsEnd = [&](std::size_t from) {
    // Reads up to ten digits but accepts at most nine, so a ten-digit address is left to the
    // scanner.
    std::size_t i = from;
    while (i < text.size() && i - from < 10 && text[i] >= '0' && text[i] <= '9') ++i;
    return i - from >= 1 && i - from <= 9 ? i : std::string_view::npos;
  };
  if (text.size() < 5 || text[0] != '@') return false;
  const std::size_t a = digitsEnd(1);
  // At least one character must follow the second "@", hence a + 2 has to lie inside the text.
  if (a == std::string_view::npos || a + 2 >= text.size() || text[a + 1] != '@') return false;
  TFormulaOperand op;
  switch (text[a]) {
    case '+': op = fop_Add; break;
    case '-': op = fop_Sub; break;
    case '*': op = fop_Mul; break;
    case '/': op = fop_Div; break;
    default: return false;
  }
  const std::size_t b = digitsEnd(a + 2);
  // Also catches a failed digitsEnd, as npos never equals the size. In "@12+@7" a is 3 and b is 6,
  // which is the size, and the tokens get the positions 1, 4 and 5.
  if (b != text.size()) return false;
  auto add = [&](std::size_t from, std::size_t to, TTokenType typ, TFormulaOperand opType) {
    TFrmToken t;
    t.token.assign(text.substr(from, to - from));
    // Byte offsets serve as positions here since the accepted text is pure ASCII.
    t.pos = static_cast<std::int32_t>(from) + 1;
    t.typ = typ;
    t.opType = opType;
    list.Add(std::move(t));
  };
  list.parsedWith = rules.typ;
  add(0, a, ftt_var, fop_init);
  add(a, a + 1, ftt_op, op);
  add(a + 1, b, ftt_var, fop_init);
  return true;
}

}  // namespace

TFrmToken formulaToTokensRules(std::string_view text, TFrmTokenList& list, const TFrmRules& rules) {
  list.Clear();
  // Room for a typical formula at once; longer ones grow as usual.
  if (!text.empty()) list.Reserve(std::min<std::size_t>(text.size() + 1, 48));
  // Without parentheses every level is 0, as the tokens are made.
  if (TokenizeTwoAddresses(text, list, rules)) return list.LastOrErr();
  // The first pass reads colons as time constants; the checks below decide whether that reading
  // can stand.
  TokenizeInto(text, list, rules, true);
  bool hasTime = false, hasArgFun = false, hasSemicolon = false;
  for (const auto& t : list) {
    if (t.typ == ftt_time) hasTime = true;
    if (t.opType == fop_Integral || t.opType == fop_Integral_kvr || t.opType == fop_If || t.opType == fop_py)
      hasArgFun = true;
    if (t.typ == ftt_sep && t.token == ";") hasSemicolon = true;
  }
  // In a call that takes several arguments a colon may be the separator. If no ";" shows that role
  // is already filled, the text is scanned again with ":" as separator, so "1:2" inside such a
  // call becomes two arguments and not a time.
  if (hasTime && hasArgFun && !hasSemicolon) {
    // Clearing also resets parsedWith, so the second pass chooses its rules from the markers
    // again.
    list.Clear();
    TokenizeInto(text, list, rules, false);
  }
  AssignLevels(list);
  return list.LastOrErr();
}

// Reads hours:minutes with optional seconds: "1:30" gives 5400 and "1:30:15" gives 5415. An empty
// or unreadable part counts as 0, and any other number of parts gives 0.
std::int32_t TimeConstToSeconds(std::string_view text) {
  auto parts = SplitString(text, ":");
  if (parts.size() != 2 && parts.size() != 3) return 0;
  std::int64_t v[3] = {0, 0, 0};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    bool digits = !parts[i].empty();
    for (char c : parts[i])
      if (c < '0' || c > '9') digits = false;
    std::int32_t x = 0;
    if (digits && TryStrToInt(parts[i], x)) v[i] = x;
  }
  std::int64_t r = v[0] * 3600 + v[1] * 60 + v[2];
  // The narrowing keeps the value for texts that TimeConstInRange accepts; ScanTimeConst marks the
  // others with ftet_bad_const.
  return static_cast<std::int32_t>(r);
}

bool TimeConstInRange(std::string_view text) {
  auto parts = SplitString(text, ":");
  // A text with another number of parts is not judged here and passes.
  if (parts.size() != 2 && parts.size() != 3) return true;
  std::int64_t v = 0;
  static constexpr std::int64_t kScale[] = {3600, 60, 1};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (parts[i].empty()) continue;
    std::int32_t x = 0;
    if (!TryStrToInt(parts[i], x) || x < 0) return false;
    v += static_cast<std::int64_t>(x) * kScale[i];
  }
  // The sum is kept in 64 bits so that it can be compared before narrowing. "596523:14:07" is
  // exactly INT32_MAX seconds; one second more is refused.
  return v <= INT32_MAX;
}

// Turns the first comma into a point, so "1,5" becomes "1.5". Further commas stay as they are.
std::string NormalizeDecimalSeparator(std::string_view text) {
  std::string r(text);
  if (auto p = r.find('.'); p != std::string::npos) r[p] = '.';
  if (auto p = r.find(','); p != std::string::npos) r[p] = '.';
  return r;
}

bool IsFloatConst(std::string_view text) {
  double v;
  return TryReadDecimal(NormalizeDecimalSeparator(text), v);
}

double ConstTokenValue(std::string_view text) {
  double v = 0;
  // An unreadable text gives 0 and can't be told from a real zero, so callers that need the
  // difference should ask IsFloatConst.
  if (!TryReadDecimal(NormalizeDecimalSeparator(text), v)) return 0;
  return v;
}

}  // namespace gw

namespace gw {

namespace {

// Fewest and most arguments of a function call; -1 for no upper bound.
void ArgLimits(TFormulaOperand op, int& fewest, int& most) {
  switch (op) {
    // The tree carries two arguments of an integral; a third one would be lost on the
    // way to the device, so it is refused here rather than dropped there.
    case fop_Integral: fewest = 1; most = 2; break;
    case fop_Integral_kvr: fewest = 2; most = 2; break;
    case fop_If: fewest = 1; most = 3; break;
    case fop_py:
    case fop_py_simple: fewest = 0; most = -1; break;
    case fop_time: fewest = 0; most = 0; break;
    default: fewest = 1; most = 1; break;
  }
}

// Operator-stack conversion: values go straight to the output, while operators, functions and "("
// wait in ops_ until something of lower priority, a separator, a ")" or the end releases them. For
// example "1+2*3" with "*" ranked above "+" gives 1 2 3 * +. The builder keeps its stacks between
// steps, so one object serves one Run.
class PostfixBuilder {
 public:
  PostfixBuilder(TFrmTokenList& out, const TFrmRules& rules) : out_(out), rules_(rules) {}

  void Run(const TFrmTokenList& infix) {
    for (const TFrmToken& t : infix) {
      if (out_.LastOrErr().hasError()) {
        ops_.clear();
        return;
      }
      if (t.hasError()) {
        out_.Add(t);
        ops_.clear();
        return;
      }
      if (!Step(t)) {
        TFrmToken e = t;
        e.typ = ftt_err;
        e.errType = ftet_postfix_fail;
        out_.Add(e);
      } else if (stop_) {
        return;
      }
    }
    // At the end whatever still waits goes out from the top. A "(" found here was never closed,
    // which is reported in place of the rest.
    while (!ops_.empty()) {
      TFrmToken top = ops_.back();
      if (top.typ == ftt_lp || top.typ == ftt_rp) {
        ops_.pop_back();
        top.errType = ftet_parenthesis_mismatch;
        out_.Add(top);
        ops_.clear();
      } else if (top.typ == ftt_fun) {
        if (!PopFunction()) return;
      } else {
        ops_.pop_back();
        out_.Add(top);
      }
    }
    out_.MarkSimplePy();
  }

 private:
  TFrmTokenList& out_;
  const TFrmRules& rules_;
  std::vector<TFrmToken> ops_;
  // argCounts_ and hasValues_ hold one entry for each function waiting in ops_, the innermost
  // last. They must be pushed and popped together with it, or the counts go to the wrong call.
  std::vector<int> argCounts_;
  std::vector<bool> hasValues_;
  bool stop_ = false;

  int Prio(const TFrmToken& t) const { return rules_.a_op[t.opType].p; }
  static bool IsOperator(const TFrmToken& t) { return t.typ == ftt_op || t.typ == ftt_rop; }

  bool PopFunction() {
    if (ops_.empty() || argCounts_.empty() || hasValues_.empty()) return false;
    TFrmToken f = ops_.back();
    ops_.pop_back();
    bool has = hasValues_.back();
    hasValues_.pop_back();
    int count = argCounts_.back();
    argCounts_.pop_back();
    // The count holds separators, so a call with values has one argument more: "f(1;2;3)" has two
    // separators and argc 3, "f()" has argc 0.
    f.argc = has ? count + 1 : 0;
    int fewest, most;
    ArgLimits(f.opType, fewest, most);
    // A wrong count marks the function, but it is still added, so the error stands in the output
    // at its place.
    if (most >= 0 && f.argc > most)
      f.errType = ftet_over_max_arg;
    else if (f.argc < fewest)
      f.errType = ftet_missing_arg;
    out_.Add(f);
    return true;
  }

  bool PopPendingFunctions() {
    while (!ops_.empty() && ops_.back().typ == ftt_fun) {
      // Decides how far a function without parentheses reaches. With binFun it waits once it has a
      // value, so "f 5+3" becomes 5 3 + f; without binFun it takes just the next value, giving 5 f
      // 3 +.
      if (rules_.binFun && !hasValues_.empty() && hasValues_.back()) break;
      if (!PopFunction()) return false;
    }
    return true;
  }

  // One infix token; false when a stack was popped while empty.
  bool Step(const TFrmToken& t) {
    switch (t.typ) {
      case ftt_const:
      case ftt_var:
      case ftt_time:
        out_.Add(t);
        if (!hasValues_.empty()) hasValues_.back() = true;
        return PopPendingFunctions();
      case ftt_op:
      case ftt_rop:
        if (!PopPendingFunctions()) return false;
        while (!ops_.empty() && IsOperator(ops_.back()) &&
               (Prio(ops_.back()) > Prio(t) || (Prio(ops_.back()) == Prio(t) && t.typ == ftt_op))) {
          out_.Add(ops_.back());
          ops_.pop_back();
        }
        ops_.push_back(t);
        return true;
      case ftt_fun:
        ops_.push_back(t);
        argCounts_.push_back(0);
        // An inner call is a value of the outer one, so the outer entry is marked before the inner
        // function gets its own.
        if (!hasValues_.empty()) hasValues_.back() = true;
        hasValues_.push_back(false);
        return true;
      case ftt_lp:
        ops_.push_back(t);
        return true;
      case ftt_rp:
        while (!ops_.empty() && (IsOperator(ops_.back()) || ops_.back().typ == ftt_fun)) {
          if (ops_.back().typ == ftt_fun) {
            if (!PopFunction()) return false;
          } else {
            out_.Add(ops_.back());
            ops_.pop_back();
          }
        }
        if (!ops_.empty() && ops_.back().typ == ftt_lp) {
          ops_.pop_back();
          // A function directly below the "(" owns these parentheses and is complete now;
          // otherwise they were plain grouping.
          if (!ops_.empty() && ops_.back().typ == ftt_fun) return PopFunction();
          return true;
        }
        if (ops_.empty()) {
          TFrmToken e = t;
          e.errType = ftet_parenthesis_mismatch;
          out_.Add(e);
          ops_.clear();
          // No "(" was found for this ")", so Run returns at once after the error token, without
          // flushing or marking a simple call.
          stop_ = true;
        }
        return true;
      case ftt_sep: {
        while (!ops_.empty() && IsOperator(ops_.back())) {
          out_.Add(ops_.back());
          ops_.pop_back();
        }
        // A separator outside of any function has nothing to count for; Step fails and Run adds an
        // ftet_postfix_fail token.
        if (hasValues_.empty()) return false;
        bool had = hasValues_.back();
        hasValues_.pop_back();
        if (had) {
          if (argCounts_.empty()) return false;
          ++argCounts_.back();
        }
        hasValues_.push_back(true);
        return true;
      }
      default:
        // Other kinds, whitespace and rule markers among them, leave no trace in the postfix list.
        return true;
    }
  }
};

}  // namespace

// Appends to output without clearing it. Pass an empty list: an error already in it stops Run at
// the first token, and MarkSimplePy compares argc with the whole token count.
TFrmToken InfixToPostfix(const TFrmTokenList& infix, TFrmTokenList& output, const TFrmRules& rules) {
  output.parsedWith = rules.typ;
  PostfixBuilder b(output, rules);
  b.Run(infix);
  return output.LastOrErr();
}

TFrmToken InfixToPostfixT(const TFrmTokenList& infix, TFrmTokenList& output, TFrmRulesType type) {
  return InfixToPostfix(infix, output, SelectFormulaRules(type));
}

}  // namespace gw
