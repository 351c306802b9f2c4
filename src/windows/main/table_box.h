#pragma once
// The table panel, P_Table "Состоявшиеся звонки": the call table SG_Call over its
// model, filling the panel below the title strip, and the find bar P_Find along the
// panel's bottom edge while it is open.
#include <vector>

#include "windows/shared/titled_panel.h"

class Call_Grid;
class Record_Slot;
class Call_Table_Model;
class Find_Bar;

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

  // The find bar opened (or, when open, its text selected) with the focus in it.
  void Find_Open();
  // The next (forward) or previous row holding the find bar's text; with no text yet,
  // the bar is opened instead.
  void Find_Next(bool forward);
  // The row presenting this record (read order or a grouping sort's) becomes the
  // current row, selected and in view, the focus in the table; false when no row
  // presents it.
  bool Show_Record(const Record_Slot* slot);

 signals:
  // A click on a column title of the table.
  void Title_Clicked(int column);

 private:
  Call_Grid* SG_Call = nullptr;
  Call_Table_Model* Table_Model = nullptr;
  Find_Bar* P_Find = nullptr;

  void Find(const QString& text, bool forward, bool include_current);
  void Find_Closed();

  void L_Table_Click();
  void L_Table_DblClick();
};
