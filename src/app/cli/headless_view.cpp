#include "app/cli/headless_view.h"

#include "ui/qt/code_page.h"

Headless_View::Headless_View(std::ostream& messages) : Messages(messages) { Table.Table_Setup(); }

void Headless_View::Show_Progress(int min, int max, int position) {
  PB_Min = min;
  PB_Max = max;
  PB_Position = position;
}

void Headless_View::Message_Box(const std::string& text) {
  ++Messages_Shown;
  if (Before_Message) Before_Message();
  Messages << "Error: " << Cp1251_To_Terminal(text) << '\n';
  Messages.flush();
}

std::string Cp1251_To_Terminal(const std::string& text) { return From_1251_To_Local(text); }
