// The moment of building a report, written in the user's regional settings.
#include "edge/report_text_qt.h"

#include <QLocale>
#include <QString>

#include "edge/code_page.h"

namespace {

// The long time format of the locale without its time-zone tokens ("t", "tt", ...),
// together with the blanks that separated them from the rest (and the brackets of
// a bracketed zone). Quoted literal text
// is kept as it stands.
QString Time_Format_Without_Zone(const QString& format) {
  QString out;
  int i = 0;
  const int n = format.size();
  while (i < n) {
    const QChar c = format[i];
    if (c == u'\'') {  // quoted literal, '' inside stands for one quote
      int j = i + 1;
      while (j < n) {
        if (format[j] == u'\'') {
          if (j + 1 < n && format[j + 1] == u'\'') {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      j = j < n ? j + 1 : n;
      out += format.mid(i, j - i);
      i = j;
    } else if (c == u't') {
      while (i < n && format[i] == u't') ++i;
      // a bracketed zone, "(t)", goes with its brackets
      if (!out.isEmpty() && (out.back() == u'(' || out.back() == u'[') && i < n &&
          (format[i] == u')' || format[i] == u']')) {
        out.chop(1);
        ++i;
      }
      // drop the blanks before the token; when it led the format, those after it
      while (!out.isEmpty() && out.back().isSpace()) out.chop(1);
      if (out.isEmpty())
        while (i < n && format[i].isSpace()) ++i;
    } else {
      out += c;
      ++i;
    }
  }
  return out.trimmed();
}

// The hour tokens "HH" and "hh" outside quoted literal text become "H" and "h".
QString Hours_Without_Leading_Zero(const QString& format) {
  QString out;
  bool quoted = false;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') quoted = !quoted;
    if (!quoted && (c == u'H' || c == u'h') && i + 1 < format.size() && format[i + 1] == c) {
      out += c;
      while (i + 1 < format.size() && format[i + 1] == c) ++i;
      continue;
    }
    out += c;
  }
  return out;
}

}  // namespace

QLocale Interface_Locale() {
  const QLocale current;
  if (current.language() == QLocale::Russian) return current;
  return QLocale(QLocale::Russian, QLocale::Russia);
}

QString Long_Time_Format(const QLocale& locale) {
  QString format = Time_Format_Without_Zone(locale.timeFormat(QLocale::LongFormat));
  // Qt's Russian data write the hours with two digits; the Russian regional
  // settings of the desktop write them without a leading zero.
  if (locale.language() == QLocale::Russian) format = Hours_Without_Leading_Zero(format);
  return format;
}

void Report_Set_Moment(Report_Snapshot& snapshot, const QDateTime& local) {
  const QDate d = local.date();
  const QTime t = local.time();
  snapshot.Built_At = Civil_Date_Time{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
  const QLocale locale = Interface_Locale();
  snapshot.Long_Time = To_1251(locale.toString(t, Long_Time_Format(locale)));
}

Report_Snapshot Report_Take_Snapshot(Tariff_Core& core, double period_start, double period_end,
                                     const QDateTime& moment) {
  Report_Snapshot snapshot;
  Report_Set_Moment(snapshot, moment);
  snapshot.Period_Start = period_start;
  snapshot.Period_End = period_end;
  snapshot.Filter = core.Report_Filter();
  Stat_Counters shown = core.Stats();  // Stat_Texts recomputes the two sums in its copy
  snapshot.Captions = Stat_Texts(shown);
  return snapshot;
}
