#include "windows/main/filter_box.h"

#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPalette>

#include "edge/code_page.h"
#include "edge/filter_panel.h"
#include "windows/shared/masked_edit.h"
#include "windows/shared/window_fonts.h"

Filter_Box::Filter_Box(QWidget* client)
    : Titled_Panel(client, "P_Filter", "L_Filter", QStringLiteral("Фильтр"), true, 166) {
  CB_F_Module = New_Check("CB_F_Module", QStringLiteral("модуль"), 8, 22, 129, 17);
  ME_F_Module = New_Edit("ME_F_Module", Filter_Panel::Module_Mask(), 144, 20, 25, 22);
  CB_F_State = New_Check("CB_F_State", QStringLiteral("состояние"), 8, 46, 129, 17);
  CB_F_Do = New_List("CB_F_Do", Filter_Panel::State_Items(), 144, 44, 49, 22);
  CB_F_Do->setToolTip(QStringLiteral("Тип исходящего комплекта"));
  Build_Sets();
  Build_Times();
  Build_State();

  connect(Title(), &Click_Label::Click, this, &Filter_Box::L_Filter_Click);
  connect(Title(), &Click_Label::Dbl_Click, this, &Filter_Box::L_Filter_DblClick);
  connect(this, &Click_Panel::Click, this, &Filter_Box::P_Filter_Click);
}

// The calling and the called set: type, line number, list number.
void Filter_Box::Build_Sets() {
  CB_F_Out = New_Check("CB_F_Out", QStringLiteral("вызывающий"), 8, 70, 129, 17);
  CB_F_TypeOut = New_List("CB_F_TypeOut", Filter_Panel::Calling_Type_Items(), 144, 68, 49, 22);
  CB_F_TypeOut->setToolTip(QStringLiteral("Тип вызывающего комплекта"));
  ME_F_LineOut = New_Edit("ME_F_LineOut", Filter_Panel::Line_Mask(), 192, 68, 38, 22);
  ME_F_LineOut->setToolTip(QStringLiteral("Линейный номер вызывающего комплекта"));
  ME_F_ListOut = New_Edit("ME_F_ListOut", Filter_Panel::Calling_List_Mask(), 232, 68, 69, 22);
  ME_F_ListOut->setToolTip(QStringLiteral("Списочный номер вызывающего комплекта"));
  CB_F_In = New_Check("CB_F_In", QStringLiteral("вызываемый"), 8, 94, 129, 17);
  CB_F_TypeIn = New_List("CB_F_TypeIn", Filter_Panel::Called_Type_Items(), 144, 93, 49, 22);
  CB_F_TypeIn->setToolTip(QStringLiteral("Тип вызываемого комплекта"));
  ME_F_LineIn = New_Edit("ME_F_LineIn", Filter_Panel::Line_Mask(), 192, 92, 38, 22);
  ME_F_LineIn->setToolTip(QStringLiteral("Линейный номер вызываемого комплекта"));
  ME_F_ListIn = New_Edit("ME_F_ListIn", Filter_Panel::Called_List_Mask(), 232, 92, 197, 22);
  ME_F_ListIn->setToolTip(QStringLiteral("Списочный номер вызываемого комплекта"));
}

// The time of the call and the length of the talk, each from and to.
void Filter_Box::Build_Times() {
  CB_F_Time = New_Check("CB_F_Time", QStringLiteral("время звонка"), 8, 118, 129, 17);
  Label9 = New_Label("Label9", QStringLiteral("с"), 144, 120, 6, 13);
  ME_F_BTime = New_Edit("ME_F_BTime", Filter_Panel::Time_Mask(), 160, 116, 65, 22);
  ME_F_BTime->Set_Edit_Text(Filter_Panel::Time_From_Start());
  ME_F_BTime->setToolTip(QStringLiteral("часы : минуты : секунды"));
  Label8 = New_Label("Label8", QStringLiteral("по"), 232, 120, 12, 13);
  ME_F_ETime = New_Edit("ME_F_ETime", Filter_Panel::Time_Mask(), 248, 116, 65, 22);
  ME_F_ETime->Set_Edit_Text(Filter_Panel::Time_To_Start());
  ME_F_ETime->setToolTip(QStringLiteral("часы : минуты : секунды"));
  CB_F_Talk = New_Check("CB_F_Talk", QStringLiteral("продолжительность"), 8, 142, 129, 17);
  Label11 = New_Label("Label11", QStringLiteral("от"), 144, 143, 11, 13);
  ME_F_BTalk = New_Edit("ME_F_BTalk", Filter_Panel::Talk_Mask(), 160, 140, 89, 22);
  ME_F_BTalk->Set_Edit_Text(Filter_Panel::Talk_From_Start());
  ME_F_BTalk->setToolTip(QStringLiteral("сутки : часы : минуты : секунды"));
  Label12 = New_Label("Label12", QStringLiteral("до"), 259, 143, 12, 13);
  ME_F_ETalk = New_Edit("ME_F_ETalk", Filter_Panel::Talk_Mask(), 276, 140, 89, 22);
  ME_F_ETalk->Set_Edit_Text(Filter_Panel::Talk_To_Start());
  ME_F_ETalk->setToolTip(QStringLiteral("сутки : часы : минуты : секунды"));
}

// The note beside the title: a label on the title strip that lets its clicks through.
void Filter_Box::Build_State() {
  L_Filter_State = new QLabel(Title());
  L_Filter_State->setObjectName(QStringLiteral("L_Filter_State"));
  L_Filter_State->setFont(Window_Font(false));
  QPalette pal = L_Filter_State->palette();
  pal.setColor(QPalette::WindowText, QColor(160, 0, 0));
  L_Filter_State->setPalette(pal);
  L_Filter_State->setAttribute(Qt::WA_TransparentForMouseEvents);
  const int left = QFontMetrics(Title()->font()).horizontalAdvance(Title()->text()) + 16;
  L_Filter_State->setGeometry(left, 0, 700, 16);
  L_Filter_State->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  for (QCheckBox* box : {CB_F_Module, CB_F_State, CB_F_Out, CB_F_In, CB_F_Time, CB_F_Talk})
    connect(box, &QCheckBox::toggled, this, &Filter_Box::Show_Filter_State);
  Show_Filter_State();
}

void Filter_Box::Set_Table_Filtered(bool filtered) {
  Table_Filtered = filtered;
  Show_Filter_State();
}

QString Filter_Box::Filter_State_Text() const { return L_Filter_State->text(); }

void Filter_Box::Show_Filter_State() {
  bool set = false;
  for (const QCheckBox* box : {CB_F_Module, CB_F_State, CB_F_Out, CB_F_In, CB_F_Time, CB_F_Talk})
    set = set || box->isChecked();
  L_Filter_State->setText(set && !Table_Filtered
                              ? QStringLiteral("не применен: таблица не отфильтрована, отбор делает «Фильтр» (F6)")
                              : QString());
}

Filter_Settings Filter_Box::Filter_Values() const {
  Filter_Settings f;
  f.CB_F_Module = CB_F_Module->isChecked();
  f.ME_F_Module = To_1251(ME_F_Module->Edit_Text());
  f.CB_F_State = CB_F_State->isChecked();
  f.CB_F_Do = To_1251(CB_F_Do->currentText());
  f.CB_F_Out = CB_F_Out->isChecked();
  f.CB_F_TypeOut_Index = CB_F_TypeOut->currentIndex();
  f.CB_F_TypeOut = To_1251(CB_F_TypeOut->currentText());
  f.ME_F_LineOut = To_1251(ME_F_LineOut->Edit_Text());
  f.ME_F_ListOut = To_1251(ME_F_ListOut->Edit_Text());
  f.CB_F_In = CB_F_In->isChecked();
  f.CB_F_TypeIn_Index = CB_F_TypeIn->currentIndex();
  f.CB_F_TypeIn = To_1251(CB_F_TypeIn->currentText());
  f.ME_F_LineIn = To_1251(ME_F_LineIn->Edit_Text());
  f.ME_F_ListIn = To_1251(ME_F_ListIn->Edit_Text());
  f.CB_F_Time = CB_F_Time->isChecked();
  f.ME_F_BTime = To_1251(ME_F_BTime->Edit_Text());
  f.ME_F_ETime = To_1251(ME_F_ETime->Edit_Text());
  f.CB_F_Talk = CB_F_Talk->isChecked();
  f.ME_F_BTalk = To_1251(ME_F_BTalk->Edit_Text());
  f.ME_F_ETalk = To_1251(ME_F_ETalk->Edit_Text());
  return f;
}

std::vector<QWidget*> Filter_Box::Tab_Stops() const {
  return {CB_F_Module,  ME_F_Module,  CB_F_State, CB_F_Do,     CB_F_Out,    CB_F_TypeOut,
          ME_F_LineOut, ME_F_ListOut, CB_F_In,    CB_F_TypeIn, ME_F_LineIn, ME_F_ListIn,
          CB_F_Time,    ME_F_BTime,   ME_F_ETime, CB_F_Talk,   ME_F_BTalk,  ME_F_ETalk};
}

void Filter_Box::L_Filter_Click() { setFocus(Qt::MouseFocusReason); }

void Filter_Box::L_Filter_DblClick() {
  Panel_Fold();
  CB_F_Out->setFocus(Qt::MouseFocusReason);
}

void Filter_Box::P_Filter_Click() { CB_F_Out->setFocus(Qt::MouseFocusReason); }
