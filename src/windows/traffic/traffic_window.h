#pragma once
// The window "Нагрузка": the traffic of the calls in the table drawn as charts (by
// hour of day, stacked by call type, with the busy hour shaded; by day), the figures
// beside them, and three commands: save the charts as a PNG image under a title, copy
// the traffic report as text, export the tables and figures as an Excel workbook. It
// is not modal; opening it again recomputes it, Escape closes it.
// Numbers are written in the interface's locale (Interface_Locale) in the charts, and
// with the decimal comma of the texts (Text_Decimal_Point) in the figures, the picture's
// title and the copied text.
#include <QImage>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "processing/traffic.h"
#include "windows/shared/memory_guard.h"

class QAreaSeries;
class QBarCategoryAxis;
class QBarSet;
class QChartView;
class QCategoryAxis;
class QLabel;
class QLineSeries;
class QPushButton;
class QStackedBarSeries;
class QValueAxis;
class Call_Table_Model;
class Tariff_Core;
class Xlsx_Export;

class Traffic_Window : public QWidget {
  Q_OBJECT
 public:
  // Created hidden; with the main window as owner it stays above it.
  explicit Traffic_Window(QWidget* owner = nullptr);

  // The traffic of the records the table holds, or while an update or filter job runs
  // (the table is empty then) of the records read so far, over the period of the two
  // pickers' values; nothing when the period is longer than Traffic_Max_Days days.
  static std::optional<Traffic_Result> Traffic_Now(const Tariff_Core& core, const Call_Table_Model& table,
                                                   double period_start, double period_end);

  // Computes Traffic_Now, shows it and brings the window up; a period too long for it
  // is refused with a message box, and so is too little memory for it (the window
  // keeps what it showed).
  void Open(const Tariff_Core& core, const Call_Table_Model& table, double period_start, double period_end);
  // Shows a computed traffic.
  void Show_Traffic(const Traffic_Result& traffic);
  const Traffic_Result& Traffic() const { return Shown; }

  // The report as text (UTF-8), as "Копировать" puts it on the clipboard.
  QString Report_Text() const;
  // The title of the saved picture: the period, the busy hour and the lines needed.
  QString Image_Title() const;
  // The saved picture: the title above both charts.
  QImage Image() const;
  // Writes Image as a PNG file; on failure the error box says why and the result is
  // false.
  bool Save_Image(const QString& path);

  // --- controls ---
  QChartView* Hour_View = nullptr;
  QChartView* Day_View = nullptr;
  QStackedBarSeries* Hour_Series = nullptr;
  std::array<QBarSet*, Traffic_Type_Count> Hour_Sets{};  // by Traffic_Type
  QBarCategoryAxis* Hour_Axis = nullptr;                 // the bars' places, not shown
  QValueAxis* Hour_Clock_Axis = nullptr;                 // clock time 0..24 hours, under the bars
  QValueAxis* Hour_Erlang_Axis = nullptr;
  // The busy hour as a shaded band over clock time; the second part is used when it
  // runs past midnight.
  std::array<QAreaSeries*, 2> Busy_Band{};
  QLabel* Hour_Legend = nullptr;  // the call types' colours and the busy hour's, under the chart
  QLineSeries* Day_Series = nullptr;
  QCategoryAxis* Day_Axis = nullptr;  // day k of the period at k
  QValueAxis* Day_Erlang_Axis = nullptr;
  QLabel* Figures = nullptr;
  QPushButton* Save_Button = nullptr;
  QPushButton* Copy_Button = nullptr;
  QPushButton* Xlsx_Button = nullptr;
  // "Экспорт в Excel..." (its dialog, the name chosen last).
  Xlsx_Export* Export_Xlsx = nullptr;

  // The file dialog and the message box of errors, replaceable so that tests need no user.
  // Save_Dialog_Run returns the chosen file name, empty when cancelled.
  std::function<QString()> Save_Dialog_Run;
  std::function<void(const QString& message)> Error_Box;

  void Save_Click();
  void Copy_Click();
  void Xlsx_Click();

  // Test hook: the computation in Open, the saving and the copying each pass this
  // trap once (Memory_Trap).
  void Fail_Memory_After(long passes) { Trap.Fail_After(passes); }

 private:
  void Build_Hour_Chart();
  void Build_Day_Chart();
  void Show_Hours(const Traffic_Result& traffic);
  void Show_Days(const Traffic_Result& traffic);
  // Shows an error in a message box (Error_Box when set).
  void Tell(const QString& message);

  Traffic_Result Shown;
  QWidget* Charts = nullptr;
  Memory_Trap Trap;
};
