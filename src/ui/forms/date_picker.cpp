#include "ui/forms/date_picker.h"

#include <QCalendarWidget>
#include <QDateTime>
#include <QKeyEvent>
#include <QLocale>

#include "data/date_time.h"
#include "ui/qt/report_text_qt.h"

Date_Picker::Date_Picker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  const QLocale locale = Interface_Locale();
  setLocale(locale);
  calendarWidget()->setLocale(locale);
  calendarWidget()->setFirstDayOfWeek(locale.firstDayOfWeek());
  // The short date format; a two-digit year is shown with four digits, so that a
  // typed year is never taken for one of another century.
  QString format = locale.dateFormat(QLocale::ShortFormat);
  if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
  setDisplayFormat(format);
  setMinimumDate(QDate(100, 1, 1));
}

double Date_Picker::Value() const {
  const QDate d = date();
  Civil_Date_Time dt;
  dt.Year = d.year();
  dt.Month = d.month();
  dt.Day = d.day();
  dt.Hour = Kept_Time.hour();
  dt.Minute = Kept_Time.minute();
  dt.Second = Kept_Time.second();
  dt.Msec = Kept_Time.msec();
  return Encode_Date_Time(dt);
}

void Date_Picker::Set_Value(double value) {
  const Civil_Date_Time dt = Decode_Date_Time(value);
  Kept_Time = QTime(dt.Hour, dt.Minute, dt.Second, dt.Msec);
  setDate(QDate(dt.Year, dt.Month, dt.Day));
}

void Date_Picker::Set_Date_Time(const QDateTime& moment) {
  Kept_Time = moment.time();
  setDate(moment.date());
}

bool Date_Picker::focusNextPrevChild(bool next) {
  // Tab leaves the picker from any section (the date edit would step through them), so
  // the date edit's own override is passed over on purpose.
  return QWidget::focusNextPrevChild(next);  // NOLINT(bugprone-parent-virtual-call)
}

namespace {

// ".", "/" or "-" typed without Ctrl, Alt or Meta (the keypad's too).
bool Is_Separator(const QKeyEvent* event) {
  if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  const QString text = event->text();
  return text.size() == 1 && (text[0] == u'.' || text[0] == u'/' || text[0] == u'-');
}

}  // namespace

void Date_Picker::Select_Section(int index) {
  // Stops at the first and the last part; the part's text is selected, so that typing
  // replaces it.
  if (index >= 0 && index < sectionCount()) setCurrentSectionIndex(index);
  setSelectedSection(currentSection());
}

void Date_Picker::keyPressEvent(QKeyEvent* event) {
  const bool left = event->key() == Qt::Key_Left;
  if ((left || event->key() == Qt::Key_Right) && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    Moved_On = false;
    Select_Section(currentSectionIndex() + (left ? -1 : 1));
    event->accept();
    return;
  }
  if (Is_Separator(event)) {
    // After a part that moved on by itself the separator only confirms the move.
    if (!Moved_On) Select_Section(currentSectionIndex() + 1);
    Moved_On = false;
    event->accept();
    return;
  }
  const int before = currentSectionIndex();
  QDateEdit::keyPressEvent(event);
  Moved_On = currentSectionIndex() != before;
}

void Date_Picker::focusInEvent(QFocusEvent* event) {
  Moved_On = false;
  QDateEdit::focusInEvent(event);
}
