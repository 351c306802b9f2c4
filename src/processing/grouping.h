#pragma once
// Grouping sort of the record store by one call-table column.
#include <array>
#include "data/record_store.h"

// Column -> grouping check box: the nine columns that can be grouped by.
inline constexpr std::array<int, 9> Group_Columns{0, 1, 2, 3, 4, 8, 9, 11, 14};

// Column 0: every node presents its own slot again (read order), Dirty := 1.
// Column c >= 1: a stable ascending order of the records by the key bytes of field c - 1
// (Field_Len[c-1] bytes from Field_Pos[c-1] of the slot; bytes past a record are the
// slot's zero bytes), unsigned byte comparison. Only Text_Slot and Dirty change; the
// order is the one a stable exchange sort gives.
void Sort_By_Key(Call_List& list, int column);
