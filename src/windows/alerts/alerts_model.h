#pragma once
// The suspicious calls' list as a table model: for each rule a rule row (its name, its
// kind and how many findings it has, or why it was not looked at), then a row for each
// of its findings (subscriber, name, department, date, the first call's time and
// number, calls, what it is). The cells are made when a view asks for them; the model
// keeps one number a row.
#include <QAbstractTableModel>

#include <vector>

#include "windows/alerts/alerts_shown.h"

class Alerts_Model : public QAbstractTableModel {
 public:
  static constexpr int Column_Count = 8;
  explicit Alerts_Model(const Alerts_Shown& shown, QObject* parent = nullptr);

  // The rows made again from what is shown (none before an outcome).
  void Reset();
  // The finding a row shows, or null for a rule row.
  const Alert_Finding* Finding_At(int row) const;
  // The row of a rule, and the rule of a rule row (-1 for a finding's row).
  int Rule_Row(size_t rule) const;
  int Rule_At(int row) const;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  QString Cell(int row, int column) const;
  const Alerts_Shown& Shown;
  // Each row: a finding's index, or -1 - rule for a rule row.
  std::vector<int64_t> Rows;
};
