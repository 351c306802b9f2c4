/*
 * Holds the call grid, its model and the find bar, and shares the panel's height between grid and
 * bar. Searches from the bar and from the menu meet in Find, which has the grid search and hands
 * the answer to the bar. Whenever the bar appears or goes, Fit_Grid has to run again, since it
 * reads the bar's visibility.
 */
#include "windows/main/table_box.h"

#include <algorithm>

#include "edge/call_table_model.h"
#include "windows/main/call_grid.h"
#include "windows/main/find_bar.h"
#include "windows/shared/window_fonts.h"

Table_Box::Table_Box(QWidget* client)
    : Titled_Panel(client, "P_Table", "L_Table", QStringLiteral("Состоявшиеся звонки"), false, 344) {
  SG_Call = new Call_Grid(this);
  SG_Call->setObjectName(QStringLiteral("SG_Call"));
  SG_Call->setFont(Mono_Font());
  SG_Call->setGeometry(1, 17, 1014, 326);
  Table_Model = new Call_Table_Model(this);
  P_Find = new Find_Bar(this);
  connect(SG_Call, &Call_Grid::Title_Clicked, this, &Table_Box::Title_Clicked);
  connect(P_Find, &Find_Bar::Find_Wanted, this, &Table_Box::Find);
  connect(P_Find, &Find_Bar::Closed, this, &Table_Box::Find_Closed);
  connect(Title(), &Click_Label::Click, this, &Table_Box::L_Table_Click);
  connect(Title(), &Click_Label::Dbl_Click, this, &Table_Box::L_Table_DblClick);
}

void Table_Box::Table_Setup() {
  Table_Model->Table_Setup();
  SG_Call->Set_Table(Table_Model);
}

// The 18 is the 17 pixels above the grid plus one below. At height 344 without the bar the grid
// gets 326; an open bar takes its height from that and starts where the grid ends. The clamps keep
// sizes from going negative in a small window.
void Table_Box::Fit_Grid(int width) {
  const int bar = P_Find->isVisible() ? Find_Bar::Bar_Height : 0;
  SG_Call->setGeometry(1, 17, std::max(0, width - 2), std::max(0, height() - 18 - bar));
  if (bar > 0) P_Find->setGeometry(1, std::max(17, height() - 1 - bar), std::max(0, width - 2), bar);
}

void Table_Box::Grid_Focus(Qt::FocusReason reason) { SG_Call->setFocus(reason); }

std::vector<QWidget*> Table_Box::Tab_Stops() const { return {SG_Call}; }

void Table_Box::L_Table_Click() { SG_Call->setFocus(Qt::MouseFocusReason); }
void Table_Box::L_Table_DblClick() { SG_Call->setFocus(Qt::MouseFocusReason); }

void Table_Box::Find_Open() {
  const bool was_open = P_Find->isVisible();
  P_Find->Open();
  if (!was_open) Fit_Grid(width());
}

void Table_Box::Find_Next(bool forward) {
  if (P_Find->Text().isEmpty()) {
    Find_Open();
    return;
  }
  if (!P_Find->isVisible()) {  // shown for its answer; the focus stays where it is
    P_Find->show();
    Fit_Grid(width());
  }
  Find(P_Find->Text(), forward, false);
}

void Table_Box::Find(const QString& text, bool forward, bool include_current) {
  P_Find->Show_Found(SG_Call->Find(text, forward, include_current));
}

// The grid regains the room only if the bar is already hidden when this runs.
void Table_Box::Find_Closed() {
  Fit_Grid(width());
  SG_Call->setFocus(Qt::OtherFocusReason);
}

// The slot is compared by address and never read, so a pointer no longer in the table just gives
// false. Its position in the snapshot serves as the grid row.
bool Table_Box::Show_Record(const Record_Slot* slot) {
  const std::vector<const Record_Slot*>& rows = Table_Model->Snapshot();
  const auto found = std::find(rows.begin(), rows.end(), slot);
  if (slot == nullptr || found == rows.end()) return false;
  SG_Call->Show_Row(static_cast<int>(found - rows.begin()));
  SG_Call->setFocus(Qt::OtherFocusReason);
  return true;
}
