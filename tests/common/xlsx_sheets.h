#pragma once
// A workbook's cells as openpyxl reads them (tests/xlsx/xlsx_dump.py), for tests that
// read a workbook back with a reader that is not the writer: each cell as its kind
// ("text", "number", "date", "time", "duration", "datetime", "formula", "empty") and the
// text the program shows for it. Needs TARIFF_PYTHON3 and TARIFF_XLSX_DUMP defined.
#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace test_files {

struct Xlsx_Sheet {
  std::string Name;
  std::string Freeze;  // the first cell that scrolls ("A2"), empty when nothing is frozen
  std::string Filter;  // the autofilter's range, empty without one
  std::vector<std::vector<std::pair<std::string, std::string>>> Rows;  // (kind, text)

  // The texts of the first `columns` cells of a row (empty where the row has none).
  std::vector<std::string> Texts(size_t row, size_t columns = 16) const {
    std::vector<std::string> texts(columns);
    for (size_t c = 0; c < Rows[row].size() && c < columns; ++c) texts[c] = Rows[row][c].second;
    return texts;
  }
};

// The sheets of the workbook at path; nothing when it cannot be read, with the reason
// in why and skip set when Python with openpyxl is not at hand (the caller then skips).
inline std::optional<std::vector<Xlsx_Sheet>> Xlsx_Read(const std::string& path, std::string& why, bool& skip) {
  skip = false;
  QProcess python;
  python.start(QStringLiteral(TARIFF_PYTHON3), {QStringLiteral(TARIFF_XLSX_DUMP), QString::fromStdString(path)});
  if (!python.waitForFinished(120000) || python.exitStatus() != QProcess::NormalExit) {
    why = "python3 (" TARIFF_PYTHON3 ") did not run";
    skip = true;
    return std::nullopt;
  }
  if (python.exitCode() != 0) {
    why = (python.readAllStandardOutput() + python.readAllStandardError()).toStdString();
    skip = python.exitCode() == 77;
    return std::nullopt;
  }
  std::vector<Xlsx_Sheet> sheets;
  for (const QJsonValue& s : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    const QJsonObject o = s.toObject();
    Xlsx_Sheet sheet{o[QStringLiteral("name")].toString().toStdString(),
                     o[QStringLiteral("freeze")].toString().toStdString(),
                     o[QStringLiteral("filter")].toString().toStdString(),
                     {}};
    for (const QJsonValue& row : o[QStringLiteral("rows")].toArray()) {
      sheet.Rows.emplace_back();
      for (const QJsonValue& cell : row.toArray())
        sheet.Rows.back().emplace_back(cell.toArray()[0].toString().toStdString(),
                                       cell.toArray()[1].toString().toStdString());
    }
    sheets.push_back(std::move(sheet));
  }
  return sheets;
}

}  // namespace test_files
