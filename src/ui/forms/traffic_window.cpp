/*
 * Shows the telephone load of a period as two charts, by hour of day and by day, with a column of
 * figures beside them. Open has Traffic_Now compute a result from the core's list or from the
 * table, and Show_Traffic puts it into series and axes that the constructor built once. The result
 * is also kept in Shown, from which the copied text is made, so the text and the charts describe
 * the same calculation. Saving takes a picture of the charts widget as it is laid out at that
 * moment.
 */
#include "ui/forms/traffic_window.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLegendMarker>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>

#include "processing/tariff_core.h"
#include "ui/qt/call_table_model.h"
#include "ui/qt/code_page.h"
#include "ui/qt/report_text_qt.h"
#include "ui/text/traffic_text.h"

namespace {

// The legend names and colours of the call types, in the order of Traffic_Type.
const std::array<const char*, Traffic_Type_Count> Type_Names{"внутренние", "входящие", "исходящие", "транзитные",
                                                             "прочие"};
const std::array<QColor, Traffic_Type_Count> Type_Colors{
    QColor(70, 130, 180), QColor(230, 140, 40), QColor(60, 160, 90), QColor(150, 90, 170), QColor(150, 150, 150)};

// The date of a day number (days since 30.12.1899).
QDate Day_Date(int64_t day) { return QDate(1899, 12, 30).addDays(day); }

// An axis maximum a little above the largest value, never zero.
double Axis_Top(double largest) { return largest > 0 ? largest * 1.1 : 1.0; }

}  // namespace

// Builds both charts with no data and ends by showing the result of an empty calculation. Shown,
// the axis ranges and the figures are therefore filled before the first Open.
Traffic_Window::Traffic_Window(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Нагрузка"));

  // By hour of day: one stacked bar per clock hour, the busy hour shaded behind.
  auto* hour_chart = new QChart;
  hour_chart->setTitle(QStringLiteral("Нагрузка по часам суток, Эрл (в среднем за сутки периода)"));
  Hour_Series = new QStackedBarSeries;
  for (int t : Traffic_Shown_Order) {  // stacked and listed in the shown order
    Hour_Sets[t] = new QBarSet(QString::fromUtf8(Type_Names[t]));
    Hour_Sets[t]->setColor(Type_Colors[t]);
    Hour_Sets[t]->setBorderColor(Type_Colors[t].darker(120));
    // Show_Traffic uses replace(), which needs a value already at that index, so all 24 hours are
    // created here.
    for (int h = 0; h < 24; ++h) Hour_Sets[t]->append(0.0);
    Hour_Series->append(Hour_Sets[t]);
  }
  Hour_Series->setBarWidth(0.8);
  Hour_Axis = new QBarCategoryAxis;
  for (int h = 0; h < 24; ++h) Hour_Axis->append(QString::number(h));
  Hour_Axis->setTitleText(QStringLiteral("час"));
  Hour_Erlang_Axis = new QValueAxis;
  Hour_Erlang_Axis->setLabelFormat(QStringLiteral("%.2f"));
  Hour_Erlang_Axis->setTitleText(QStringLiteral("Эрл"));
  // Axes and series must be in the chart before attachAxis can join them, hence add first and
  // attach afterwards.
  hour_chart->addAxis(Hour_Axis, Qt::AlignBottom);
  hour_chart->addAxis(Hour_Erlang_Axis, Qt::AlignLeft);
  hour_chart->addSeries(Hour_Series);
  Hour_Series->attachAxis(Hour_Axis);
  Hour_Series->attachAxis(Hour_Erlang_Axis);
  // The busy hour's band lies over the bars, translucent.
  for (size_t i = 0; i < Busy_Band.size(); ++i) {
    // Two areas are needed because the busy hour may run past midnight: one part then ends at 24
    // and the other starts at 0.
    Busy_Band[i] = new QAreaSeries(new QLineSeries, new QLineSeries);
    // An area series does not own its edges: the band does.
    Busy_Band[i]->upperSeries()->setParent(Busy_Band[i]);
    Busy_Band[i]->lowerSeries()->setParent(Busy_Band[i]);
    Busy_Band[i]->setName(QStringLiteral("час наибольшей нагрузки"));
    Busy_Band[i]->setColor(QColor(255, 200, 0, 80));
    Busy_Band[i]->setBorderColor(QColor(200, 120, 0));
    hour_chart->addSeries(Busy_Band[i]);
    Busy_Band[i]->attachAxis(Hour_Axis);
    Busy_Band[i]->attachAxis(Hour_Erlang_Axis);
  }
  hour_chart->legend()->setAlignment(Qt::AlignBottom);
  // Both areas carry the same name, so the legend entry of the second is hidden and the busy hour
  // is listed once.
  hour_chart->legend()->markers(Busy_Band[1]).value(0)->setVisible(false);
  Hour_View = new QChartView(hour_chart);
  Hour_View->setRenderHint(QPainter::Antialiasing);
  Hour_View->setMinimumSize(560, 300);

  // By day: Erlang-hours of each day of the period.
  auto* day_chart = new QChart;
  day_chart->setTitle(QStringLiteral("Нагрузка по суткам, Эрл·ч"));
  Day_Series = new QLineSeries;
  Day_Series->setName(QStringLiteral("все вызовы"));
  Day_Series->setPointsVisible(true);
  day_chart->addSeries(Day_Series);
  Day_Axis = new QCategoryAxis;
  // Puts each label at its own value, directly under the day's point, instead of in the middle of
  // a category.
  Day_Axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  Day_Erlang_Axis = new QValueAxis;
  Day_Erlang_Axis->setLabelFormat(QStringLiteral("%.1f"));
  Day_Erlang_Axis->setTitleText(QStringLiteral("Эрл·ч"));
  day_chart->addAxis(Day_Axis, Qt::AlignBottom);
  day_chart->addAxis(Day_Erlang_Axis, Qt::AlignLeft);
  Day_Series->attachAxis(Day_Axis);
  Day_Series->attachAxis(Day_Erlang_Axis);
  day_chart->legend()->hide();
  Day_View = new QChartView(day_chart);
  Day_View->setRenderHint(QPainter::Antialiasing);
  Day_View->setMinimumSize(560, 220);

  Charts = new QWidget(this);
  auto* charts_layout = new QVBoxLayout(Charts);
  charts_layout->setContentsMargins(0, 0, 0, 0);
  charts_layout->addWidget(Hour_View, 3);
  charts_layout->addWidget(Day_View, 2);

  Figures = new QLabel(this);
  Figures->setWordWrap(true);
  Figures->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Figures->setTextInteractionFlags(Qt::TextSelectableByMouse);
  Figures->setMinimumWidth(260);
  Figures->setMaximumWidth(340);
  Save_Button = new QPushButton(QStringLiteral("Сохранить изображение..."), this);
  Copy_Button = new QPushButton(QStringLiteral("Копировать"), this);
  connect(Save_Button, &QPushButton::clicked, this, &Traffic_Window::Save_Click);
  connect(Copy_Button, &QPushButton::clicked, this, &Traffic_Window::Copy_Click);

  auto* side = new QVBoxLayout;
  side->addWidget(Figures);
  side->addStretch(1);
  side->addWidget(Save_Button);
  side->addWidget(Copy_Button);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Charts, 1);
  layout->addLayout(side);
  resize(1100, 720);

  Show_Traffic(Traffic_Compute({}, Traffic_Period{}));
}

// While an update or filter job runs, the records come from the core's list; otherwise they come
// from the table's snapshot. An empty result means that no period could be made of the two dates,
// and Open then tells the user.
std::optional<Traffic_Result> Traffic_Window::Traffic_Now(const Tariff_Core& core, const Call_Table_Model& table,
                                                          double period_start, double period_end) {
  const std::optional<Traffic_Period> period = Traffic_Period_Of(period_start, period_end);
  if (!period) return std::nullopt;
  if (core.Job_State() == jsUpdate || core.Job_State() == jsFilter) {
    std::vector<const Record_Slot*> read;
    // A negative Count is raised to 0 before the cast, which would otherwise turn it into a huge
    // size. The vector holds pointers to the core's records, not copies.
    read.reserve(static_cast<size_t>(std::max(core.List().Count, 0)));
    core.List().Walk([&](const Record_Slot* slot) { read.push_back(slot); });
    return Traffic_Compute(read, *period);
  }
  return Traffic_Compute(table.Snapshot(), *period);
}

// A refused period returns before anything is changed, so a window already open keeps its earlier
// charts and figures. Otherwise the same window is refilled and brought to the front.
void Traffic_Window::Open(const Tariff_Core& core, const Call_Table_Model& table, double period_start,
                          double period_end) {
  const std::optional<Traffic_Result> traffic = Traffic_Now(core, table, period_start, period_end);
  if (!traffic) {
    Tell(QStringLiteral("Нагрузка рассчитывается за период не длиннее %1 суток. Выберите более короткий период.")
             .arg(Interface_Locale().toString(Traffic_Max_Days)));
    return;
  }
  Show_Traffic(*traffic);
  show();
  raise();
  activateWindow();
}

void Traffic_Window::Show_Traffic(const Traffic_Result& traffic) {
  Shown = traffic;

  double hour_top = 0;
  for (int t = 0; t < Traffic_Type_Count; ++t) {
    for (int h = 0; h < 24; ++h) Hour_Sets[t]->replace(h, traffic.Hour_Erlangs[h][t]);
  }
  for (int h = 0; h < 24; ++h) hour_top = std::max(hour_top, traffic.Hour_Total_Erlangs[h]);
  // The band below uses this same value as its upper edge, so it fills the full height of the
  // chart. A largest load of 2.0 gives 2.2; no load gives 1.0, which keeps the range from being
  // empty.
  hour_top = Axis_Top(hour_top);
  Hour_Erlang_Axis->setRange(0, hour_top);

  // Bar h stands on [h - 0.5, h + 0.5]: clock time x hours lies at x - 0.5.
  const double begin = traffic.Busy_Start / 60.0;
  const double end = begin + 1.0;
  auto band = [&](QAreaSeries* area, double from, double to) {
    QList<QPointF> upper, lower;
    // Equal limits leave both edges empty, which also erases a band drawn for an earlier result.
    if (to > from) {
      upper = {QPointF(from - 0.5, hour_top), QPointF(to - 0.5, hour_top)};
      lower = {QPointF(from - 0.5, 0), QPointF(to - 0.5, 0)};
    }
    area->upperSeries()->replace(upper);
    area->lowerSeries()->replace(lower);
  };
  const bool busy = traffic.Busy_Erlangs > 0;
  // A Busy_Start of 1410 minutes gives begin 23.5 and end 24.5. The first area then covers 23.5 to
  // 24, drawn at x = 23 to 23.5, and the second covers 0 to 0.5, drawn at x = -0.5 to 0.
  band(Busy_Band[0], busy ? begin : 0, busy ? std::min(end, 24.0) : 0);
  band(Busy_Band[1], 0, busy && end > 24.0 ? end - 24.0 : 0);

  // Day k of the period at x = k, labelled "dd.mm" (every day, or every n-th of a long period).
  QList<QPointF> points;
  double day_top = 0;
  for (size_t k = 0; k < traffic.Days.size(); ++k) {
    points.append(QPointF(static_cast<qreal>(k), traffic.Days[k].Erlang_Hours));
    day_top = std::max(day_top, traffic.Days[k].Erlang_Hours);
  }
  Day_Series->replace(points);
  const int64_t first = traffic.Period.First_Day;
  // The last day is included, so 31 days end at first + 30. A period of no days is shown as ending
  // on its first day.
  const int64_t last = first + std::max(traffic.Period.Days, 1) - 1;
  // A category axis takes a new label only if its text is not there yet and its value is above the
  // last one, so the old labels must go first.
  for (const QString& label : Day_Axis->categoriesLabels()) Day_Axis->remove(label);
  const int count = static_cast<int>(traffic.Days.size());
  // Rounding up keeps the axis to at most 16 labels: 16 days give step 1, 31 days give 46 / 16 = 2
  // and so a label on every second day.
  const int step = std::max(1, (count + 15) / 16);
  for (int k = 0; k < count; k += step)
    Day_Axis->append(Day_Date(traffic.Days[static_cast<size_t>(k)].Day).toString(QStringLiteral("dd.MM")), k);
  // Half a day is left free on either side of the points. With no days the range is still -0.5 to
  // 0.5.
  Day_Axis->setRange(-0.5, std::max(count, 1) - 0.5);
  Day_Erlang_Axis->setRange(0, Axis_Top(day_top));

  QString text;
  int64_t calls = 0;
  for (int h = 0; h < 24; ++h) calls += traffic.Hour_Total_Calls[h];
  text += QStringLiteral("Период: %1 - %2, суток: %3\n")
              .arg(Day_Date(first).toString(QStringLiteral("dd.MM.yyyy")),
                   Day_Date(last).toString(QStringLiteral("dd.MM.yyyy")))
              .arg(traffic.Period.Days);
  text += QStringLiteral("Звонков учтено: %1\n").arg(calls);
  if (traffic.Left_Out > 0)
    text += QStringLiteral("Не учтено (дата, время или продолжительность не распознаны): %1\n").arg(traffic.Left_Out);
  text += u'\n';
  for (const std::string& line : Traffic_Figure_Lines(traffic)) text += From_1251(line) + u'\n';
  Figures->setText(text.trimmed());
}

QString Traffic_Window::Report_Text() const {
  QString text;
  Traffic_Text_Lines(Shown, [&text](std::string_view line) { text += From_1251(line) + u'\n'; });
  return text;
}

// The picture holds the two charts without the figures and buttons. QSaveFile puts the new file in
// place at commit(), so a failure before that leaves an existing file at the path as it was.
bool Traffic_Window::Save_Image(const QString& path) {
  const QPixmap image = Charts->grab();
  QSaveFile file(path);
  QString why;
  if (!file.open(QIODevice::WriteOnly)) {  // NOLINT(bugprone-branch-clone): two failures, one report
    why = file.errorString();
  } else if (!image.save(&file, "PNG")) {
    // The PNG writer can fail without a device error, in which case errorString() would have no
    // useful reason to give.
    why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("ошибка записи PNG");
    file.cancelWriting();
  } else if (!file.commit()) {
    why = file.errorString();
  } else {
    return true;
  }
  Tell(QStringLiteral("Не удалось сохранить изображение \"%1\": %2").arg(path, why));
  return false;
}

// A set Error_Box receives the message in place of the modal box. Open can report a refused period
// before this window has ever been shown, so the box then belongs to the owner.
void Traffic_Window::Tell(const QString& message) {
  if (Error_Box)
    Error_Box(message);
  else
    QMessageBox::critical(isVisible() || !parentWidget() ? this : parentWidget(), windowTitle(), message);
}

// Save_Dialog_Run, when set, supplies the path instead of the file dialog. An empty path means the
// choice was cancelled, and nothing is written or reported.
void Traffic_Window::Save_Click() {
  QString path;
  if (Save_Dialog_Run) {
    path = Save_Dialog_Run();
  } else {
    QFileDialog dialog(this, QStringLiteral("Сохранить изображение"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilter(QStringLiteral("Изображение PNG (*.png)"));
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.selectFile(QStringLiteral("нагрузка.png"));
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (!path.isEmpty()) Save_Image(path);
}

void Traffic_Window::Copy_Click() { QGuiApplication::clipboard()->setText(Report_Text()); }
