#pragma once
// Date-times are a double counting days from 30 December 1899, with the time of day
// as the fraction. Every conversion between that value and a calendar date lives here.
#include <string>

struct Civil_Date_Time {
  int Year = 1899, Month = 12, Day = 30;
  int Hour = 0, Minute = 0, Second = 0, Msec = 0;
};

double Encode_Date(int year, int month, int day);
double Encode_Date_Time(const Civil_Date_Time& dt);
Civil_Date_Time Decode_Date_Time(double value);

// "dd.mm.yyyy" whatever the regional settings say.
std::string Format_Dd_Mm_Yyyy(double value);
