// Default (empty) row macros of a binding table and the value kinds; each pass of
// xml_binding_declare.h / xml_binding_define.h defines the rows it needs.
#ifndef GW_XML_BINDING_KINDS
#define GW_XML_BINDING_KINDS
#define XB_T_Text std::string
#define XB_A_Text const std::string&
#define XB_T_NodeText std::string
#define XB_A_NodeText const std::string&
#define XB_T_Bool bool
#define XB_A_Bool bool
#define XB_T_Int32 std::int32_t
#define XB_A_Int32 std::int32_t
#define XB_T_Int64 std::int64_t
#define XB_A_Int64 std::int64_t
#define XB_T_UInt32 std::uint32_t
#define XB_A_UInt32 std::uint32_t
// An XML Schema integer from 0 to 65535, held in 32 bits.
#define XB_T_UShort std::int32_t
#define XB_A_UShort std::int32_t
#define XB_T_UInt64 std::uint64_t
#define XB_A_UInt64 std::uint64_t
#endif

#ifndef GW_XML_BINDING_SHORT_ROWS
#define GW_XML_BINDING_SHORT_ROWS
#define XB_ATTR(S, id, K) XB_ATTR_N(S, id, #id, K)
#define XB_CHILD(S, id, C) XB_CHILD_N(S, id, #id, C)
#define XB_LIST(S, id, L, I) XB_LIST_N(S, id, #id, L, I)
#define XB_TEXTLIST(S, id, L) XB_TEXTLIST_N(S, id, #id, L)
#define XB_TEXTCHILD(S, id) XB_TEXTCHILD_N(S, id, #id)
#endif
