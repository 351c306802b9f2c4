#pragma once
// The traffic load as text (Windows-1251, no line ends): the report that "Копировать"
// and tariff-report --traffic give, the window's figures and its picture's title. The
// call types are shown in the statistics panel's order, mapped here from their
// Traffic_Type index. Fractions are written with the given decimal point: texts meant
// to be read (the window's, the command line's report) use Text_Decimal_Point.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "processing/traffic.h"

// The decimal comma of the texts, whatever the locale: a workbook's cells are numbers.
inline constexpr char Text_Decimal_Point = ',';

// The call types in the order they are shown: "вн", "ис", "вх", "тр", then the others.
inline constexpr std::array<int, Traffic_Type_Count> Traffic_Shown_Order{Tt_Internal, Tt_Outgoing, Tt_Incoming,
                                                                         Tt_Transit, Tt_Other};

// "dd.mm.yyyy HH:MM:SS" of a moment in seconds since 30.12.1899 00:00.
std::string Traffic_Moment_Text(int64_t seconds);
// "HH:MM" of minutes after midnight.
std::string Traffic_Clock_Text(int minutes);

// "Нагрузка за период: dd.mm.yyyy-dd.mm.yyyy, суток: N".
std::string Traffic_Period_Line(const Traffic_Result& traffic);
// The lines of the figures: busy hour, peak of simultaneous calls, lines needed,
// blocking at the peak, then the busy hour of the working days and the average daily
// peak hour with the lines each needs; without traffic in the period, one line that
// says so.
std::vector<std::string> Traffic_Figure_Lines(const Traffic_Result& traffic, char decimal_point);
// The window's panel beside the charts: the period, the calls counted, the records
// left out (when there are any), an empty line and the figures.
std::vector<std::string> Traffic_Panel_Lines(const Traffic_Result& traffic, char decimal_point);
// The name of a basis the lines are sized by ("час наибольшей нагрузки рабочих дней").
std::string Traffic_Basis_Name(Traffic_Basis basis);
// The title of the charts' picture: the period, the busy hour and the lines needed
// for the highest of the three busy-hour figures, named (or that there was no traffic).
std::vector<std::string> Traffic_Title_Lines(const Traffic_Result& traffic, char decimal_point);
// The whole traffic report: the period, the records left out, 24 hourly rows, the
// daily rows and the figures.
void Traffic_Text_Lines(const Traffic_Result& traffic, char decimal_point,
                        const std::function<void(std::string_view)>& line);
