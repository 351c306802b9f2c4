/*
 * Turns a value given as plain text into what a masked edit would hold after typing it, or into a
 * reason why it does not fit. Edit_Text_Of takes the mask apart with Split_Mask, walks pattern and
 * value side by side, asks Position_Takes about the characters and encodes the result as
 * Windows-1251. No state is kept between calls.
 */
#include "edge/filter_panel.h"

#include "edge/code_page.h"

namespace Filter_Panel {

QString Module_Mask() { return QStringLiteral(">aa;1;."); }
QString Line_Mask() { return QStringLiteral(">aaa;1;."); }
QString Calling_List_Mask() { return QStringLiteral(">9999999;1;."); }
QString Called_List_Mask() { return QStringLiteral(">99999999999999999999999999;1;."); }
// The tens of hours are optional but keep their place: ".9:05:07" fits, while "9:05:07" fails at
// position 2, where ":" meets a required digit.
QString Time_Mask() { return QStringLiteral("!90:00:00;1;."); }
QString Talk_Mask() { return QStringLiteral("!00:00:00:00;1;."); }

QString Time_From_Start() { return QStringLiteral("00:00:00"); }
QString Time_To_Start() { return QStringLiteral("23:59:59"); }
QString Talk_From_Start() { return QStringLiteral("00:00:00:00"); }
QString Talk_To_Start() { return QStringLiteral("99:23:59:59"); }

List_Items State_Items() { return {QStringLiteral("."), QStringLiteral("-"), QStringLiteral("+")}; }
List_Items Calling_Type_Items() { return {QStringLiteral(".."), QStringLiteral("АК"), QStringLiteral("ВК")}; }
List_Items Called_Type_Items() { return {QStringLiteral(".."), QStringLiteral("АК"), QStringLiteral("ИК")}; }

Mask_Parts Split_Mask(const QString& mask) {
  Mask_Parts parts;
  const QStringList fields = mask.split(QLatin1Char(';'));
  // Without a third field, or with an empty one, the default "." of Mask_Parts stays; the middle
  // field is not used.
  if (fields.size() > 2 && !fields[2].isEmpty()) parts.Blank = fields[2][0];
  for (QChar c : fields.value(0)) {
    if (c == u'>') {
      // One flag serves the whole pattern, wherever ">" stands in it.
      parts.Upper = true;
    } else if (c != u'!' && c != u'<') {
      parts.Pattern += c;
    }
  }
  return parts;
}

bool Position_Takes(QChar kind, QChar c) {
  // The Windows-1251 test keeps out letters that the final encoding could not write. Digits are
  // compared by range because Unicode has digits of other scripts.
  if (kind == u'a') return (c.isLetter() || (c >= u'0' && c <= u'9')) && Cp1251_Byte(c.unicode()) >= 0;
  if (kind == u'9' || kind == u'0') return c >= u'0' && c <= u'9';
  return c == kind;  // a separator stands for itself
}

std::optional<std::string> Edit_Text_Of(const QString& value, const QString& mask, QString& error) {
  const Mask_Parts parts = Split_Mask(mask);
  const QString& pattern = parts.Pattern;
  if (value.size() > pattern.size()) {
    error = QStringLiteral("\"%1\" is longer than its %2 positions").arg(value).arg(pattern.size());
    return std::nullopt;
  }
  QString text;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    const QChar kind = pattern[i];
    const bool position = kind == u'a' || kind == u'9' || kind == u'0';
    // A short value is completed: "12" under ">aaa;1;." becomes "12.", and missing separators are
    // supplied. Running out at a "0" position is an error.
    if (i >= value.size()) {
      if (kind == u'0') {
        error = QStringLiteral("\"%1\" leaves the required position %2 empty").arg(value).arg(i + 1);
        return std::nullopt;
      }
      text += position ? parts.Blank : kind;
      continue;
    }
    QChar c = value[i];
    // "." is an empty position, as the edit shows it; a required one cannot be empty.
    const bool ok = position && c == parts.Blank ? kind != u'0' : Position_Takes(kind, c);
    if (!ok) {
      error = QStringLiteral("\"%1\": character %2 (\"%3\") is not accepted there").arg(value).arg(i + 1).arg(c);
      return std::nullopt;
    }
    // Position_Takes checked the character as typed, but its capital can fall outside
    // Windows-1251: the micro sign has a byte there, its capital, the Greek Mu, has none.
    if (parts.Upper && kind == u'a') {
      const QChar upper = c.toUpper();
      if (Cp1251_Byte(upper.unicode()) < 0) {
        error = QStringLiteral(
                    "\"%1\": character %2 (\"%3\") is upper-cased in this field, and its capital "
                    "\"%4\" has no Windows-1251 form")
                    .arg(value)
                    .arg(i + 1)
                    .arg(c)
                    .arg(upper);
        return std::nullopt;
      }
      c = upper;
    }
    text += c;
  }
  return To_1251(text);  // every character was checked above
}

}  // namespace Filter_Panel
