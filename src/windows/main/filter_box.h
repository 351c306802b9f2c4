#pragma once
// The filter panel, P_Filter "Фильтр": the conditions of a filter job (module, state,
// calling and called set, time of the call, length of the talk), each switched on by
// its CB_F_* box, built from the vocabulary in edge/filter_panel.h. It folds.
// While the table's rows were read without the filter (an update job, or no job yet)
// and a condition is checked, the title strip says so beside its title
// (L_Filter_State): the table is not filtered until a filter job runs.
#include <vector>

#include "processing/filter.h"
#include "windows/shared/titled_panel.h"

class Filter_Box : public Titled_Panel {
  Q_OBJECT
 public:
  explicit Filter_Box(QWidget* client);

  // The panel's current values, as a filter job reads them (Windows-1251).
  Filter_Settings Filter_Values() const;
  std::vector<QWidget*> Tab_Stops() const override;
  // An update job (false) or a filter job (true) has started: the table's rows are
  // read without or with the filter.
  void Set_Table_Filtered(bool filtered);
  // What the title strip says beside its title: empty, or that the filter is set but
  // the table is not filtered.
  QString Filter_State_Text() const;

 private:
  QCheckBox* CB_F_Module = nullptr;
  Masked_Edit* ME_F_Module = nullptr;
  QCheckBox* CB_F_State = nullptr;
  QComboBox* CB_F_Do = nullptr;
  QCheckBox* CB_F_Out = nullptr;
  QComboBox* CB_F_TypeOut = nullptr;
  Masked_Edit* ME_F_LineOut = nullptr;
  Masked_Edit* ME_F_ListOut = nullptr;
  QCheckBox* CB_F_In = nullptr;
  QComboBox* CB_F_TypeIn = nullptr;
  Masked_Edit* ME_F_LineIn = nullptr;
  Masked_Edit* ME_F_ListIn = nullptr;
  QCheckBox* CB_F_Time = nullptr;
  Click_Label* Label9 = nullptr;
  Masked_Edit* ME_F_BTime = nullptr;
  Click_Label* Label8 = nullptr;
  Masked_Edit* ME_F_ETime = nullptr;
  QCheckBox* CB_F_Talk = nullptr;
  Click_Label* Label11 = nullptr;
  Masked_Edit* ME_F_BTalk = nullptr;
  Click_Label* Label12 = nullptr;
  Masked_Edit* ME_F_ETalk = nullptr;

  QLabel* L_Filter_State = nullptr;
  bool Table_Filtered = false;

  void Build_Sets();
  void Build_State();
  void Show_Filter_State();
  void Build_Times();
  void L_Filter_Click();
  void L_Filter_DblClick();
  void P_Filter_Click();
};
