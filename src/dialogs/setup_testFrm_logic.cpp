// The formula converters compared.
#include "setup_testFrm_logic.h"

#include <charconv>

#include "gw_error.h"
#include "setup_binfrm.h"
#include "setup_fileFunctions.h"
#include "setup_frm.h"
#include "setup_frm_convert.h"
#include "setup_frm_legacy.h"

namespace gw {

// Each blank, comma or semicolon ends a piece, so "@4, @5-as-AO" gives "@4", an empty piece and
// "@5-as-AO". The last piece needs no separator after it.
void TTestFrmLogic::readInvalidList(const std::string& text) {
  Finv.clear();
  std::string piece;
  for (char c : text) {
    if (c == ' ' || c == ',' || c == ';') {
      Finv.insert(piece);
      piece.clear();
    } else {
      piece += c;
    }
  }
  Finv.insert(piece);
}

// Drops a leading three-character marker when the list names it or holds "[*]": with "[L]" listed,
// "[L]@1" becomes "@1". Otherwise the text stays whole.
std::string TTestFrmLogic::stripRuleMarker(const std::string& t) const {
  if (t.size() >= 3 && t[0] == '[' && t[2] == ']' && (Holds("[*]") || Holds(t.substr(0, 3)))) return t.substr(3);
  return t;
}

// An entry "-norm" in the list shows the converters' raw output.
std::string TTestFrmLogic::normalizeResult(const std::string& r) const {
  return Holds("-norm") ? r : ConvertLegacyFormulaText(r);
}

void TTestFrmLogic::UpdateData(const std::string& t) {
  // A token at its defaults means no objection; a listed one comes back with its error type. The
  // plain address is tested first, so it wins over the "-as-" entries.
  const auto checkAddr = [this](const TFrmToken& tok) {
    TFrmToken r;
    TTokenErrType e = ftet_init;
    if (Holds(tok.token)) e = ftet_addr_not_found;
    else if (Holds(tok.token + "-as-DO")) e = ftet_addr_is_DO;
    else if (Holds(tok.token + "-as-AO")) e = ftet_addr_is_AO;
    if (e != ftet_init) {
      r = tok;
      r.errType = e;
    }
    return r;
  };
  const auto checkPy = [this](const TFrmToken& tok) {
    TFrmToken r;
    if (Holds(tok.token)) {
      r = tok;
      r.errType = ftet_py_not_found;
    }
    return r;
  };
  // The list is searched with the digits as typed but the message shows the number: "007" is
  // looked up as "@007" and reported as @7.
  const auto legacyAddr = [this](const std::string& digits, std::string& msg) {
    std::int32_t n = 0;
    const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), n);
    if (res.ec != std::errc() || res.ptr != digits.data() + digits.size())
      throw EConvertError("'" + digits + "' is not a valid integer value");
    const std::string at = "@" + digits, nr = std::to_string(n);
    if (Holds(at)) msg = "No Such Object Address @" + nr;
    else if (Holds(at + "-as-DO")) msg = "Object @" + nr + " can not be DO";
    else if (Holds(at + "-as-AO")) msg = "Object @" + nr + " can not be AO";
    else return true;
    return false;
  };
  // Each row on its own: a fault in one converter leaves the others' answers.
  const auto guarded = [](std::string& out, auto&& work) {
    try {
      out = work();
    } catch (...) {
      out = "Exception";
    }
  };
  // Only the two old converters get the text without its marker; the new parser takes it whole in
  // rows 2 and 4.
  guarded(frm[1], [&] {
    TFormulaMembersList list;
    std::string err;
    std::int32_t pos = 0;
    if (formulaToBinRPN(stripRuleMarker(t), list, err, pos, false, legacyAddr)) return normalizeResult(BinRPNToInfix(list));
    return err;
  });
  guarded(frm[2], [&] {
    TFrmParser p;
    p.Setr("B");
    p.SetXMLBased(false);
    p.OnCheckAddr = checkAddr;
    p.OnCheckPy = checkPy;
    p.Setfrm(t);
    if (p.OK()) return normalizeResult(BinRPNToInfix(p.Getbin()));
    return p.errText();
  });
  guarded(frm[3], [&] {
    TFormulaType node;
    if (node.parseFormulaStr(stripRuleMarker(t))) return normalizeResult(node.InfixStr());
    return std::string("Fail");
  });
  guarded(frm[4], [&] {
    TFrmParser p;
    p.Setr("C");
    p.SetXMLBased(true);
    p.OnCheckAddr = checkAddr;
    p.OnCheckPy = checkPy;
    p.Setfrm(t);
    if (p.OK()) return normalizeResult(p.Getxml().InfixStr());
    return p.errText();
  });
  // Error texts and "Exception" are hashed like results, so equal digests mean equal texts in the
  // rows, not success.
  for (int i = 1; i <= 4; ++i) md5[i] = StringMD5Hex(frm[i]);
}

// Six digits make a bar: the 32 of an MD5 give five and leave two unused, and a text under six
// digits gives none.
std::array<TMD5Bar, 5> MD5Bars(const std::string& md5, int& count) {
  std::array<TMD5Bar, 5> bars{};
  count = std::min<int>(5, static_cast<int>(md5.size() / 6));
  const auto hex = [&](std::size_t at) {
    int v = 0;
    std::from_chars(md5.data() + at, md5.data() + at + 2, v, 16);
    return v;
  };
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(i) * 6;
    bars[static_cast<std::size_t>(i)] = {hex(at), hex(at + 2), hex(at + 4)};
  }
  return bars;
}

}  // namespace gw
