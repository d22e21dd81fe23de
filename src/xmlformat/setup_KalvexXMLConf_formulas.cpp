// Formula elements: the formula's value, the buffers collecting its inputs, its
// expression tree as flat "Expression" elements, and the filter chain after it.
#include "gw_text.h"
#include "setup_KalvexXMLConf_DXML.h"
#include "setup_KalvexXMLIds.h"
#include "setup_KalvexXMLObjUtils.h"
#include "setup_KalvexXMLUtils.h"
#include "setup_KalvexXML_Formula.h"
#include "setup_ObjCache.h"
#include "setup_counterdict.h"
#include "setup_data.h"
#include "setup_data_device.h"
#include "setup_frm.h"
#include "setup_productConfSettings.h"
#include "setup_typeDefs.h"
#include "setup_typeDefs_frm.h"

namespace gw {

namespace {

// Writes each formula in use as one element with its value, its input buffers, its filter chain
// and its expression tree, flattened into "Expression" siblings that buffers link together.
// AddFormula writes the buffers and the chain first and then calls AddExpression, which recurses
// with a shared counter for intermediate results and a shared count of the uses of each input.
// Buffer ids are the link between the parts, so they must be built alike here and in
// AddBufferTargets. Last of all the chain is moved behind the expressions that refer to it.
std::string Num(std::int64_t v) { return std::to_string(v); }

bool TwoOperandsBothA(TFormulaOperand op) {
  return op == fop_Or || op == fop_And || op == fop_Add || op == fop_py || op == fop_py_simple;
}

}  // namespace

void TKalvexXMLConf_DXML::AddFormulas(pugi::xml_node root) {
  // Copied: writing may ask the cache again.
  const std::vector<ObjektFrm*> list = Conf().GetFormulaInUse();
  for (ObjektFrm* f : list) AddFormula(root, f);
}

void TKalvexXMLConf_DXML::AddFormulaComments(pugi::xml_node elem, ObjektFrm* frm) {
  if (!FDebugXML && !FDebugFormula) return;
  AddComment(elem, " input: \"" + StringReplaceAll(frm->Formula(), ",", ".") + "\" ");
  AddComment(elem, " exec : \"" + StringReplaceAll(frm->parser().Getxml().InfixStr(), ",", ".") + "\" ");
}

void TKalvexXMLConf_DXML::AddFormula(pugi::xml_node root, ObjektFrm* frm) {
  TGWSetupData& conf = Conf();
  // With no address on either side and "0" as the deny name, nothing takes the result, so no
  // element is written.
  if (frm->objectAddrUp() == 0 && frm->objectAddrDown() == 0 && frm->FormulaDenyDOName() == "0") return;
  const TFrmParser& parser = frm->parser();
  const TXMLFormulaLegacyBase& tree = parser.Getxml();
  const bool py = tree.isSimplePyFun();
  pugi::xml_node e = py ? AddElem(ChildNodes(root, "Functions"), "PyFunction") : AddElem(ChildNodes(root, "Objects"), "Formula");
  SetObjAttributes(e, frm, -1);
  AddFormulaComments(e, frm);
  AddTextElem(e, "LCBC", Num(frm->FrmOPCLinkID));
  SetAttr(AddElem(e, "MxValue"), "id", ValueIdOf(frm));
  AddBoolIfTrue(e, "NoFlags", frm->noFlags != 0);
  AddBoolIfTrue(e, "NoCsvLog", frm->noCsvLog);
  AddBoolIfTrue(e, "NoMainLog", frm->noMainLog);
  AddBoolIfFalse(e, "FilterChange", frm->FilterChange);

  const TProductConfSettings& product = *conf.product();
  const TXMLObjKey fk = KeyOf(frm);
  // An object used three times gets three buffers, numbered 0 to 2, which AddExpression hands out
  // in the order of use.
  for (const auto& [obj, count] : conf.cache().FrmObjCountList(frm)) {
    if (obj->objectAddrUp() == 0) continue;
    const TXMLObjKey ok = KeyOf(obj);
    for (std::int32_t j = 0; j < count; ++j)
      AddDepthBuffer(e, ObjPairBufID(fk, ok, product, j), obj->objectType() == otDI ? 20 : 10);
  }

  // The chain starts directly below e; the end of this method relies on that to find its first
  // filter.
  pugi::xml_node cur = e;
  const std::uint8_t t = frm->objectType();
  if (t == otAI) {
    AddNormalizationFilter(frm, cur);
    AddScaleFilter(frm, cur);
  }
  if (t == otDI && frm->invertResult == 1) AddFilter(cur, "Inversion");
  if (t == otDI && frm->objectSubTypeDown == 1) AddFilter(cur, "Fallback");
  SetAttr(AddElem(AddFilter(cur, "UpdateValue"), "Target"), "ref", ValueIdOf(frm));
  if (NeedsChangeFilter(*frm, {otDI, otAI, otCN})) AddFilter(cur, "Change");
  if (t == otCN) AddDeadbandFilter(frm, cur, "Absolute");
  if (conf.FormulaNeedsDeadband(frm)) AddDeadbandFilter(frm, cur, "Legacy");
  if (frm->FormulaDelay != 0)
    AddTimedTags(AddFilter(cur, "Stable"), "Time", "milliSecond", static_cast<std::int32_t>(frm->FormulaDelay.val));
  Objekt* out = nullptr;
  if (conf.GetObjectOfFormulaDOAO(frm, out) && out) {
    // The fork between two uses of the value: the output controller hangs on one branch, and the
    // buffer targets are added to the other once the cursor is back here.
    pugi::xml_node proxy = AddFilter(cur, "Proxy");
    pugi::xml_node oc = AddFilter(cur, "OutputController");
    if (frm->FormulaExecutionCount != gw_etNone)
      AddTextElem(oc, "Count", ExecutionCountNames[static_cast<std::size_t>(frm->FormulaExecutionCount)]);
    AddTimedTags(oc, "Retry", "second", 5);
    // One id joins three places: the buffer created under e, the controller's Buffer reference and
    // the chain under Response that fills it.
    const std::string resp = FrmResponseID(fk, product) + "1";
    AddDepthBuffer(e, resp, t == otDI ? 20 : 10);
    AddBool(oc, "FirstControl", frm->enableFirstControl != 0);
    SetAttr(AddElem(oc, "Buffer"), "ref", resp);
    pugi::xml_node r = AddElem(oc, "Response");
    AddToBufferFilter(resp, r);
    Device* od = out->OwnerDevice();
    // An output on port 102 has no output buffer to fill; the branch refers to the chain of the
    // input whose up address is the output's down address. Other outputs get the status Assert and
    // their buffer.
    if (od && od->PortNr() == 102) {
      Objekt* in = nullptr;
      if (conf.GetObjectByUpAddrGT0(out->objectAddrDown(), in) && in) AddRefFilter(cur, in);
    } else {
      pugi::xml_node a = AddFilter(cur, "Assert");
      AddTextElem(a, "Ref", ObjStatusValueRef(KeyOf(out), product, conf.gwVersion2()));
      AddToBufferFilter(BufIdOf(out, 0), cur);
    }
    cur = proxy;
  }
  if (frm->objectAddrUp() != 0) AddBufferTargets(frm, cur);

  // A formula that did not parse keeps its value, buffers and filters but gets no expressions, and
  // its chain gets no id.
  if (!parser.OK()) return;
  std::int32_t counter = 0;
  TCounterDict<const Objekt*> refs;
  AddExpression(frm, e, tree, counter, std::string(), refs);
  // Finds direct children only, so this is the first filter of the chain and not one nested deeper
  // or inside an Expression. It takes the id that the root expression refers to.
  pugi::xml_node head = e.child("Filter");
  if (head) {
    SetAttr(head, "id", FilterIdOf(frm));
    e.append_move(head);
  }
}

// Writes a node and then its operands, depth first. For (x + y) / z the division comes first, with
// "a" reading buffer _t1_buf and "b" reading z; the sum follows as a sibling and puts its result
// into _t1_buf. An empty target marks the root.
void TKalvexXMLConf_DXML::AddExpression(ObjektFrm* frm, pugi::xml_node elem, const TXMLFormulaLegacyBase& node,
                                        std::int32_t& counter, const std::string& target,
                                        TCounterDict<const Objekt*>& refs) {
  TGWSetupData& conf = Conf();
  const TProductConfSettings& product = *conf.product();
  pugi::xml_node x = AddElem(elem, "Expression");
  AddTextElem(x, "Operation", node.opStr());
  const TFormulaOperand op = node.operand();
  const std::size_t n = node.variables.size();
  const TXMLObjKey fk = KeyOf(frm);
  std::string name = "a";
  for (std::size_t i = 0; i < n; ++i) {
    // fop_If names its operands a, b and c. Other operations use "b" only when they have exactly
    // two operands and are not in TwoOperandsBothA; with three or more, each operand is called
    // "a".
    if (i == 1) {
      if (op == fop_If) name = "b";
      else if (n == 2) name = TwoOperandsBothA(op) ? "a" : "b";
    } else if (i == 2 && op == fop_If) {
      name = "c";
    }
    const TXMLFormulaLegacyBase& v = *node.variables[i];
    if (!v.variables.empty()) {
      ++counter;
      const std::string id = IdOf(frm) + "_t" + Num(counter) + "_buf";
      SetAttr(AddElem(elem, "Buffer"), "id", id);
      SetAttr(AddElem(x, name.c_str()), "buffer", id);
      AddExpression(frm, elem, v, counter, id, refs);
    } else if (v.addrSt() != "0") {
      Objekt* obj = nullptr;
      if (!conf.GetObjectByUpAddrOrNameGT0(v.addrSt(), obj) || !obj) continue;
      // The number of earlier uses picks the buffer: in x + x the first operand reads buffer 0 and
      // the second buffer 1.
      const std::int32_t k = refs.GetItem(obj);
      const std::string buf = ObjPairBufID(fk, KeyOf(obj), product, k);
      if (FDebugXML)
        AddComment(x, " (" + IdOf(obj) + ") @" + Num(obj->objectAddrUp()) + ", " + ValueIdOf(obj) + ", " + buf + " ");
      pugi::xml_node o = AddElem(x, name.c_str());
      SetAttr(o, "value", ValueIdOf(obj));
      SetAttr(o, "buffer", buf);
      refs.SetItem(obj, k + 1);
    } else {
      // A leaf with address "0" is a constant and needs no buffer.
      AddTextElem(AddElem(AddElem(x, name.c_str()), "MxValue"), "Value", v.ConstStr());
    }
  }
  pugi::xml_node cur = x;
  // Partial results end in their parent's buffer; only the root goes on to the formula's filter
  // chain.
  if (!target.empty()) {
    AddToBufferFilter(target, cur);
    return;
  }
  pugi::xml_node r = AddElem(x, "Filter");
  SetAttr(r, "ref", FilterIdOf(frm));
  SetAttr(r, "class", "Ref");
  // Done by the root call alone, when the intermediate buffers of all levels exist, so that they
  // stand before the expressions.
  MoveChildrenToEnd(elem, "Expression");
}

}  // namespace gw
