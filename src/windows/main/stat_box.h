#pragma once
// The statistics panel, P_Stat "Статистика состоявшихся разговоров": the counts and
// talk lengths of the calls by type, the files and records read and found, each in
// its L_* value label beside its caption. It folds.
#include <array>

#include "processing/statistics.h"
#include "windows/shared/titled_panel.h"

class QFrame;
class QLabel;

class Stat_Box : public Titled_Panel {
  Q_OBJECT
 public:
  explicit Stat_Box(QWidget* client);

  // The twelve captions into their labels.
  void Show_Stats(const Stat_Captions& captions);

 private:
  QLabel* L_Inner = nullptr;
  QLabel* L_Inner_T = nullptr;
  QLabel* L_File_Count = nullptr;
  QLabel* L_Out = nullptr;
  QLabel* L_Out_T = nullptr;
  QLabel* L_Str_Read = nullptr;
  QLabel* L_In = nullptr;
  QLabel* L_In_T = nullptr;
  QLabel* L_Outer = nullptr;
  QLabel* L_Outer_T = nullptr;
  QLabel* L_Str_Find = nullptr;
  QLabel* L_Str_Find_T = nullptr;
  QFrame* Bevel1 = nullptr;
  // The twelve value labels in the order of Stat_Captions.
  std::array<QLabel*, 12> Stat_Labels{};

  void Caption(const QString& text, int left, int top);
  QLabel* Value(const char* name, int left, int top);
  void L_Stat_DblClick();
};
