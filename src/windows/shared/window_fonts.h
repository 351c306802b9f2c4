#pragma once
// The fonts the windows are designed in, and what stands in for them where they are
// missing: "MS Sans Serif" 8 points for the windows' texts, "Courier New" 8 points for
// the edits, lists, pickers and the call table.
#include <QFont>

// Where the designed fonts are missing, fonts of the same size stand in. Every window
// calls it before it sets its fonts; the substitutes are added once.
void Add_Font_Substitutes();

// "MS Sans Serif", 8 points (11 pixels high at 96 dots per inch). With bold the weight
// is set as well, bold or normal, instead of coming from the surroundings.
QFont Window_Font();
QFont Window_Font(bool bold);

// "Courier New", 8 points.
QFont Mono_Font();
