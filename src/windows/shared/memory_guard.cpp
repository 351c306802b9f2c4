/*
 * Puts the caller's purpose into the Russian sentence telling the operator memory ran short.
 */
#include "windows/shared/memory_guard.h"

QString Memory_Short_Text(const QString& purpose) {
  return QStringLiteral(
             "Недостаточно памяти для %1. Закройте ненужные программы или уменьшите период и повторите команду.")
      .arg(purpose);
}
