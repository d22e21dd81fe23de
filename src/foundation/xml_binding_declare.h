// Declares the binding classes of a table. Usage: include xml_binding.h first, then
// inside the binding's namespace
//   #define GW_XB_TABLE "my_table.h"   (or #define GW_XB_ROWS to the rows themselves)
//   #include "xml_binding_declare.h"
// and in the binding's .cpp, inside the same namespace, the same table with
// "xml_binding_define.h". No include guard: each binding includes it once.
//
// Rows of a table (class stems without the TXML prefix; the interface IXML<stem> is
// the class itself):
//   XB_CLASS(S, B)              element class TXML<S>, base TXML<B> (Node = TXMLNode)
//   XB_ECOLL(S, "item", I)      element collection whose items are "item" elements
//                               of class TXML<I>
//   XB_ATTR(S, id, K)           attribute id of kind K: Text, Bool, Int32, Int64,
//                               UInt32, UInt64, NodeText (text through the node value);
//                               getter id(), setter Setid(v)
//   XB_CHILD(S, id, C)          single child id of class TXML<C> (created when absent)
//   XB_LIST(S, id, L, I)        hosted list TXML<L> of the id children of class TXML<I>
//   XB_TEXTLIST(S, id, L)       hosted list TXML<L> of id children read as text
//   XB_TEXTCHILD(S, id)         child element id read and written as text
//   XB_REG(S, "tag", C)         a registration without accessor
//   XB_END(S)                   end of the class
//   XB_HLIST(L, I)              declares hosted list class TXML<L> of items TXML<I>
//   XB_HTEXTLIST(L)             declares hosted text list class TXML<L>
// The _N forms (XB_ATTR_N(S, id, "name", K), XB_CHILD_N(S, id, "tag", C),
// XB_LIST_N(S, id, "tag", L, I), XB_TEXTLIST_N(S, id, "tag", L), XB_TEXTCHILD_N(S, id,
// "tag")) give the XML name where it is not the accessor's name (C++ keywords).
// Rows in a class are in registration order, which is the schema's order.
#include "xml_binding_rows.h"

#ifndef GW_XML_BINDING_H
#error "include xml_binding.h before opening the binding's namespace"
#endif
#if !defined(GW_XB_TABLE) && !defined(GW_XB_ROWS)
#error "GW_XB_TABLE must name the table file, or GW_XB_ROWS hold the rows"
#endif

// Pass 1: the classes.
#define XB_CLASS(S, B) class TXML##S; using IXML##S = TXML##S;
#define XB_ECOLL(S, T, I) class TXML##S; using IXML##S = TXML##S;
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"

// Pass 2: the hosted list classes.
#define XB_HLIST(L, I) using TXML##L = ::gw::TXMLListT<TXML##I>; using IXML##L = TXML##L;
#define XB_HTEXTLIST(L) using TXML##L = ::gw::TXMLTextList; using IXML##L = TXML##L;
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"

// Pass 3: the class bodies.
#define XB_CLASS(S, B)                         \
  class TXML##S : public TXML##B {             \
   public:                                     \
    using TXML##B::TXML##B;                    \
    static const ::gw::TXMLClassInfo Info;
#define XB_ECOLL(S, T, I)                                            \
  class TXML##S : public ::gw::TXMLCollectionT<TXML##I> {            \
   public:                                                           \
    using ::gw::TXMLCollectionT<TXML##I>::TXMLCollectionT;           \
    static const ::gw::TXMLClassInfo Info;
#define XB_ATTR_N(S, id, N, K) \
  XB_T_##K id() const;         \
  void Set##id(XB_A_##K v) const;
#define XB_CHILD_N(S, id, T, C) TXML##C id() const;
#define XB_LIST_N(S, id, T, L, I) TXML##L id() const;
#define XB_TEXTLIST_N(S, id, T, L) TXML##L id() const;
#define XB_TEXTCHILD_N(S, id, T) \
  std::string id() const;        \
  void Set##id(const std::string& v) const;
#define XB_END(S) };
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"
