#pragma once
// The charges window's files: the tariff plan, the subscriber directory and the days-off
// calendar, each with its label and its button "Тарифный план..." / "Справочник
// абонентов..." / "Календарь...", chosen in a file dialog, loaded and remembered in the
// settings file (keys tariffplan, subscribers and calendar). A file with faults is not
// loaded, the box lists them and the old one stays; a directory without a subscriber is
// loaded with a warning. Without a calendar the working days are Monday to Friday.
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "processing/charges.h"
#include "windows/charges/charges_shown.h"

class QLabel;
class QPushButton;

class Charges_Files : public QWidget {
 public:
  Charges_Files(std::string config_path, Charges_Tell tell, QWidget* parent);

  // Loads a plan or a directory file; on success it is remembered and Loaded runs.
  bool Load_Plan(const QString& path);
  bool Load_Directory(const QString& path);
  bool Load_Calendar(const QString& path);
  // Reads the remembered files, once (later calls do nothing); their faults are told
  // once the window is up.
  void Load_Remembered();

  const QString& Plan_Path() const { return Plan_File; }
  const QString& Directory_Path() const { return Directory_File; }
  const QString& Calendar_Path() const { return Calendar_File; }
  const std::shared_ptr<const Tariff_Plan>& Plan() const { return Plan_Loaded; }
  const std::shared_ptr<const Subscriber_Directory>& Directory() const { return Directory_Loaded; }
  const std::shared_ptr<const Days_Off_Calendar>& Calendar() const { return Calendar_Loaded; }

  // The file dialog, replaceable so that tests need no user: the chosen name, empty
  // when cancelled.
  std::function<QString(const QString& title, const QString& current)> Open_Dialog_Run;
  // A file was loaded (the charges are computed again).
  std::function<void()> Loaded;

 private:
  void Show_Files();
  enum class File_Kind { Plan, Directory, Calendar };
  void Choose(File_Kind kind);

  std::string Config_Path;
  Charges_Tell Tell;
  bool Remembered_Read = false;
  QString Plan_File, Directory_File, Calendar_File;
  std::shared_ptr<const Tariff_Plan> Plan_Loaded;
  std::shared_ptr<const Subscriber_Directory> Directory_Loaded;
  std::shared_ptr<const Days_Off_Calendar> Calendar_Loaded;
  QLabel* Plan_Label = nullptr;
  QLabel* Directory_Label = nullptr;
  QLabel* Calendar_Label = nullptr;
  QPushButton* Plan_Button = nullptr;
  QPushButton* Directory_Button = nullptr;
  QPushButton* Calendar_Button = nullptr;
};
