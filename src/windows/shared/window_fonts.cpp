/*
 * Names the windows' fonts and registers the families that Qt tries, in the order listed, where a
 * named one is not installed.
 */
#include "windows/shared/window_fonts.h"

#include <QString>
#include <QStringList>

void Add_Font_Substitutes() {
  // Qt keeps the substitutes for the whole application, so the first call serves all windows.
  static bool done = false;
  if (done) return;
  done = true;
  QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"), {QStringLiteral("Liberation Sans"),
                                                               QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
  QFont::insertSubstitutions(
      QStringLiteral("Courier New"),
      {QStringLiteral("Liberation Mono"), QStringLiteral("Courier"), QStringLiteral("DejaVu Sans Mono")});
}

QFont Window_Font() { return QFont(QStringLiteral("MS Sans Serif"), 8); }

QFont Window_Font(bool bold) {
  QFont font = Window_Font();
  font.setBold(bold);
  return font;
}

QFont Mono_Font() { return QFont(QStringLiteral("Courier New"), 8); }
