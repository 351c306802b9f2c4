#pragma once
// The grouping panel, P_Group "Группировка и сортировка": the nine CB_G_* boxes of the
// call-table columns a sort job orders by. It folds.
#include <array>
#include <vector>

#include "windows/shared/titled_panel.h"

class Group_Box : public Titled_Panel {
  Q_OBJECT
 public:
  explicit Group_Box(QWidget* client);

  // The boxes by call-table column: checked or not; columns without a box unchecked.
  std::array<bool, 16> Group_Checks() const;
  // Only the box of call-table column `column` checked; false (nothing changed) when
  // the column has no box.
  bool Check_Only(int column);
  std::vector<QWidget*> Tab_Stops() const override;

 private:
  QCheckBox* CB_G_Index = nullptr;
  QCheckBox* CB_G_Module = nullptr;
  QCheckBox* CB_G_Type = nullptr;
  QCheckBox* CB_G_Do = nullptr;
  QCheckBox* CB_G_Break = nullptr;
  QCheckBox* CB_G_DataT = nullptr;
  QCheckBox* CB_G_TimeT = nullptr;
  QCheckBox* CB_G_LineO = nullptr;
  QCheckBox* CB_G_LineI = nullptr;
  // The nine boxes by call-table column (others none).
  std::array<QCheckBox*, 16> Group_Boxes{};

  void L_Group_Click();
  void L_Group_DblClick();
  void P_Group_Click();
};
