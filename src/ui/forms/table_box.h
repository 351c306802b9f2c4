#pragma once
// The table panel, P_Table "Состоявшиеся звонки": the call table SG_Call over its
// model, filling the panel below the title strip.
#include <vector>

#include "ui/forms/titled_panel.h"

class Call_Grid;
class Call_Table_Model;

class Table_Box : public Titled_Panel {
  Q_OBJECT
 public:
  explicit Table_Box(QWidget* client);

  Call_Table_Model& Model() const { return *Table_Model; }
  // The model's title row and empty row, shown by the grid.
  void Table_Setup();
  // Stretches the grid over the panel below the title strip.
  void Fit_Grid(int width);
  void Grid_Focus(Qt::FocusReason reason);
  std::vector<QWidget*> Tab_Stops() const override;

 private:
  Call_Grid* SG_Call = nullptr;
  Call_Table_Model* Table_Model = nullptr;

  void L_Table_Click();
  void L_Table_DblClick();
};
