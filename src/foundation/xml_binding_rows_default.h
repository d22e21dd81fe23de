// Gives every row macro a pass does not use an empty expansion.
#ifndef XB_CLASS
#define XB_CLASS(S, B)
#endif
#ifndef XB_ECOLL
#define XB_ECOLL(S, T, I)
#endif
#ifndef XB_ATTR_N
#define XB_ATTR_N(S, id, N, K)
#endif
#ifndef XB_CHILD_N
#define XB_CHILD_N(S, id, T, C)
#endif
#ifndef XB_LIST_N
#define XB_LIST_N(S, id, T, L, I)
#endif
#ifndef XB_TEXTLIST_N
#define XB_TEXTLIST_N(S, id, T, L)
#endif
#ifndef XB_TEXTCHILD_N
#define XB_TEXTCHILD_N(S, id, T)
#endif
#ifndef XB_REG
#define XB_REG(S, T, C)
#endif
#ifndef XB_END
#define XB_END(S)
#endif
#ifndef XB_HLIST
#define XB_HLIST(L, I)
#endif
#ifndef XB_HTEXTLIST
#define XB_HTEXTLIST(L)
#endif
