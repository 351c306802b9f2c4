#pragma once
// The operator's words for what the system refused: the system's reason for an error
// number, in the words of the user's locale, and the window's one message about the
// day files of a job that could not be read or held durations that did not convert, and
// how a box names a file and lists the faults of an operator's sheet.
#include <QString>

#include <optional>
#include <string>
#include <vector>

#include "data/file_access.h"
#include "data/sheet_file.h"
#include "processing/day_problems.h"

// The C library's text for an error number in the user's locale ("No space left on
// device", "Is a directory"), decoded as the locale writes it.
QString System_Reason(int error);

// Why a file could not be read: the system's reason, or "не является обычным файлом"
// for a pipe or a device.
QString Read_Failure_Reason(const Read_Failure& failure);

// How many files the message names in its text; the rest are counted there, and the
// message's full list (Day_Problems_Text::Full) names them all.
inline constexpr int Day_Problems_Listed = 32;

// The message about a job's day files: every file that could not be read, with its
// reason, then every file shortened or replaced while it was read (its records read
// before count), then every file whose durations did not all convert, with their
// number, the first such line and its duration field as it stands. Names are the file
// system's bytes, fields the files' Windows-1251 bytes, control bytes written escaped
// (\x1b).
struct Day_Problems_Text {
  QString Text;  // at most Day_Problems_Listed files, then how many more there are
  QString Full;  // every file; empty when Text names them all
};
Day_Problems_Text Day_Problems_Texts(const Day_Problems& problems);

// A message box's text as the box shows it: its control characters (but the line
// feeds that part its lines) written as \xNN, as the command line writes them, so that a
// name or a cell from a file cannot change what the box says.
QString Shown_Text(const QString& text);

// A file or folder name as the windows show it: the file system's bytes of the name
// (decoded as the locale's file names are), control bytes written escaped (\x1b).
QString File_Name_Text(const std::string& path);

// A file's name as the windows show it in their labels and boxes: absolute, with the
// system's separators.
QString Native_Path(const QString& path);

// What a message box says of an operator's sheet that was not loaded (a tariff plan, a
// subscriber directory, a days-off calendar, rules): the system's reason it could not
// be read, or its faults, "строка N: ...", at most 20 of them.
QString Sheet_Faults_Text(const QString& path, const std::optional<Read_Failure>& failure,
                          const std::vector<Sheet_Error>& errors);
