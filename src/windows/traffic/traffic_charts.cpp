// The traffic window's two charts: the load by hour of day (stacked by call type, the
// busy hour shaded) and by day, built once and filled with each computation.
#include "windows/traffic/traffic_window.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>
#include <QtCharts/QAreaSeries>
#include <QtCharts/QBarCategoryAxis>
#include <QtCharts/QBarSet>
#include <QtCharts/QCategoryAxis>
#include <QtCharts/QChart>
#include <QtCharts/QChartView>
#include <QtCharts/QLegend>
#include <QtCharts/QLineSeries>
#include <QtCharts/QStackedBarSeries>
#include <QtCharts/QValueAxis>
#include <algorithm>
#include <cmath>
#include <utility>

#include "edge/code_page.h"
#include "edge/report_text_qt.h"
#include "output/text/traffic_text.h"

namespace {

// The legend names and colours of the call types, in the order of Traffic_Type.
const std::array<const char*, Traffic_Type_Count> Type_Names{"внутренние", "входящие", "исходящие", "транзитные",
                                                             "прочие"};
const std::array<QColor, Traffic_Type_Count> Type_Colors{
    QColor(70, 130, 180), QColor(230, 140, 40), QColor(60, 160, 90), QColor(150, 90, 170), QColor(150, 150, 150)};

// The date of a day number (days since 30.12.1899).
QDate Day_Date(int64_t day) { return QDate(1899, 12, 30).addDays(day); }

// A chart that writes its numbers in the interface's locale.
QChart* New_Chart(const QString& title) {
  auto* chart = new QChart;
  chart->setTitle(title);
  chart->setLocalizeNumbers(true);
  chart->setLocale(Interface_Locale());
  chart->setBackgroundVisible(false);
  return chart;
}

// Ticks from 0 at round values (1, 2 or 5 times a power of ten apart, about five of
// them) up to the first at or above `largest`, labelled with as many decimals as the
// step needs.
void Set_Round_Ticks(QValueAxis* axis, double largest) {
  if (!(largest > 0) || !std::isfinite(largest)) largest = 1;
  const double rough = largest / 5;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  double step = 10 * power;
  for (double factor : {1.0, 2.0, 5.0}) {
    if (factor * power >= rough) {
      step = factor * power;
      break;
    }
  }
  const double top = std::ceil(largest / step - 1e-9) * step;
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(step) + 1e-9)));
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(step);
  axis->setRange(0, top);
  axis->setLabelFormat(QStringLiteral("%.%1f").arg(decimals));
}

// Wide enough for the chart's title, and for the axis labels at their spacing.
int Chart_Minimum_Width(const QChart& chart) {
  return std::max(560, QFontMetrics(chart.titleFont()).horizontalAdvance(chart.title()) + 80);
}

}  // namespace

// By hour of day: one stacked bar per clock hour over a clock-time axis, the busy
// hour shaded over the bars.
void Traffic_Window::Build_Hour_Chart() {
  QChart* chart = New_Chart(QStringLiteral("Нагрузка по часам суток, Эрл (в среднем за сутки периода)"));
  Hour_Series = new QStackedBarSeries;
  for (int t : Traffic_Shown_Order) {  // stacked and listed in the shown order
    Hour_Sets[t] = new QBarSet(QString::fromUtf8(Type_Names[t]));
    Hour_Sets[t]->setColor(Type_Colors[t]);
    Hour_Sets[t]->setBorderColor(Type_Colors[t].darker(120));
    for (int h = 0; h < 24; ++h) Hour_Sets[t]->append(0.0);
    Hour_Series->append(Hour_Sets[t]);
  }
  Hour_Series->setBarWidth(0.8);
  // Bar h stands on [h - 0.5, h + 0.5] of the hidden category axis, which is clock
  // time [h, h + 1] on the clock axis below it.
  Hour_Axis = new QBarCategoryAxis;
  for (int h = 0; h < 24; ++h) Hour_Axis->append(QString::number(h));
  Hour_Axis->setVisible(false);
  Hour_Clock_Axis = new QValueAxis;
  Hour_Clock_Axis->setRange(0, 24);
  Hour_Clock_Axis->setTickType(QValueAxis::TicksDynamic);
  Hour_Clock_Axis->setTickAnchor(0);
  Hour_Clock_Axis->setTickInterval(2);
  Hour_Clock_Axis->setMinorTickCount(1);
  Hour_Clock_Axis->setLabelFormat(QStringLiteral("%.0f"));
  Hour_Clock_Axis->setTitleText(QStringLiteral("час"));
  Hour_Erlang_Axis = new QValueAxis;
  Hour_Erlang_Axis->setTitleText(QStringLiteral("Эрл"));
  chart->addAxis(Hour_Axis, Qt::AlignBottom);
  chart->addAxis(Hour_Clock_Axis, Qt::AlignBottom);
  chart->addAxis(Hour_Erlang_Axis, Qt::AlignLeft);
  chart->addSeries(Hour_Series);
  Hour_Series->attachAxis(Hour_Axis);
  Hour_Series->attachAxis(Hour_Erlang_Axis);
  for (QAreaSeries*& band : Busy_Band) {
    band = new QAreaSeries(new QLineSeries, new QLineSeries);
    // An area series does not own its edges: the band does.
    band->upperSeries()->setParent(band);
    band->lowerSeries()->setParent(band);
    band->setName(QStringLiteral("час наибольшей нагрузки"));
    band->setColor(QColor(255, 200, 0, 80));
    band->setBorderColor(QColor(200, 120, 0));
    chart->addSeries(band);
    band->attachAxis(Hour_Clock_Axis);
    band->attachAxis(Hour_Erlang_Axis);
  }
  // The chart's own legend cuts its names short ("...") when the window is narrow:
  // a label that wraps between its entries stands in for it.
  chart->legend()->hide();
  QStringList entries;
  const auto entry = [&entries](const QColor& color, const QString& name) {
    entries << QStringLiteral("<span style=\"color:%1\">&#9632;</span>&nbsp;%2")
                   .arg(color.name(), name.toHtmlEscaped().replace(u' ', QStringLiteral("&nbsp;")));
  };
  for (int t : Traffic_Shown_Order) entry(Type_Colors[t], QString::fromUtf8(Type_Names[t]));
  entry(Busy_Band[0]->borderColor(), Busy_Band[0]->name());
  Hour_Legend = new QLabel(entries.join(QStringLiteral(" &nbsp; ")));
  Hour_Legend->setTextFormat(Qt::RichText);
  Hour_Legend->setWordWrap(true);
  Hour_Legend->setAlignment(Qt::AlignCenter);
  Hour_View = new QChartView(chart);
  Hour_View->setRenderHint(QPainter::Antialiasing);
  Hour_View->setMinimumSize(Chart_Minimum_Width(*chart), 280);
}

// By day: Erlang-hours of each day of the period.
void Traffic_Window::Build_Day_Chart() {
  QChart* chart = New_Chart(QStringLiteral("Нагрузка по суткам, Эрл·ч"));
  Day_Series = new QLineSeries;
  Day_Series->setName(QStringLiteral("все вызовы"));
  Day_Series->setPointsVisible(true);
  chart->addSeries(Day_Series);
  Day_Axis = new QCategoryAxis;
  Day_Axis->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  Day_Erlang_Axis = new QValueAxis;
  Day_Erlang_Axis->setTitleText(QStringLiteral("Эрл·ч"));
  chart->addAxis(Day_Axis, Qt::AlignBottom);
  chart->addAxis(Day_Erlang_Axis, Qt::AlignLeft);
  Day_Series->attachAxis(Day_Axis);
  Day_Series->attachAxis(Day_Erlang_Axis);
  chart->legend()->hide();
  Day_View = new QChartView(chart);
  Day_View->setRenderHint(QPainter::Antialiasing);
  Day_View->setMinimumSize(Chart_Minimum_Width(*chart), 220);
}

void Traffic_Window::Show_Hours(const Traffic_Result& traffic) {
  double hour_top = 0;
  for (int t = 0; t < Traffic_Type_Count; ++t) {
    for (int h = 0; h < 24; ++h) Hour_Sets[t]->replace(h, traffic.Hour_Erlangs[h][t]);
  }
  for (int h = 0; h < 24; ++h) hour_top = std::max(hour_top, traffic.Hour_Total_Erlangs[h]);
  Set_Round_Ticks(Hour_Erlang_Axis, hour_top);
  hour_top = Hour_Erlang_Axis->max();

  const double begin = traffic.Busy_Start / 60.0;
  const double end = begin + 1.0;
  auto band = [&](QAreaSeries* area, double from, double to) {
    QList<QPointF> upper, lower;
    if (to > from) {
      upper = {QPointF(from, hour_top), QPointF(to, hour_top)};
      lower = {QPointF(from, 0), QPointF(to, 0)};
    }
    area->upperSeries()->replace(upper);
    area->lowerSeries()->replace(lower);
  };
  const bool busy = traffic.Busy_Erlangs > 0;
  band(Busy_Band[0], busy ? begin : 0, busy ? std::min(end, 24.0) : 0);
  band(Busy_Band[1], 0, busy && end > 24.0 ? end - 24.0 : 0);
}

// Day k of the period at x = k, labelled "dd.mm" (every day, or every n-th of a longer period).
void Traffic_Window::Show_Days(const Traffic_Result& traffic) {
  QList<QPointF> points;
  double day_top = 0;
  for (size_t k = 0; k < traffic.Days.size(); ++k) {
    points.append(QPointF(static_cast<qreal>(k), traffic.Days[k].Erlang_Hours));
    day_top = std::max(day_top, traffic.Days[k].Erlang_Hours);
  }
  Day_Series->replace(points);
  for (const QString& label : Day_Axis->categoriesLabels()) Day_Axis->remove(label);
  // Every step-th day, so that each label has room for its text even when the chart
  // is at its narrowest (its plot at least three quarters of its width).
  const int count = static_cast<int>(traffic.Days.size());
  const QFontMetrics metrics(Day_Axis->labelsFont());
  const int label_room = metrics.horizontalAdvance(QStringLiteral("00.00")) + 2 * metrics.averageCharWidth();
  const int plot_width = Day_View->minimumWidth() * 3 / 4;
  const int step = std::max(1, (count * label_room + plot_width - 1) / plot_width);
  for (int k = 0; k < count; k += step)
    Day_Axis->append(Day_Date(traffic.Days[static_cast<size_t>(k)].Day).toString(QStringLiteral("dd.MM")), k);
  Day_Axis->setRange(-0.5, std::max(count, 1) - 0.5);
  Set_Round_Ticks(Day_Erlang_Axis, day_top);
}
