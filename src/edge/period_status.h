#pragma once
// What the window's status line says after an update or filter job about the days it
// read: that the end picker lay before the start (the start day alone was read), that
// the job was stopped before the end, that the folder had no day file at all for the
// days read, or which of them had none.
#include <QString>

#include "processing/tariff_core.h"

// Empty when the job read every day of a period in order and found a file for each.
QString Period_Status(const Tariff_Core& core);

// "нет файлов за 05.07–26.12.2026 (175 дн.)"; with more ranges than are named, the
// first ones and how many days there are in all.
QString Missing_Days_Text(const Missing_Days& missing);
