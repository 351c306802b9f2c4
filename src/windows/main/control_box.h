#pragma once
// The control panel, P_Control "Информация о звонках": the period (DTP_Start,
// DTP_End), the four speed buttons that start and stop the jobs (SB_Update,
// SB_Filter, SB_Sort, SB_Stop) and the job's progress bar (PB_Do). The buttons only
// report their clicks; the window starts the jobs.
#include <vector>

#include "windows/shared/titled_panel.h"

class QProgressBar;
class Date_Picker;
class Speed_Button;

class Control_Box : public Titled_Panel {
  Q_OBJECT
 public:
  explicit Control_Box(QWidget* client);

  // Both pickers to the date and time of day of now.
  void Dates_Now();
  // Full date-time values of DTP_Start and DTP_End.
  double Period_Start() const;
  double Period_End() const;
  // PB_Do: minimum, maximum, position.
  void Show_Progress(int min, int max, int position);
  // running: SB_Update, SB_Filter and SB_Sort disabled, SB_Stop enabled; not running:
  // the reverse.
  void Set_Job_Running(bool running);
  std::vector<QWidget*> Tab_Stops() const override;

 signals:
  void Update_Clicked();
  void Filter_Clicked();
  void Sort_Clicked();
  void Stop_Clicked();

 private:
  Click_Label* Label4 = nullptr;
  Click_Label* Label7 = nullptr;
  Date_Picker* DTP_Start = nullptr;
  Click_Label* Label1 = nullptr;
  Date_Picker* DTP_End = nullptr;
  Speed_Button* SB_Update = nullptr;
  Speed_Button* SB_Filter = nullptr;
  Speed_Button* SB_Sort = nullptr;
  Speed_Button* SB_Stop = nullptr;
  QProgressBar* PB_Do = nullptr;

  Date_Picker* New_Picker(const char* name, int left);
  Speed_Button* New_Button(const char* name, const QString& text, const QString& hint, int left);
  void L_Control_Click();
  void P_Control_Click();
};
