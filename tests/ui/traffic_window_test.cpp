// The window "Нагрузка": opened from the main window's menu after an update and during
// one; its charts hold the computed traffic; saving the image and copying the text.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLineSeries>
#include <QtCharts/QValueAxis>
#include <cmath>
#include <filesystem>
#include <memory>

#include "common/day_files.h"
#include "common/find_child.h"
#include "common/main_window_test.h"
#include "data/date_time.h"
#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "edge/report_text_qt.h"
#include "output/text/traffic_text.h"
#include "sample_days.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/speed_button.h"
#include "windows/traffic/traffic_window.h"

using namespace test_files;

namespace traffic_window_test {
namespace {

QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

// Starts each test with three days of 300 sample calls on disk, the form shown and the pickers set
// to those days. No job has run yet: the table stays empty until a test clicks SB_Update, which
// the empty-table test relies on.
class Traffic_Window_Test : public Main_Window_Test {
 protected:
  // The base SetUp comes first, and the day files are written before the form is opened.
  void SetUp() override {
    Main_Window_Test::SetUp();
    Sample_Options options;
    options.Calls_Per_Day = 300;
    options.Seed = 7;
    Write_Sample_Days(Days, Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3), options);
    Open_Form();
    Form->show();
    Set_Period(Encode_Date(2024, 3, 1), Encode_Date(2024, 3, 3));
  }

  // The traffic that the window should show: the table's records over the pickers' period.
  Traffic_Result Expected(const std::vector<const Record_Slot*>& records) {
    // Calls the calculation directly, so these tests check that the window shows its result, not
    // that the calculation itself is right.
    return Traffic_Compute(records, *Traffic_Period_Of(Child<Date_Picker>(*Form, "DTP_Start")->Value(),
                                                       Child<Date_Picker>(*Form, "DTP_End")->Value()));
  }

  // Ticks from 0 at 1, 2 or 5 times a power of ten, up to a top at or above the largest value.
  static void Expect_Round_Ticks(const QValueAxis& axis, double largest) {
    EXPECT_EQ(axis.tickType(), QValueAxis::TicksDynamic);
    EXPECT_EQ(axis.tickAnchor(), 0);
    EXPECT_EQ(axis.min(), 0);
    const double step = axis.tickInterval();
    // Divides the step by the power of ten at or below it. A step of 20 gives 20 / 10 = 2; a step
    // of 0.5 has a logarithm of about -0.3, rounded down to -1, so 0.5 / 0.1 = 5.
    const double mantissa = step / std::pow(10.0, std::floor(std::log10(step)));
    EXPECT_TRUE(std::abs(mantissa - 1) < 1e-9 || std::abs(mantissa - 2) < 1e-9 || std::abs(mantissa - 5) < 1e-9)
        << step;
    // The top is a whole number of steps, so the last tick falls exactly on it: a top of 8 with a
    // step of 2 gives 4.
    EXPECT_NEAR(axis.max() / step, std::round(axis.max() / step), 1e-9) << axis.max() << " " << step;
    EXPECT_GE(axis.max(), largest);
    // No needless empty step above the data: for a largest value of 7.3 and a step of 2, a top of
    // 8 passes and 10 does not. When the largest value is itself a tick, the tolerance also admits
    // the next one, so 8 allows 10.
    EXPECT_LT(axis.max(), largest + step + 1e-9);
  }

  // Compares the charts, their axes and the figures label with one computed result. It needs
  // traffic in that result, because it expects two points in the busy hour's band, and an empty
  // table leaves the band without points.
  static void Expect_Charts_Hold(const Traffic_Window& w, const Traffic_Result& t) {
    for (int type = 0; type < Traffic_Type_Count; ++type) {
      // The sizes are asserted before indexing. Note the opposite index order: the window keeps
      // one bar set per type with 24 hours in it, the result keeps the types inside each hour.
      ASSERT_EQ(w.Hour_Sets[type]->count(), 24);
      for (int h = 0; h < 24; ++h)
        EXPECT_DOUBLE_EQ(w.Hour_Sets[type]->at(h), t.Hour_Erlangs[h][type]) << type << " " << h;
    }
    const QList<QPointF> days = w.Day_Series->points();
    ASSERT_EQ(days.size(), static_cast<qsizetype>(t.Days.size()));
    for (size_t k = 0; k < t.Days.size(); ++k) {
      // A day's x is its index from 0, not its date; the dates appear as labels on Day_Axis.
      EXPECT_DOUBLE_EQ(days[k].x(), static_cast<double>(k));
      EXPECT_DOUBLE_EQ(days[k].y(), t.Days[k].Erlang_Hours) << k;
    }
    // The busy hour's band over clock time, hours 0..24 under the bars.
    const QList<QPointF> band = w.Busy_Band[0]->upperSeries()->points();
    ASSERT_EQ(band.size(), 2);
    // Busy_Start is in minutes from midnight and the axis in hours, so a start at 630 lies at
    // 10.5, between two whole hours.
    EXPECT_DOUBLE_EQ(band[0].x(), t.Busy_Start / 60.0);
    EXPECT_EQ(w.Hour_Clock_Axis->min(), 0);
    EXPECT_EQ(w.Hour_Clock_Axis->max(), 24);
    EXPECT_EQ(w.Hour_Clock_Axis->tickInterval(), 2);
    EXPECT_EQ(w.Hour_Clock_Axis->minorTickCount(), 1);  // a tick every whole hour
    double hour_top = 0, day_top = 0;
    // The axis is measured against each hour's total, not against the value of a single type.
    for (double erlangs : t.Hour_Total_Erlangs) hour_top = std::max(hour_top, erlangs);
    for (const Traffic_Day& d : t.Days) day_top = std::max(day_top, d.Erlang_Hours);
    Expect_Round_Ticks(*w.Hour_Erlang_Axis, hour_top);
    Expect_Round_Ticks(*w.Day_Erlang_Axis, day_top);
    const QString figures = w.Figures->text();
    EXPECT_TRUE(
        figures.contains(Q("Час наибольшей нагрузки: ") + QString::fromStdString(Traffic_Clock_Text(t.Busy_Start))))
        << figures.toStdString();
    EXPECT_TRUE(figures.contains(Q("Линий при потерях 1 %: ") + QString::number(t.Lines_1)));
    EXPECT_TRUE(figures.contains(Q("Линий при потерях 5 %: ") + QString::number(t.Lines_5)));
    EXPECT_TRUE(figures.contains(Q("разговоров: ") + QString::number(t.Peak_Calls)));
  }
};

// Fixes the order, the texts with their & shortcuts and the number of entries, so adding a menu
// entry means changing this test too.
TEST_F(Traffic_Window_Test, Menu_Analysis_Follows_File) {
  const QList<QAction*> menus = Form->menuBar()->actions();
  ASSERT_EQ(menus.size(), 4);
  EXPECT_EQ(menus[0]->text(), Q("&Файл"));
  EXPECT_EQ(menus[1]->text(), Q("&Правка"));
  EXPECT_EQ(menus[2]->text(), Q("&Задание"));
  EXPECT_EQ(menus[3]->text(), Q("&Анализ"));
  ASSERT_EQ(Child<QMenu>(*Form, "N30")->actions().size(), 3);
  EXPECT_EQ(Child<QMenu>(*Form, "N30")->actions()[0]->text(), Q("&Нагрузка..."));
  EXPECT_EQ(Child<QMenu>(*Form, "N30")->actions()[1]->text(), Q("&Стоимость звонков..."));
  EXPECT_EQ(Child<QMenu>(*Form, "N30")->actions()[2]->text(), Q("&Подозрительные звонки..."));
  // "&Отчет", "&Экспорт в CSV...", "Экспорт в &Excel...", "&Папка с данными...", "&Выход"
  EXPECT_EQ(Child<QMenu>(*Form, "N1")->actions().size(), 5);
}

TEST_F(Traffic_Window_Test, Opens_After_An_Update_With_The_Computed_Series) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  // Three days of 300 calls. Asserted, because the comparisons below would say little about a
  // table that was not filled.
  ASSERT_GE(Form->Table_Model().Snapshot().size(), 900u);
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), Q("Нагрузка"));
  // The main window stays usable while the traffic window is open.
  EXPECT_EQ(w->windowModality(), Qt::NonModal);
  EXPECT_TRUE(Form->isEnabled());

  const Traffic_Result t = Expected(Form->Table_Model().Snapshot());
  EXPECT_EQ(w->Traffic().Records, static_cast<int64_t>(Form->Table_Model().Snapshot().size()));
  EXPECT_EQ(t.Days.size(), 3u);
  EXPECT_EQ(w->Day_Axis->categoriesLabels(), (QStringList{"01.03", "02.03", "03.03"}));
  // Expect_Charts_Hold needs a busy hour with traffic in it.
  EXPECT_GT(t.Busy_Erlangs, 0);
  Expect_Charts_Hold(*w, t);

  // "Копировать": the traffic report as text.
  w->Copy_Button->click();
  const QString copied = QGuiApplication::clipboard()->text();
  EXPECT_EQ(copied, w->Report_Text());
  EXPECT_TRUE(copied.startsWith(Q("Нагрузка за период: 01.03.2024-03.03.2024, суток: 3\n"))) << copied.toStdString();

  // The interface's decimal separator, a comma in Russian, in the charts, the figures
  // and the copied text alike.
  const QString comma = Interface_Locale().decimalPoint();
  // Asserted first: with a point as the separator, the replacement below would change nothing and
  // the checks would prove nothing.
  ASSERT_EQ(comma, Q(","));
  for (const QChartView* view : {w->Hour_View, w->Day_View}) {
    EXPECT_TRUE(view->chart()->localizeNumbers());
    EXPECT_EQ(view->chart()->locale().decimalPoint(), comma);
  }
  // QString::number writes a point under any locale, so the expected text gets its comma here:
  // 12.345 becomes "12,345".
  const QString busy = QString::number(t.Busy_Erlangs, 'f', 3).replace(u'.', comma);
  EXPECT_TRUE(w->Figures->text().contains(busy + Q(" Эрл"))) << w->Figures->text().toStdString();
  EXPECT_TRUE(copied.contains(Q(", ") + busy + Q(" Эрл\n"))) << copied.toStdString();
  // No figure with three decimals kept its point. Dates do not match: in "01.03.2024" four digits
  // follow the last point, so there is no word boundary after the third.
  EXPECT_FALSE(copied.contains(QRegularExpression(QStringLiteral("\\d\\.\\d{3}\\b"))));

  // Opening again reuses the window and recomputes.
  Child<QAction>(*Form, "N31")->trigger();
  EXPECT_EQ(Form->Form_Traffic(), w);
}

TEST_F(Traffic_Window_Test, During_An_Update_Covers_The_Records_Read_So_Far) {
  Form->Core().Set_Tick_Budget(std::chrono::microseconds(0));  // one day a tick
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Form->Timer_Do_Timer();
  Form->Timer_Do_Timer();
  // Two ticks at one day each leave the third day unread, so the job is still running when the
  // window is opened.
  ASSERT_EQ(Form->Core().Job_State(), jsUpdate);
  ASSERT_GT(Form->Core().List().Count, 0);
  // The table holds nothing during the update, so the records counted below can only come from the
  // core's list.
  ASSERT_TRUE(Form->Table_Model().Snapshot().empty());
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Traffic().Records, Form->Core().List().Count);
  std::vector<const Record_Slot*> read;
  Form->Core().List().Walk([&](const Record_Slot* slot) { read.push_back(slot); });
  Expect_Charts_Hold(*w, Expected(read));
  // Runs the job to its end, so that the test does not finish in the middle of an update.
  Tick_To_Idle();
}

TEST_F(Traffic_Window_Test, Empty_Table_Shows_No_Traffic) {
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->Traffic().Records, 0);
  for (int h = 0; h < 24; ++h) EXPECT_EQ(w->Hour_Sets[Tt_Internal]->at(h), 0);
  // Without traffic the band has no points at all, rather than a band starting at midnight.
  EXPECT_TRUE(w->Busy_Band[0]->upperSeries()->points().isEmpty());
  // It says so, instead of a busy hour "00:00-01:00" and losses at 0 lines.
  const QString figures = w->Figures->text();
  EXPECT_TRUE(figures.endsWith(Q("\nНет звонков за период"))) << figures.toStdString();
  EXPECT_FALSE(figures.contains(Q("Час наибольшей нагрузки")));
  EXPECT_FALSE(figures.contains(Q("Потери при")));
  EXPECT_TRUE(w->Image_Title().endsWith(Q("\nНет звонков за период")));
}

TEST_F(Traffic_Window_Test, A_Period_Too_Long_Is_Refused_With_A_Message) {
  // Opened first with the valid three-day period, both to have a window whose Error_Box can be
  // replaced and to have a result that the refusal must leave alone.
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  QStringList errors;
  // Collects the messages in place of a box that would wait for an answer.
  w->Error_Box = [&](const QString& message) { errors << message; };
  Set_Period(Encode_Date(100, 1, 1), Encode_Date(9999, 12, 31));
  Child<QAction>(*Form, "N31")->trigger();
  ASSERT_EQ(errors.size(), 1);
  // Stops at the first digit of the limit, so the test does not depend on the exact number of
  // days.
  EXPECT_TRUE(errors[0].startsWith(Q("Нагрузка рассчитывается за период не длиннее 1"))) << errors[0].toStdString();
  EXPECT_EQ(w->Traffic().Period.Days, 3);  // what it showed before
}

TEST_F(Traffic_Window_Test, Saves_The_Charts_As_Png) {
  Child<Speed_Button>(*Form, "SB_Update")->click();
  Tick_To_Idle();
  Child<QAction>(*Form, "N31")->trigger();
  Traffic_Window* w = Form->Form_Traffic();
  ASSERT_NE(w, nullptr);
  const QString path = QString::fromStdString(Temp.File("traffic.png"));
  // Stands in for the file dialog and answers with the path at once.
  w->Save_Dialog_Run = [&] { return path; };
  QStringList errors;
  w->Error_Box = [&](const QString& message) { errors << message; };
  w->Save_Button->click();
  EXPECT_TRUE(errors.isEmpty());
  const std::string bytes = Read_File(path.toStdString());
  ASSERT_GT(bytes.size(), 8u);
  // The eight bytes of the PNG signature, which show that the file really is a PNG and not merely
  // named so.
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // The picture: a title with the period, the busy hour and the lines needed for the
  // highest of the three busy-hour figures (which one is said), above both charts.
  const Traffic_Result& t = w->Traffic();
  const Traffic_Sizing sizing = Traffic_Sizing_Of(t, Traffic_Highest(t));
  // The busy hour is one of the figures that the highest is chosen from, so the result cannot be
  // below it.
  EXPECT_GE(sizing.Erlangs, t.Busy_Erlangs);
  // The arg calls bind to the last literal only, before the pieces are joined. The percent signs
  // in "1 %:" and "5 %:" are left alone because no digit follows them.
  EXPECT_EQ(w->Image_Title(),
            Q("Нагрузка за период: 01.03.2024-03.03.2024, суток: 3\nЧас наибольшей нагрузки: ") +
                QString::fromStdString(Traffic_Clock_Text(t.Busy_Start)) + u'-' +
                QString::fromStdString(Traffic_Clock_Text(t.Busy_Start + 60)) + Q(", ") +
                QString::number(t.Busy_Erlangs, 'f', 3).replace(u'.', u',') +
                Q(" Эрл\nЛиний при потерях 1 %: %1, при потерях 5 %: %2 (по наибольшей нагрузке: %3, %4 Эрл)")
                    .arg(sizing.Lines_1)
                    .arg(sizing.Lines_5)
                    .arg(From_1251(Traffic_Basis_Name(Traffic_Highest(t))))
                    .arg(QString::number(sizing.Erlangs, 'f', 3).replace(u'.', u',')));
  const QImage image(path);
  const int charts_height = w->Hour_View->height() + w->Day_View->height();
  EXPECT_EQ(image.width(), w->Hour_View->width());
  // The title has three lines, so the band above the charts must be taller than three lines of
  // text.
  EXPECT_GT(image.height(), charts_height + 3 * w->fontMetrics().height());
  EXPECT_EQ(image.size(), w->Image().size());
  // The title's text is drawn: dark pixels in the band above the charts.
  int dark = 0;
  // Scans only the title band, the rows left when both charts' heights are taken off. A pixel
  // counts as dark below 100 on the grey scale of 0 to 255.
  for (int y = 0; y < image.height() - charts_height; ++y)
    for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
  EXPECT_GT(dark, 200);

  // A folder that does not exist: the error box says so in a Russian sentence with the
  // system's reason; nothing is written.
  const QString bad = QString::fromStdString(Temp.File("missing/traffic.png"));
  EXPECT_FALSE(w->Save_Image(bad));
  // The list was still empty after the successful save, so the one message comes from this
  // attempt.
  ASSERT_EQ(errors.size(), 1);
  EXPECT_TRUE(errors[0].startsWith(Q("Не удается создать файл \"") + bad + Q("\". "))) << errors[0].toStdString();
  // Longer than the fixed sentence plus the path, so some reason follows it; its wording depends
  // on the system and is not compared.
  EXPECT_GT(errors[0].size(), Q("Не удается создать файл \"\". ").size() + bad.size());
  EXPECT_FALSE(QFileInfo::exists(bad));
}

}  // namespace
}  // namespace traffic_window_test
