#pragma once
// One of the main window's five panels: a Click_Panel with a title strip along its top
// edge (a light-blue label, the panel's L_* name). The panels that fold (filter,
// grouping, statistics) shrink to their title strip and grow back to the height kept
// in Tag; the window stacks them again when one has folded. The builders make the
// panel's controls, each with its design name as object name.
#include <QString>
#include <vector>

#include "edge/filter_panel.h"
#include "windows/shared/click_label.h"

class QCheckBox;
class QComboBox;
class Masked_Edit;

class Titled_Panel : public Click_Panel {
  Q_OBJECT
 public:
  // The height of a folded panel: its title strip and the border.
  static constexpr int Folded_Height = 19;

  // A panel of the client area, 1016 wide and height high, named name, with the title
  // strip title_name showing text.
  Titled_Panel(QWidget* client, const char* name, const char* title_name, const QString& text, bool bold, int height);

  // Folds the panel to its title strip, or unfolds it to the height kept in Tag.
  void Panel_Fold();
  // Stretches the title strip over the panel's width.
  void Fit_Title(int width);
  // The panel's controls that take the focus by Tab, in their order.
  virtual std::vector<QWidget*> Tab_Stops() const { return {}; }

 signals:
  // The panel has folded or unfolded: the window stacks the panels again.
  void Folded();

 protected:
  Click_Label* Title() const { return Title_Strip; }
  Click_Label* New_Label(const char* name, const QString& text, int left, int top, int width, int height);
  QCheckBox* New_Check(const char* name, const QString& text, int left, int top, int width, int height);
  QComboBox* New_List(const char* name, const Filter_Panel::List_Items& items, int left, int top, int width,
                      int height);
  Masked_Edit* New_Edit(const char* name, const QString& mask, int left, int top, int width, int height);

 private:
  Click_Label* Title_Strip = nullptr;
};
