// Renders the main window to a PNG, headless, after a job over a folder of day files.
//
//   tariff-screenshot --out FILE.png [--days DIR | --calls N] [--from YYYY-MM-DD]
//                     [--to YYYY-MM-DD] [--size WxH] [--group COL,...] [--no-update]
//                     [--fold filter,group,stat] [--locale NAME] [--zoom X,Y,W,H,SCALE] [--scroll X,Y]
//   tariff-screenshot --icons DIR      (writes tariff-viewer-<size>.png, 16 to 128)
//   tariff-screenshot --pictures FILE  (the button pictures, enlarged)
//
// Without --days, demo days (N calls each, default 3000) are generated into a
// temporary folder for the seven days up to --to (default today). The window runs in
// a temporary working directory whose config.ini points at the day folder.
#include <QApplication>
#include <QCheckBox>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QStringList>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "data/date_time.h"
#include "sample_days.h"
#include "windows/main/call_grid.h"
#include "windows/main/unit_main.h"
#include "windows/shared/date_picker.h"
#include "windows/shared/pictures.h"
#include "windows/shared/speed_button.h"
#include "windows/shared/titled_panel.h"

namespace {

// Returns the status instead of exiting, so that main can leave with return Usage() and its
// locals, the temporary folder among them, are still destroyed.
int Usage() {
  std::fprintf(
      stderr,
      "usage: tariff-screenshot --out FILE.png [--days DIR | --calls N] [--from YYYY-MM-DD]\n"
      "                         [--to YYYY-MM-DD] [--size WxH] [--group COL,...] [--no-update]\n"
      "                         [--fold filter,group,stat] [--locale NAME] [--zoom X,Y,W,H,SCALE] [--scroll X,Y]\n"
      "       tariff-screenshot --icons DIR\n"
      "       tariff-screenshot --pictures FILE.png\n");
  return 2;
}

double Day_Value(const QDate& d) { return Encode_Date(d.year(), d.month(), d.day()); }

// The main window's control of this name (the names of the window's design).
template <class T>
T* Control(const TForm_Main& form, const char* name) {
  // findChild searches the whole tree below the form and matches both the object name and the
  // class, so a control of another class counts as missing. The form keeps ownership of the
  // result.
  T* control = form.findChild<T*>(QString::fromLatin1(name));
  if (!control) {
    std::fprintf(stderr, "the main window has no %s\n", name);
    std::exit(1);
  }
  return control;
}

// Runs the job a speed button starts, tick after tick, to its end.
void Run_Job(TForm_Main& form, const char* button) {
  // main never enters Qt's event loop, so the loop below calls the timer handler itself until the
  // job is idle. The call returns only then, and what follows sees the finished result.
  Control<Speed_Button>(form, button)->click();
  while (form.Core().Job_State() != jsIdle) form.Timer_Do_Timer();
}

}  // namespace

// The --icons and --pictures modes finish early, before any window exists. Otherwise the steps
// build on each other: settle the dates, provide the day folder, write config.ini, enter the
// working directory, build the window, run the jobs, fold and scroll, then grab and save.
int main(int argc, char* argv[]) {
  // Must come before QApplication is constructed, which is when the platform is chosen. A value
  // already set in the environment wins, so the window can also run on a real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  std::map<QString, QString> opt;
  const QStringList args = QApplication::arguments();
  for (int i = 1; i < args.size(); ++i) {
    const QString a = args[i];
    if (a == QLatin1String("--no-update")) {
      opt[a] = QStringLiteral("1");
    } else if (a.startsWith(QLatin1String("--")) && i + 1 < args.size()) {
      // Takes the next argument as the value without looking at it; a repeated option keeps its
      // last value. Names are not checked here, the code below just looks up those it knows.
      opt[a] = args[++i];
    } else {
      return Usage();
    }
  }

  if (opt.count(QStringLiteral("--icons"))) {
    const QString dir = opt[QStringLiteral("--icons")];
    QDir().mkpath(dir);
    for (int size : {16, 32, 48, 64, 128}) {
      const QString name = dir + QStringLiteral("/tariff-viewer-%1.png").arg(size);
      if (!Program_Image(size).save(name)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(name));
        return 1;
      }
    }
    return 0;
  }
  if (opt.count(QStringLiteral("--pictures"))) {
    // The eight button pictures side by side, normal above disabled, enlarged 8 times.
    QImage sheet(4 * 24, 2 * 24, QImage::Format_ARGB32);
    sheet.fill(QColor(240, 240, 240));
    QPainter p(&sheet);
    const Button_Picture pictures[] = {Button_Picture::Update, Button_Picture::Filter, Button_Picture::Sort,
                                       Button_Picture::Stop};
    for (int i = 0; i < 4; ++i) {
      p.drawImage(i * 24 + 2, 2, Button_Image(pictures[i], false));
      p.drawImage(i * 24 + 2, 26, Button_Image(pictures[i], true));
    }
    // The painter has to finish before the image it draws on is scaled and saved.
    p.end();
    // The fast transformation repeats pixels without smoothing, so each one stays a sharp 8 by 8
    // square.
    return sheet.scaled(sheet.size() * 8, Qt::IgnoreAspectRatio, Qt::FastTransformation)
                   .save(opt[QStringLiteral("--pictures")])
               ? 0
               : 1;
  }
  if (!opt.count(QStringLiteral("--out"))) return Usage();

  // Set before the window is built, since widgets and QLocale objects pick up the default locale
  // when they are created.
  QLocale::setDefault(
      QLocale(opt.count(QStringLiteral("--locale")) ? opt[QStringLiteral("--locale")] : QStringLiteral("ru_RU")));
  const QDate to = opt.count(QStringLiteral("--to")) ? QDate::fromString(opt[QStringLiteral("--to")], Qt::ISODate)
                                                     : QDate::currentDate();
  // Both ends count, so six days back gives seven: up to 2025-03-07 the range starts at
  // 2025-03-01.
  const QDate from = opt.count(QStringLiteral("--from")) ? QDate::fromString(opt[QStringLiteral("--from")], Qt::ISODate)
                                                         : to.addDays(-6);
  // fromString gives an invalid date for text it cannot read, so bad input ends here, before
  // Day_Value uses it.
  if (!from.isValid() || !to.isValid()) return Usage();

  // Deletes the folder and its contents when main returns. The form is declared later and so is
  // destroyed first.
  QTemporaryDir temp;
  if (!temp.isValid()) return 1;
  QString days = opt.count(QStringLiteral("--days")) ? opt[QStringLiteral("--days")] : QString();
  if (days.isEmpty()) {
    days = temp.filePath(QStringLiteral("days"));
    QDir().mkpath(days);
    Sample_Options options;
    options.Calls_Per_Day = opt.count(QStringLiteral("--calls")) ? opt[QStringLiteral("--calls")].toLong() : 3000;
    // absolutePath ends without a separator, and Write_Sample_Days needs one.
    Write_Sample_Days(QDir(days).absolutePath().toStdString() + "/", Day_Value(from), Day_Value(to), options);
  }
  // Made absolute because the current directory changes below, after which a relative --days would
  // point elsewhere.
  days = QDir(days).absolutePath() + QLatin1Char('/');
  const QString work = temp.filePath(QStringLiteral("work"));
  QDir().mkpath(work);
  {
    // The enclosing block closes the file, and so flushes it, before the window is built. Binary
    // mode keeps the written CR LF as it is; text mode on Windows would add a second CR.
    std::ofstream config((work + QStringLiteral("/config.ini")).toStdString(), std::ios::binary);
    config << "tariffdir=" << days.toLocal8Bit().toStdString() << "\r\n";
  }
  // Resolved before setCurrent: a relative --out would otherwise end up in the temporary folder
  // and be deleted with it.
  const QString out = QFileInfo(opt[QStringLiteral("--out")]).absoluteFilePath();
  QDir::setCurrent(work);

  TForm_Main form;
  form.Set_Quit_On_Close(false);
  int width = 1024, height = 765;
  if (opt.count(QStringLiteral("--size"))) {
    const QStringList wh = opt[QStringLiteral("--size")].split(QLatin1Char('x'));
    if (wh.size() != 2) return Usage();
    width = wh[0].toInt();
    height = wh[1].toInt();
  }
  form.show();
  form.resize(width, height);
  // Lets the show and resize events take effect before the controls are used.
  QApplication::processEvents();

  // The pickers get the period even with --no-update, so the picture shows it either way.
  Control<Date_Picker>(form, "DTP_Start")->Set_Value(Day_Value(from));
  Control<Date_Picker>(form, "DTP_End")->Set_Value(Day_Value(to));
  if (!opt.count(QStringLiteral("--no-update"))) Run_Job(form, "SB_Update");
  if (opt.count(QStringLiteral("--group"))) {
    // Maps the words of --group to the object names of the check boxes, which often differ: state
    // is CB_G_Do and release is CB_G_Break.
    const std::map<QString, const char*> boxes{
        {QStringLiteral("index"), "CB_G_Index"},   {QStringLiteral("module"), "CB_G_Module"},
        {QStringLiteral("type"), "CB_G_Type"},     {QStringLiteral("state"), "CB_G_Do"},
        {QStringLiteral("release"), "CB_G_Break"}, {QStringLiteral("date"), "CB_G_DataT"},
        {QStringLiteral("time"), "CB_G_TimeT"},    {QStringLiteral("calling"), "CB_G_LineO"},
        {QStringLiteral("called"), "CB_G_LineI"}};
    for (const QString& name : opt[QStringLiteral("--group")].split(QLatin1Char(','))) {
      auto it = boxes.find(name.trimmed());
      if (it == boxes.end()) return Usage();
      // Boxes are only ticked here; one sort job after the loop covers them all.
      Control<QCheckBox>(form, it->second)->setChecked(true);
    }
    Run_Job(form, "SB_Sort");
  }
  if (opt.count(QStringLiteral("--fold"))) {
    const std::map<QString, const char*> panels{{QStringLiteral("filter"), "P_Filter"},
                                                {QStringLiteral("group"), "P_Group"},
                                                {QStringLiteral("stat"), "P_Stat"}};
    for (const QString& name : opt[QStringLiteral("--fold")].split(QLatin1Char(','))) {
      auto it = panels.find(name);
      if (it == panels.end()) return Usage();
      Control<Titled_Panel>(form, it->second)->Panel_Fold();
    }
  }
  auto* grid = Control<Call_Grid>(form, "SG_Call");
  grid->setFocus();
  // Folding changes the layout, so pending events are handled before scrolling, because a scroll
  // bar limits setValue to its current range.
  QApplication::processEvents();
  if (opt.count(QStringLiteral("--scroll"))) {
    // Scrolls the table: "X,Y" scroll-bar positions (columns are scrolled by pixels).
    const QStringList xy = opt[QStringLiteral("--scroll")].split(QLatin1Char(','));
    // value() gives an empty string for a missing part, which reads as 0: --scroll 40 means 40
    // across and 0 down.
    grid->horizontalScrollBar()->setValue(xy.value(0).toInt());
    grid->verticalScrollBar()->setValue(xy.value(1).toInt());
    QApplication::processEvents();
  }

  QPixmap shot = form.grab();
  if (opt.count(QStringLiteral("--zoom"))) {
    // A part of the window, enlarged, for looking at pictures and lines closely.
    const QStringList z = opt[QStringLiteral("--zoom")].split(QLatin1Char(','));
    if (z.size() != 5) return Usage();
    // With 10,20,100,50,4 this cuts 100 by 50 pixels at 10,20 and the next line makes them 400 by
    // 200.
    shot = shot.copy(z[0].toInt(), z[1].toInt(), z[2].toInt(), z[3].toInt());
    shot = shot.scaled(shot.size() * z[4].toInt(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
  }
  if (!shot.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  // The size printed is that of the window, also when --zoom saved only a part of it.
  std::printf("%s: %dx%d, %d records\n", qPrintable(out), form.width(), form.height(), form.Core().List().Count);
  return 0;
}
