#include "date_picker.h"

#include <QDateTime>
#include <QLocale>

#include "data/date_time.h"

Date_Picker::Date_Picker(QWidget* parent) : QDateEdit(parent) {
  setCalendarPopup(true);
  // The system's short date format; a two-digit year is shown with four digits, so
  // that a typed year is never taken for one of another century.
  QString format = locale().dateFormat(QLocale::ShortFormat);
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
