#pragma once
// The command "Папка с данными...": the operator chooses the folder of the day files in
// the system's folder dialog; the choice goes to the settings file as tariffdir, with
// its trailing separator, every other line of the file kept. Any name the file system
// holds is stored so that it is found again (Setting_Of_Name, data/settings.h).
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>

class QWidget;

class Data_Folder : public QObject {
  Q_OBJECT
 public:
  explicit Data_Folder(QWidget* owner);

  // Opens the dialog at current (the folder in use, the file system's bytes). On OK
  // the folder, with a trailing separator, is written to the settings file at
  // config_path and returned as the file system's bytes; nothing on Cancel. A settings
  // file that cannot be written (one the user may not write among them) is told with
  // the system's reason and left as it is, and the folder is still returned: it is
  // used until the program ends.
  std::optional<std::string> Choose(const std::string& current, const std::string& config_path);

  // Test hooks: the dialog (given the folder it opens at, returns the chosen one or an
  // empty text for Cancel) and the error box.
  std::function<QString(const QString& start)> Dialog_Run;
  std::function<void(const QString&)> Error_Box;

 private:
  QWidget* Owner;
  void Tell(const QString& message);
};
