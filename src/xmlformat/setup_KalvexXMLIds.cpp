/*
 * Builds the id texts that tie elements of the XML document together. An id is made of the type
 * name from XMLObjType, the base text from XMLObjBase and a suffix that tells the value, filter,
 * buffer or response of one object apart. The other functions here put those two texts together in
 * different orders, so a change to the base changes the ids of an object together. Nothing is
 * stored: the same key and product settings give the same id again, which is what lets one writer
 * refer to an element another one wrote.
 */
#include "setup_KalvexXMLIds.h"

#include "setup_productConfSettings.h"

namespace gw {

namespace {
std::string OwnerAndId(const TXMLObjKey& o) { return std::to_string(o.ownerId) + "_" + std::to_string(o.id); }
}  // namespace

std::string XMLObjType(const TXMLObjKey& o) {
  return o.type < 0 ? std::string() : std::string(GWObjectTypeNames[static_cast<std::size_t>(o.type)]);
}

std::string XMLObjBase(const TXMLObjKey& o, const TProductConfSettings& product) {
  switch (o.kind) {
    case TXMLObjKey::okFormula:
      // The letter keeps the two formula forms apart: id 7 gives "p7" as a simple Python function
      // and "f7" otherwise.
      return (o.simplePy ? "p" : "f") + std::to_string(o.id);
    case TXMLObjKey::okBuiltIn:
      // The rows are tried in this order.
      if (product.IsNewQBMioType()) return OwnerAndId(o);
      // Numbered from one, so id 0 gives "r1"; the sum is made in 64 bits because the largest
      // 32-bit id plus one would overflow.
      if (product.ioType() == gw_iotZRKA) return "r" + std::to_string(std::int64_t{o.id} + 1);
      if (product.hasSLCio()) return OwnerAndId(o);
      return "r" + std::to_string(o.downAddress);
    case TXMLObjKey::okDevice:
    default:
      // A port status text replaces the whole owner and id pair. Without one, owner 3 and id 5
      // give "3_5"; an unknown kind is treated as a device object too.
      return o.portStatusID.empty() ? OwnerAndId(o) : o.portStatusID;
  }
}

std::string ObjID(const TXMLObjKey& o, const TProductConfSettings& product, const std::string& s) {
  return XMLObjType(o) + "_" + XMLObjBase(o, product) + s;
}

std::string ObjValueID(const TXMLObjKey& o, const TProductConfSettings& product) { return ObjID(o, product, "_value"); }

std::string ObjFilterID(const TXMLObjKey& o, const TProductConfSettings& product) { return ObjID(o, product, "_filter"); }

std::string ObjBufID(const TXMLObjKey& o, const TProductConfSettings& product, std::int32_t n) {
  // With type DI and base "3_5", n of 0 or less gives "DI_3_5_buf" and n of 2 gives
  // "DI_3_5_2_buf".
  return n <= 0 ? ObjID(o, product, "_buf") : ObjID(o, product, "_" + std::to_string(n) + "_buf");
}

std::string ObjPairID(const TXMLObjKey& o, const TXMLObjKey& q, const TProductConfSettings& product,
                      const std::string& s) {
  // The type comes from q while the base of o stands first, so swapping the arguments gives
  // another id.
  return XMLObjType(q) + "_" + XMLObjBase(o, product) + "_" + XMLObjBase(q, product) + s;
}

std::string ObjPairBufID(const TXMLObjKey& o, const TXMLObjKey& q, const TProductConfSettings& product,
                         std::int32_t n) {
  return n <= 0 ? ObjPairID(o, q, product, "_buf") : ObjPairID(o, q, product, "_" + std::to_string(n) + "_buf");
}

std::string ObjNumID(const TXMLObjKey& o, const TProductConfSettings& product, std::int32_t n, const std::string& s) {
  // Here the number stands before the base, unlike in ObjBufID: n of 2 gives "DI_2_3_5".
  return XMLObjType(o) + "_" + std::to_string(n) + "_" + XMLObjBase(o, product) + s;
}

std::string FrmResponseID(const TXMLObjKey& f, const TProductConfSettings& product) {
  return ObjID(f, product) + (f.type == 1 ? "_AO_response" : "_DO_response");
}

std::string ObjStatusValueRef(const TXMLObjKey& o, const TProductConfSettings& product, TForm_SetupVer kind) {
  switch (o.kind) {
    case TXMLObjKey::okFormula:
      return {};
    case TXMLObjKey::okBuiltIn:
      // The device kind is asked before the product's SLC I/O, so these kinds do not reach that
      // test.
      if (kind == svQBMC || kind == svQBM || kind == svHLG)
        return product.IsNewQBMioType() ? "DI_" + std::to_string(o.ownerId) + "_0_value" : "DI_QBMIO_value";
      if (kind == svZRK_A) return "DI_A_value";
      if (kind == svZRK_XA) return "DI_XA_value";
      if (product.hasSLCio()) return "DI_SLCIO_value";
      return {};
    case TXMLObjKey::okDevice:
    default:
      // Object 0 of the owner is the status object: owner 4 gives "DI_4_0_value".
      return "DI_" + std::to_string(o.ownerId) + "_0_value";
  }
}

}  // namespace gw
