#pragma once
// The filter panel's vocabulary: the masks of its edits, the items of its drop-down
// lists, the texts its edits start with, and what a masked position accepts. The
// window builds its panel from these, and the command line checks its filter
// options against the same rules, so both speak the same language.
//
// Masks are written in the notation of the window's layout, "pattern;1;.": in the
// pattern "a" is an optional letter or digit, "9" an optional digit, "0" a required
// digit, ">" upper-cases what follows and "!" only concerns trimming; any other
// character is a fixed separator. "." stands for an empty position.
#include <QChar>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>
#include <string>

namespace Filter_Panel {

// The masks of the panel's edits.
QString Module_Mask();        // ME_F_Module
QString Line_Mask();          // ME_F_LineOut, ME_F_LineIn
QString Calling_List_Mask();  // ME_F_ListOut
QString Called_List_Mask();   // ME_F_ListIn
QString Time_Mask();          // ME_F_BTime, ME_F_ETime
QString Talk_Mask();          // ME_F_BTalk, ME_F_ETalk

// The texts the edits start with.
QString Time_From_Start();  // ME_F_BTime
QString Time_To_Start();    // ME_F_ETime
QString Talk_From_Start();  // ME_F_BTalk
QString Talk_To_Start();    // ME_F_ETalk

// The items of the drop-down lists; an item's index is its position.
using List_Items = std::array<QString, 3>;
List_Items State_Items();         // CB_F_Do
List_Items Calling_Type_Items();  // CB_F_TypeOut
List_Items Called_Type_Items();   // CB_F_TypeIn

// A mask taken apart: its positions (separators included) and whether it upper-cases.
struct Mask_Parts {
  QString Pattern;  // ">" and "!" removed
  bool Upper = false;
  QChar Blank = QLatin1Char('.');
};
Mask_Parts Split_Mask(const QString& mask);

// Whether a mask position of this kind ('a', '9', '0') takes the character c.
bool Position_Takes(QChar kind, QChar c);

// The edit text that typing value into an edit with this mask gives: every position,
// the separators, "." for the empty ones, upper-cased where the mask says so
// (Windows-1251). Nothing, with the reason in error, when value does not fit: too
// long, a character a position does not take, or a required position left empty.
std::optional<std::string> Edit_Text_Of(const QString& value, const QString& mask, QString& error);

}  // namespace Filter_Panel
