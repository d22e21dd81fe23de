// Resets every row macro of a binding table to empty, between two passes.
#undef XB_CLASS
#undef XB_ECOLL
#undef XB_ATTR_N
#undef XB_CHILD_N
#undef XB_LIST_N
#undef XB_TEXTLIST_N
#undef XB_TEXTCHILD_N
#undef XB_REG
#undef XB_END
#undef XB_HLIST
#undef XB_HTEXTLIST
