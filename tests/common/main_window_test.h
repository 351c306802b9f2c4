#pragma once
// A test of the main window (Form) in a folder of its own (Window_Workdir_Test): the
// window is made by Open_Form (Open: also shown, active, at its design size), which keeps it from ending the
// application when it closes, and is destroyed before the folder is; the period of its date pickers, an update job
// ticked to its end, and the table's cells as the window shows them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "common/find_child.h"
#include "common/window_workdir.h"
#include "edge/call_table_model.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"

class Main_Window_Test : public Window_Workdir_Test {
 protected:
  std::unique_ptr<TForm_Main> Form;

  void TearDown() override {
    Form.reset();
    Window_Workdir_Test::TearDown();
  }

  // The window, made but not shown.
  void Open_Form() {
    Form = std::make_unique<TForm_Main>();
    Form->Set_Quit_On_Close(false);
  }

  // The window made, shown and active, its client area at the design size (1016 x 711).
  void Open() {
    Open_Form();
    Form->show();
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    Form->Set_Client_Size(1016, 711);
    QApplication::processEvents();
  }

  void Set_Period(double start, double end) {
    Child<Date_Picker>(*Form, "DTP_Start")->Set_Value(start);
    Child<Date_Picker>(*Form, "DTP_End")->Set_Value(end);
  }

  // The window's timer run until the core's job has ended, at most `ticks` times.
  void Tick_To_Idle(int ticks = 1000) {
    for (int i = 0; i < ticks && Form->Core().Job_State() != jsIdle; ++i) Form->Timer_Do_Timer();
    ASSERT_EQ(Form->Core().Job_State(), jsIdle);
  }

  // The table's cells as the window shows them, titles first.
  std::vector<std::vector<std::string>> Table_Cells() {
    std::vector<std::vector<std::string>> rows(1);
    for (int c = 0; c < 16; ++c)
      rows[0].push_back(Form->Table_Model().headerData(c, Qt::Horizontal).toString().toStdString());
    for (int r = 1; r <= Form->Table_Model().rowCount(); ++r) {
      rows.emplace_back();
      for (int c = 0; c < 16; ++c) rows.back().push_back(Form->Table_Model().Cell_Text(c, r).toStdString());
    }
    return rows;
  }
};
