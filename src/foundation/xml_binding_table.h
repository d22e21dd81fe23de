// Expands the rows of the current table once: GW_XB_ROWS when it is defined, else the
// file GW_XB_TABLE names.
#ifdef GW_XB_ROWS
GW_XB_ROWS
#else
#include GW_XB_TABLE
#endif
