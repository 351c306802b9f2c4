#pragma once
// The charges window's tables: the summary above four tabs, "Абоненты" (with the find
// box for a number or a name), "Направления", "Отделы" (enabled with a directory) and
// "Без тарифа", each a Charges_Table_Model in a view that sorts by a click on a title.
// They draw their cells from the shown outcome when the views ask, in the orders the
// worker computed.
#include <QString>
#include <QWidget>

#include "windows/charges/charges_shown.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class QTableView;
class Charges_Table_Model;

class Charges_Tables : public QWidget {
 public:
  // shown: what the window shows, which the tables refer to.
  Charges_Tables(Charges_Shown& shown, QWidget* parent);

  // The shown outcome in the tables, the tabs and the summary (the tables take its
  // orders).
  void Show();
  // No table refers to the outcome any more (before it goes).
  void Clear();

  // The next subscriber row (after the current one, round the end) whose number
  // starts with the text or whose name contains it, letter case aside; selects it and
  // returns its table row, or -1.
  int Find_Next(const QString& text);

 private:
  QTableView* New_Table(Charges_Table_Model* model, const char* name, const char* model_name);
  void Show_Subscribers();
  void Show_Directions();
  void Show_Departments();
  void Show_Unrated();

  Charges_Shown& Shown;
  QLabel* Summary = nullptr;
  QTabWidget* Tabs = nullptr;
  QLineEdit* Find_Edit = nullptr;
  QTableView* Subscriber_View = nullptr;
  Charges_Table_Model* Subscriber_Model = nullptr;
  Charges_Table_Model* Direction_Model = nullptr;
  Charges_Table_Model* Department_Model = nullptr;
  Charges_Table_Model* Unrated_Model = nullptr;
};
