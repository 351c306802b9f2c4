/*
 * Decides whether a record line passes the filter by comparing its fields, as raw bytes, with the
 * settings. Call_Filter tests the switched-on groups in turn and stops at the first that fails,
 * using masks for text fields and inclusive byte-order ranges for times. With every switch off,
 * any line passes.
 */
#include "processing/filter.h"

#include <algorithm>
#include <cstring>

#include "data/call_record.h"

int Compare_Bytes(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  int c = n ? std::memcmp(a.data(), b.data(), n) : 0;  // memcmp compares unsigned bytes
  if (c != 0) return c < 0 ? -1 : 1;
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool Mask_Match(std::string_view pattern, std::string_view text) {
  for (size_t k = 0; k < pattern.size(); ++k) {
    if (pattern[k] == '.') continue;
    // A short text fails only at a position that is not a dot: "1.." matches "1", but "..1" does
    // not.
    if (k >= text.size() || text[k] != pattern[k]) return false;
  }
  return true;
}

namespace {

// The check keeps substr from throwing when the field ends before start.
std::string_view Part(std::string_view field, size_t start, size_t length) {
  return start < field.size() ? field.substr(start, length) : std::string_view{};
}

bool Side_Match(int type_index, std::string_view type, std::string_view line_pattern, std::string_view list_pattern,
                std::string_view line_field, std::string_view list_field) {
  // Index 0 accepts any type; otherwise bytes 0-1 must match it, while bytes 2-4 are the line.
  if (type_index != 0 && !Mask_Match(type, Part(line_field, 0, 2))) return false;
  return Mask_Match(line_pattern, Part(line_field, 2, 3)) && Mask_Match(list_pattern, list_field);
}

bool In_Range(std::string_view low, std::string_view high, std::string_view value) {
  // Byte order equals time order only for zero-padded texts of one layout: "9:00:00" would sort
  // after "23:59:59".
  return Compare_Bytes(low, value) <= 0 && Compare_Bytes(high, value) >= 0;
}

}  // namespace

bool Call_Filter(const Filter_Settings& f, std::string_view line) {
  if (f.CB_F_Module && !Mask_Match(f.ME_F_Module, Field_Text(line, F_Module))) return false;
  if (f.CB_F_State && !Mask_Match(f.CB_F_Do, Field_Text(line, F_State))) return false;
  if (f.CB_F_Out && !Side_Match(f.CB_F_TypeOut_Index, f.CB_F_TypeOut, f.ME_F_LineOut, f.ME_F_ListOut,
                                Field_Text(line, F_Line_Out), Field_Text(line, F_List_Out)))
    return false;
  if (f.CB_F_In && !Side_Match(f.CB_F_TypeIn_Index, f.CB_F_TypeIn, f.ME_F_LineIn, f.ME_F_ListIn,
                               Field_Text(line, F_Line_In), Field_Text(line, F_List_In)))
    return false;
  if (f.CB_F_Time && !In_Range(f.ME_F_BTime, f.ME_F_ETime, Field_Text(line, F_Talk_Time))) return false;
  if (f.CB_F_Talk && !In_Range(f.ME_F_BTalk, f.ME_F_ETalk, Field_Text(line, F_Talk_Dur))) return false;
  return true;
}
