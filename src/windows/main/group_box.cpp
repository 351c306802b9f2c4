#include "windows/main/group_box.h"

#include <QCheckBox>

Group_Box::Group_Box(QWidget* client)
    : Titled_Panel(client, "P_Group", "L_Group", QStringLiteral("Группировка и сортировка"), true, 55) {
  CB_G_Index = New_Check("CB_G_Index", QStringLiteral("по порядку"), 8, 19, 81, 17);
  CB_G_Module = New_Check("CB_G_Module", QStringLiteral("модуль"), 96, 19, 65, 17);
  CB_G_Type = New_Check("CB_G_Type", QStringLiteral("тип"), 168, 19, 49, 17);
  CB_G_Do = New_Check("CB_G_Do", QStringLiteral("состояние"), 216, 19, 81, 17);
  CB_G_Break = New_Check("CB_G_Break", QStringLiteral("отбой"), 296, 19, 57, 17);
  CB_G_DataT = New_Check("CB_G_DataT", QStringLiteral("дата соединения"), 8, 35, 113, 17);
  CB_G_TimeT = New_Check("CB_G_TimeT", QStringLiteral("время соединения"), 128, 35, 121, 17);
  CB_G_LineO = New_Check("CB_G_LineO", QStringLiteral("№ лин. вызывающего"), 256, 35, 145, 17);
  CB_G_LineI = New_Check("CB_G_LineI", QStringLiteral("№ лин. вызываемого"), 408, 35, 137, 17);
  Group_Boxes[0] = CB_G_Index;
  Group_Boxes[1] = CB_G_Module;
  Group_Boxes[2] = CB_G_Type;
  Group_Boxes[3] = CB_G_Do;
  Group_Boxes[4] = CB_G_Break;
  Group_Boxes[8] = CB_G_DataT;
  Group_Boxes[9] = CB_G_TimeT;
  Group_Boxes[11] = CB_G_LineO;
  Group_Boxes[14] = CB_G_LineI;

  connect(Title(), &Click_Label::Click, this, &Group_Box::L_Group_Click);
  connect(Title(), &Click_Label::Dbl_Click, this, &Group_Box::L_Group_DblClick);
  connect(this, &Click_Panel::Click, this, &Group_Box::P_Group_Click);
}

std::array<bool, 16> Group_Box::Group_Checks() const {
  std::array<bool, 16> checks{};
  for (size_t c = 0; c < checks.size(); ++c) checks[c] = Group_Boxes[c] && Group_Boxes[c]->isChecked();
  return checks;
}

bool Group_Box::Check_Only(int column) {
  if (column < 0 || column >= static_cast<int>(Group_Boxes.size()) || !Group_Boxes[column]) return false;
  for (QCheckBox* box : Group_Boxes)
    if (box) box->setChecked(box == Group_Boxes[column]);
  return true;
}

std::vector<QWidget*> Group_Box::Tab_Stops() const {
  return {CB_G_Index, CB_G_Module, CB_G_Type, CB_G_Do, CB_G_Break, CB_G_DataT, CB_G_TimeT, CB_G_LineO, CB_G_LineI};
}

void Group_Box::L_Group_Click() { setFocus(Qt::MouseFocusReason); }

void Group_Box::L_Group_DblClick() {
  Panel_Fold();
  CB_G_Module->setFocus(Qt::MouseFocusReason);
}

void Group_Box::P_Group_Click() { CB_G_Module->setFocus(Qt::MouseFocusReason); }
