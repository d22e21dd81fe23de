#pragma once
// The formula tree that the XML configuration stores, its node base shared with the
// legacy tree, and its conversion from postfix tokens.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "setup_frmc.h"

namespace pugi {
class xml_node;
}

namespace gw {

class TXMLFormulaLegacyBase {
 public:
  TXMLFormulaLegacyBase() = default;
  TXMLFormulaLegacyBase(const TXMLFormulaLegacyBase&) = delete;
  TXMLFormulaLegacyBase& operator=(const TXMLFormulaLegacyBase&) = delete;
  // Frees the subtree without recursing, however deep it is.
  virtual ~TXMLFormulaLegacyBase();

  // Child nodes in source order, owned by the node.
  std::vector<std::unique_ptr<TXMLFormulaLegacyBase>> variables;

  virtual std::int32_t addr() const = 0;
  virtual std::string addrSt() const = 0;
  virtual std::string ConstStr() const = 0;
  virtual TFormulaOperand operand() const = 0;
  virtual std::string opStr() const = 0;
  virtual std::string InfixStr() const = 0;
  virtual bool SimilarTo(const TXMLFormulaLegacyBase& other) const = 0;
  virtual std::unique_ptr<TXMLFormulaLegacyBase> MakeCopy() const = 0;
  virtual bool isSimplePyFun() const { return false; }
};

// One of two texts by a flag.
inline std::string IfThen(bool b, const std::string& t, const std::string& f = {}) { return b ? t : f; }

class TXMLFormula : public TXMLFormulaLegacyBase {
 public:
  TXMLFormula() = default;
  explicit TXMLFormula(const TFrmToken& t) : token(t) {}

  TFrmToken token;

  std::string text() const;
  std::int32_t addr() const override;
  std::string addrSt() const override;
  std::string ConstStr() const override { return text(); }
  TFormulaOperand operand() const override;
  std::string opStr() const override;
  std::string InfixStr() const override;
  bool SimilarTo(const TXMLFormulaLegacyBase& other) const override;
  std::unique_ptr<TXMLFormulaLegacyBase> MakeCopy() const override;
  bool isSimplePyFun() const override { return token.opType == fop_py_simple; }

  // Takes other's children instead of other itself when their chains fold (see .cpp);
  // answers whether it did.
  bool AddOrMerge(std::unique_ptr<TXMLFormula> other, const TFormulaOperandSet& merge, bool ignorelvl);

  TXMLFormula* child(std::size_t i) const { return static_cast<TXMLFormula*>(variables[i].get()); }

 private:
  void AppendInfix(std::string& out) const;
  char FirstInfixChar() const;
};

// Builds the tree from a postfix list. root is set when the walk completes. A tree
// deeper than kMaxFormulaDepth fails with ftet_too_deep at the token that exceeds it.
TFrmToken PostfixToXML(const TFrmTokenList& postfix, std::unique_ptr<TXMLFormula>& root, const TFrmRules& rules);
// The first token the tree form cannot carry, or the initial token.
TFrmToken CheckXMLSupport(const TFrmTokenList& infix);

// The tree as XML elements under parent: one "Node" element per node with its
// operation name and, for leaves, the address or constant (a view for developers).
void XMLFormulaToXml(const TXMLFormulaLegacyBase& node, pugi::xml_node parent);
std::string XMLFormulaToXmlText(const TXMLFormulaLegacyBase& node);

}  // namespace gw
