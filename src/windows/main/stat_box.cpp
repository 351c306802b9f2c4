/*
 * Builds the statistics panel once, at fixed pixel positions, and afterwards only rewrites its
 * numbers. The constructor pairs each fixed caption with a value label and then lists the value
 * labels in the core's order. Show_Stats relies on that list: it matches texts to labels by
 * position alone, so the order on screen plays no part in it. A double click on the title folds
 * the panel.
 */
#include "windows/main/stat_box.h"

#include <QFrame>
#include <QLabel>

#include "edge/code_page.h"
#include "windows/shared/window_fonts.h"

Stat_Box::Stat_Box(QWidget* client)
    : Titled_Panel(client, "P_Stat", "L_Stat", QStringLiteral("Статистика состоявшихся разговоров"), true, 100) {
  Caption(QStringLiteral("внутренних звонков"), 8, 19);
  L_Inner = Value("L_Inner", 120, 19);
  Caption(QStringLiteral("продолжительность"), 184, 19);
  L_Inner_T = Value("L_Inner_T", 295, 19);
  Caption(QStringLiteral("обработано файлов"), 429, 19);
  L_File_Count = Value("L_File_Count", 541, 19);
  Caption(QStringLiteral("исходящих звонков"), 8, 35);
  L_Out = Value("L_Out", 120, 35);
  Caption(QStringLiteral("продолжительность"), 184, 35);
  L_Out_T = Value("L_Out_T", 295, 35);
  Caption(QStringLiteral("обработано записей"), 429, 35);
  L_Str_Read = Value("L_Str_Read", 541, 35);
  Caption(QStringLiteral("входящих звонков"), 8, 51);
  L_In = Value("L_In", 120, 51);
  Caption(QStringLiteral("продолжительность"), 184, 51);
  L_In_T = Value("L_In_T", 295, 51);
  Caption(QStringLiteral("транзитных звонков"), 8, 67);
  L_Outer = Value("L_Outer", 120, 67);
  Caption(QStringLiteral("продолжительность"), 184, 67);
  L_Outer_T = Value("L_Outer_T", 295, 67);
  Caption(QStringLiteral("найдено записей"), 8, 83);
  L_Str_Find = Value("L_Str_Find", 120, 83);
  Caption(QStringLiteral("продолжительность"), 184, 83);
  L_Str_Find_T = Value("L_Str_Find_T", 295, 83);
  // The lowered line between the four type rows and the total row: the bottom edge
  // of a 345 x 9 area at 8, 75.
  Bevel1 = new QFrame(this);
  Bevel1->setObjectName(QStringLiteral("Bevel1"));
  Bevel1->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  Bevel1->setLineWidth(1);
  // The area ends at 75 + 9 = 84, so the two-pixel line takes rows 82 and 83. The total row's
  // labels start at 83, hence the lowering beneath them.
  Bevel1->setGeometry(8, 82, 345, 2);
  Bevel1->lower();

  // What each count counts, so that the counts here, in the table and in the traffic
  // window are not taken for a contradiction.
  L_Str_Read->setToolTip(QStringLiteral("Записи, прочитанные из файлов данных за период: все строки, любого типа"));
  L_Str_Find->setToolTip(
      QStringLiteral("Звонки четырех учитываемых типов (вн, ис, вх, тр): сумма четырех строк выше. Записи других "
                     "типов есть в таблице, но здесь не считаются"));
  L_Str_Find_T->setToolTip(QStringLiteral("Общая продолжительность звонков четырех учитываемых типов"));
  L_File_Count->setToolTip(QStringLiteral("Файлы данных, найденные за период"));

  // Must follow the order of Stat_Captions, not the layout above; a swapped pair would show a
  // right number beside the wrong caption.
  Stat_Labels = {L_File_Count, L_Str_Read,   L_Str_Find, L_Inner, L_In,    L_Out,
                 L_Outer,      L_Str_Find_T, L_Inner_T,  L_In_T,  L_Out_T, L_Outer_T};
  connect(Title(), &Click_Label::Dbl_Click, this, &Stat_Box::L_Stat_DblClick);
}

// The width passed as 0 is replaced by the text's own; the height goes back to 13, which fits the
// 16-pixel row step.
void Stat_Box::Caption(const QString& text, int left, int top) {
  Click_Label* label = New_Label(nullptr, text, left, top, 0, 13);
  label->adjustSize();
  label->resize(label->width(), 13);
}

QLabel* Stat_Box::Value(const char* name, int left, int top) {
  auto* label = new QLabel(QStringLiteral("0"), this);
  label->setObjectName(QString::fromLatin1(name));
  label->setFont(Window_Font(true));
  label->move(left, top);
  label->adjustSize();
  label->resize(label->width(), 13);
  return label;
}

void Stat_Box::Show_Stats(const Stat_Captions& captions) {
  // The loop runs to the size of the captions, so Stat_Labels must have at least as many entries.
  for (size_t i = 0; i < captions.size(); ++i) {
    QLabel* label = Stat_Labels[i];
    if (!label) continue;
    label->setText(From_1251(captions[i]));
    // A label keeps its old width when its text changes: one sized for "0" would cut off "1250".
    label->adjustSize();
    label->resize(label->width(), 13);
  }
}

void Stat_Box::L_Stat_DblClick() { Panel_Fold(); }
