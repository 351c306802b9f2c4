/*
 * Builds the table panel and passes focus, size and setup on to its grid. The model is created
 * with the panel, but the grid receives it in Table_Setup, after the model has prepared its rows.
 */
#include "ui/forms/table_box.h"

#include <algorithm>

#include "ui/forms/call_grid.h"
#include "ui/forms/window_fonts.h"
#include "ui/qt/call_table_model.h"

Table_Box::Table_Box(QWidget* client)
    : Titled_Panel(client, "P_Table", "L_Table", QStringLiteral("Состоявшиеся звонки"), false, 344) {
  SG_Call = new Call_Grid(this);
  SG_Call->setObjectName(QStringLiteral("SG_Call"));
  SG_Call->setFont(Mono_Font());
  SG_Call->setGeometry(1, 17, 1014, 326);
  Table_Model = new Call_Table_Model(this);
  connect(Title(), &Click_Label::Click, this, &Table_Box::L_Table_Click);
  connect(Title(), &Click_Label::Dbl_Click, this, &Table_Box::L_Table_DblClick);
}

void Table_Box::Table_Setup() {
  Table_Model->Table_Setup();
  SG_Call->Set_Table(Table_Model);
}

// The 17 pixels above the grid and 1 below make 18: a panel 344 high gives a grid of 326. A folded
// panel gives 0, not a negative size.
void Table_Box::Fit_Grid(int width) { SG_Call->setGeometry(1, 17, std::max(0, width - 2), std::max(0, height() - 18)); }

void Table_Box::Grid_Focus(Qt::FocusReason reason) { SG_Call->setFocus(reason); }

std::vector<QWidget*> Table_Box::Tab_Stops() const { return {SG_Call}; }

void Table_Box::L_Table_Click() { SG_Call->setFocus(Qt::MouseFocusReason); }
void Table_Box::L_Table_DblClick() { SG_Call->setFocus(Qt::MouseFocusReason); }
