// Defines the binding classes of a table declared with xml_binding_declare.h: the
// registrations, the class infos and the accessors. Include it once, in the binding's
// .cpp, inside the binding's namespace, with GW_XB_TABLE naming the table.
#include "xml_binding_rows.h"

#ifndef GW_XML_BINDING_H
#error "include xml_binding.h before opening the binding's namespace"
#endif
#if !defined(GW_XB_TABLE) && !defined(GW_XB_ROWS)
#error "GW_XB_TABLE must name the table file, or GW_XB_ROWS hold the rows"
#endif

// Pass 1: the registrations of each class, in table order.
#define XB_CLASS(S, B) static const ::gw::TXMLRegistration kXBRegs_##S[] = {
#define XB_ECOLL(S, T, I) static const ::gw::TXMLRegistration kXBRegs_##S[] = {{T, &TXML##I::Info},
#define XB_CHILD_N(S, id, T, C) {T, &TXML##C::Info},
#define XB_LIST_N(S, id, T, L, I) {T, &TXML##I::Info},
#define XB_TEXTLIST_N(S, id, T, L) {T, &::gw::TXMLNode::Info},
#define XB_TEXTCHILD_N(S, id, T) {T, &::gw::TXMLNode::Info},
#define XB_REG(S, T, C) {T, &TXML##C::Info},
#define XB_END(S) {nullptr, nullptr}};
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"

// Pass 2: the class infos.
#define XB_CLASS(S, B) \
  const ::gw::TXMLClassInfo TXML##S::Info{"TXML" #S, &TXML##B::Info, kXBRegs_##S, nullptr, nullptr};
#define XB_ECOLL(S, T, I)                                                                      \
  const ::gw::TXMLClassInfo TXML##S::Info{"TXML" #S, &::gw::TXMLNodeCollection::Info, kXBRegs_##S, \
                                          T, &TXML##I::Info};
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"

// Pass 3: the accessors.
#define XB_ATTR_N(S, id, N, K)                                              \
  XB_T_##K TXML##S::id() const { return Get##K##Attr(N); }                  \
  void TXML##S::Set##id(XB_A_##K v) const { Set##K##Attr(N, v); }
#define XB_CHILD_N(S, id, T, C) \
  TXML##C TXML##S::id() const { return ChildT<TXML##C>(T); }
#define XB_LIST_N(S, id, T, L, I) \
  TXML##L TXML##S::id() const { return HostedList<TXML##L>(T, &TXML##I::Info); }
#define XB_TEXTLIST_N(S, id, T, L) \
  TXML##L TXML##S::id() const { return HostedList<TXML##L>(T, &::gw::TXMLNode::Info); }
#define XB_TEXTCHILD_N(S, id, T)                                         \
  std::string TXML##S::id() const { return GetTextChild(T); }            \
  void TXML##S::Set##id(const std::string& v) const { SetTextChild(T, v); }
#include "xml_binding_rows_default.h"
#include "xml_binding_table.h"
#include "xml_binding_rows_undef.h"
