#pragma once
// The traffic load as text (Windows-1251, no line ends): the report that "Копировать"
// and tariff-report --traffic give, and its figures. The call types are shown in the
// statistics panel's order, mapped here from their Traffic_Type index.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/traffic.h"

// The call types in the order they are shown: "вн", "ис", "вх", "тр", then the others.
inline constexpr std::array<int, Traffic_Type_Count> Traffic_Shown_Order{Tt_Internal, Tt_Outgoing, Tt_Incoming,
                                                                         Tt_Transit, Tt_Other};

// "dd.mm.yyyy HH:MM:SS" of a moment in seconds since 30.12.1899 00:00.
std::string Traffic_Moment_Text(int64_t seconds);
// "HH:MM" of minutes after midnight.
std::string Traffic_Clock_Text(int minutes);

// The lines of the figures: busy hour, peak of simultaneous calls, lines needed,
// blocking at the peak.
std::vector<std::string> Traffic_Figure_Lines(const Traffic_Result& traffic);
// The whole traffic report: the period, the records left out, 24 hourly rows, the
// daily rows and the figures.
void Traffic_Text_Lines(const Traffic_Result& traffic, const std::function<void(std::string_view)>& line);
