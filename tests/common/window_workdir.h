#pragma once
// A test of the main window in a folder of its own: Temp holds days/ (Days, with its
// trailing separator) for the day files and work/, the working directory while the test
// runs, whose config.ini points at days/. TearDown brings the old working directory back.
#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <filesystem>
#include <string>

#include "common/day_files.h"

class Window_Workdir_Test : public testing::Test {
 protected:
  test_files::Temp_Dir Temp;
  std::string Days;

  void SetUp() override {
    std::filesystem::create_directories(Temp.Path() / "days");
    std::filesystem::create_directories(Temp.Path() / "work");
    Days = (Temp.Path() / "days").string() + "/";
    test_files::Write_File((Temp.Path() / "work" / "config.ini").string(), "tariffdir=" + Days + "\r\n");
    Old_Dir = QDir::currentPath();
    QDir::setCurrent(QString::fromStdString((Temp.Path() / "work").string()));
  }

  void TearDown() override { QDir::setCurrent(Old_Dir); }

 private:
  QString Old_Dir;
};
