/*
 * Puts the traffic of a period on the screen and hands the same result out as text, picture and
 * workbook. Open computes it through Traffic_Now and passes it to Show_Traffic, which stores it in
 * Shown and fills the charts and the figures. Report_Text, Image_Title and Xlsx_Click read Shown
 * instead of computing again, so what is copied, titled or exported matches the window, while
 * Image grabs the charts as drawn. The computation, the saving and the copying run inside
 * Run_Command and pass Trap, and their messages end in Tell.
 */
#include "windows/traffic/traffic_window.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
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

#include "edge/call_table_model.h"
#include "edge/code_page.h"
#include "edge/failure_text.h"
#include "edge/report_text_qt.h"
#include "output/text/traffic_text.h"
#include "output/xlsx/traffic_xlsx.h"
#include "processing/tariff_core.h"
#include "windows/shared/error_box.h"
#include "windows/shared/memory_guard.h"
#include "windows/shared/saving_file.h"
#include "windows/shared/window_keys.h"
#include "windows/shared/xlsx_export.h"

namespace {

// The line break stands only between lines, so the text has none at its end and an empty list
// gives an empty string.
QString Joined_Lines(const std::vector<std::string>& lines) {
  QStringList text;
  for (const std::string& line : lines) text << From_1251(line);
  return text.join(u'\n');
}

}  // namespace

// The two Build calls come first because they create Hour_View, Hour_Legend and Day_View, which
// the layout of Charts then takes in.
Traffic_Window::Traffic_Window(QWidget* owner) : QWidget(owner, Qt::Window) {
  setWindowTitle(QStringLiteral("Нагрузка"));
  Close_On_Escape(*this);
  Build_Hour_Chart();
  Build_Day_Chart();

  // One white surface for both charts and the legend between them, on the screen and
  // in the saved picture.
  Charts = new QWidget(this);
  QPalette white = Charts->palette();
  white.setColor(QPalette::Window, Qt::white);
  Charts->setPalette(white);
  Charts->setAutoFillBackground(true);
  auto* charts_layout = new QVBoxLayout(Charts);
  charts_layout->setContentsMargins(0, 0, 0, 0);
  charts_layout->setSpacing(0);
  // The stretch factors share the spare height 3 to 2 between the charts; the legend has no
  // factor. Adding the widgets to the layout also makes Charts their parent, which then deletes
  // them.
  charts_layout->addWidget(Hour_View, 3);
  charts_layout->addWidget(Hour_Legend);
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
  Xlsx_Button = new QPushButton(QStringLiteral("Экспорт в Excel..."), this);
  Xlsx_Button->setObjectName(QStringLiteral("Xlsx_Button"));
  connect(Xlsx_Button, &QPushButton::clicked, this, &Traffic_Window::Xlsx_Click);
  Export_Xlsx = new Xlsx_Export(this, QStringLiteral("нагрузка.xlsx"));

  auto* side = new QVBoxLayout;
  side->addWidget(Figures);
  side->addStretch(1);
  side->addWidget(Save_Button);
  side->addWidget(Copy_Button);
  side->addWidget(Xlsx_Button);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(Charts, 1);
  layout->addLayout(side);
  resize(1100, 720);

  // An empty traffic fills Shown, the axes and the figures, so the report, the picture and the
  // export have a result to read before the first Open.
  Show_Traffic(Traffic_Compute({}, Traffic_Period{}));
}

// The period is checked before any record is read, so one that is too long costs no computation.
std::optional<Traffic_Result> Traffic_Window::Traffic_Now(const Tariff_Core& core, const Call_Table_Model& table,
                                                          double period_start, double period_end) {
  const std::optional<Traffic_Period> period = Traffic_Period_Of(period_start, period_end);
  if (!period) return std::nullopt;
  if (core.Reads_Days()) return Traffic_Compute(core.Read_So_Far(), *period);
  return Traffic_Compute(table.Snapshot(), *period);
}

void Traffic_Window::Open(const Tariff_Core& core, const Call_Table_Model& table, double period_start,
                          double period_end) {
  // Too little memory for the computation leaves the window as it was.
  std::optional<Traffic_Result> traffic;
  // Tells a computation that broke off from one that ended without a result: both leave `traffic`
  // empty, but only the second sets this flag and gets the message about the period's length.
  bool shown = false;
  Run_Command(
      QStringLiteral("расчета нагрузки"),
      [&] {
        traffic = Traffic_Now(core, table, period_start, period_end);
        // The trap stands between computing and showing, so a failure set by a test strikes while
        // the window still holds its former traffic.
        Trap.Pass();
        if (traffic) Show_Traffic(*traffic);
        shown = true;
      },
      [this](const QString& message) { Tell(message); });
  if (!shown) return;
  if (!traffic) {
    Tell(QStringLiteral("Нагрузка рассчитывается за период не длиннее %1 суток. Выберите более короткий период.")
             .arg(Interface_Locale().toString(Traffic_Max_Days)));
    return;
  }
  show();
  raise();
  activateWindow();
}

// `shown` and `figures` are both complete before the first member changes. The charts are then
// filled from Shown, because `shown` has been moved from.
void Traffic_Window::Show_Traffic(const Traffic_Result& traffic) {
  // What needs memory first, so that a failed request changes nothing; the charts
  // then take their few values.
  Traffic_Result shown = traffic;
  const QString figures = Joined_Lines(Traffic_Panel_Lines(traffic, Text_Decimal_Point));
  Shown = std::move(shown);
  Show_Hours(Shown);
  Show_Days(Shown);
  Figures->setText(figures);
}

QString Traffic_Window::Report_Text() const {
  QString text;
  Traffic_Text_Lines(Shown, Text_Decimal_Point, [&text](std::string_view line) { text += From_1251(line) + u'\n'; });
  return text;
}

QString Traffic_Window::Image_Title() const { return Joined_Lines(Traffic_Title_Lines(Shown, Text_Decimal_Point)); }

// Works in device-independent units and scales only the image's pixel size. With a ratio of 2,
// charts of 700 by 600 under a title 50 high give an image of 1400 by 1300 pixels.
QImage Traffic_Window::Image() const {
  const QPixmap charts = Charts->grab();
  const QSize size = charts.deviceIndependentSize().toSize();
  constexpr int Margin = 10;
  // Only the width matters here, as it decides where the title wraps; the height is just large
  // enough not to limit the measuring.
  const QRect text_box(Margin, Margin, size.width() - 2 * Margin, 10000);
  constexpr int Flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
  const QString title = Image_Title();
  const int title_height = fontMetrics().boundingRect(text_box, Flags, title).height() + 2 * Margin;

  const qreal ratio = charts.devicePixelRatio();
  QImage image((QSizeF(size.width(), size.height() + title_height) * ratio).toSize(), QImage::Format_RGB32);
  // Must be set before the painter starts, so that the title and the charts are placed in the same
  // units they were measured in.
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setFont(font());
  painter.setPen(Qt::black);
  painter.drawText(text_box, Flags, title);
  painter.drawPixmap(0, title_height, charts);
  return image;
}

// The PNG is encoded in memory first, so a picture that cannot be encoded never reaches the file.
// An empty `problem` means success.
bool Traffic_Window::Save_Image(const QString& path) {
  const QImage image = Image();
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QString problem =
      image.save(&buffer, "PNG")
          ? Save_Whole(path, [&png](Saving_File& file) { return file.Write(png.constData(), png.size()); })
          : Cannot_Write_Text(path, QStringLiteral("Изображение не удалось записать в PNG."));
  if (problem.isEmpty()) return true;
  Tell(problem);
  return false;
}

// The leading :: is needed to reach the free function, as the plain name finds this member first.
void Traffic_Window::Tell(const QString& message) { ::Tell(*this, Error_Box, message); }

void Traffic_Window::Save_Click() {
  const QString path = Ask_Save_Path(this,
                                     {QStringLiteral("Сохранить изображение"),
                                      {QStringLiteral("Изображение PNG (*.png)")},
                                      QStringLiteral("нагрузка.png")},
                                     Save_Dialog_Run);
  if (path.isEmpty()) return;
  Run_Command(
      QStringLiteral("сохранения изображения"),
      [&] {
        Trap.Pass();
        Save_Image(path);
      },
      [this](const QString& message) { Tell(message); });
}

void Traffic_Window::Copy_Click() {
  Run_Command(
      QStringLiteral("копирования отчета о нагрузке"),
      [this] {
        Trap.Pass();
        QGuiApplication::clipboard()->setText(Report_Text());
      },
      [this](const QString& message) { Tell(message); });
}

// The lambda holds its own copy of Shown, so the export does not depend on what the window shows
// later.
void Traffic_Window::Xlsx_Click() {
  Export_Xlsx->Run([shown = Shown](Xlsx_Book& book, Export_Progress&) { Traffic_Xlsx_Sheets(book, shown); });
}
