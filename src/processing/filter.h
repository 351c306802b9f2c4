#pragma once
// The record filter of a filter job. The values are those of the filter panel's
// controls, as Windows-1251 edit texts; empty positions of a masked edit are ".".
#include <string>
#include <string_view>

struct Filter_Settings {
  bool CB_F_Module = false;
  std::string ME_F_Module = "..";
  bool CB_F_State = false;
  std::string CB_F_Do = ".";
  bool CB_F_Out = false;
  int CB_F_TypeOut_Index = 0;
  std::string CB_F_TypeOut = "..";
  std::string ME_F_LineOut = "...";
  std::string ME_F_ListOut = ".......";
  bool CB_F_In = false;
  int CB_F_TypeIn_Index = 0;
  std::string CB_F_TypeIn = "..";
  std::string ME_F_LineIn = "...";
  std::string ME_F_ListIn = "..........................";
  bool CB_F_Time = false;
  std::string ME_F_BTime = "00:00:00";
  std::string ME_F_ETime = "23:59:59";
  bool CB_F_Talk = false;
  std::string ME_F_BTalk = "00:00:00:00";
  std::string ME_F_ETalk = "99:23:59:59";

  bool operator==(const Filter_Settings&) const = default;
};

// True when every non-"." position k of pattern has the same byte at position k of text.
bool Mask_Match(std::string_view pattern, std::string_view text);

// The six groups, each applied when its switch is on, combined with "and".
bool Call_Filter(const Filter_Settings& settings, std::string_view line);

// Byte-wise comparison as unsigned values; a prefix is the smaller text. <0, 0, >0.
int Compare_Bytes(std::string_view a, std::string_view b);
