#pragma once
// The call-table columns that the grouping panel's nine boxes stand for, in the order
// of the boxes: the columns a sort job can order the records by.
#include <array>

inline constexpr std::array<int, 9> Group_Columns{0, 1, 2, 3, 4, 8, 9, 11, 14};
