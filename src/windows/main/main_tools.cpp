// The main window's "Анализ" commands: the tool windows it opens over the table's
// records (while an update or filter job runs, over the records read so far) and the
// period in the pickers.
#include <utility>

#include "edge/report_text_qt.h"
#include "windows/alerts/alerts_window.h"
#include "windows/charges/charges_window.h"
#include "windows/main/control_box.h"
#include "windows/main/table_box.h"
#include "windows/main/unit_main.h"
#include "windows/traffic/traffic_window.h"

// The traffic of the records in the table (while an update or filter job runs, of
// the records read so far) over the period in the pickers.
void TForm_Main::N31Click() {
  if (!Traffic) Traffic = new Traffic_Window(this);
  Traffic->Open(Tariff, Table->Model(), Control->Period_Start(), Control->Period_End());
}

// What the outgoing calls of the table's records (while an update or filter job runs,
// of the records read so far) cost by the tariff plan.
void TForm_Main::N32Click() {
  if (!Charges) Charges = new Charges_Window(Config_Path, this);
  Charges->Open(Tariff, Table->Model(), [this] { return Snapshot_Now(); });
}

// The suspicious calls among the table's records (while an update or filter job runs,
// those read so far) over the period in the pickers; a finding's call is shown in the
// table on request.
void TForm_Main::N33Click() {
  if (!Alerts) Alerts = new Alerts_Window(Config_Path, this);
  Alerts->Open(Tariff, Table->Model(),
               {[this] { return Snapshot_Now(); },
                [this] {
                  return std::pair<double, double>{Period_Start(), Period_End()};
                },
                [this](const Record_Slot* slot) {
                  if (!Table->Show_Record(slot)) return false;
                  activateWindow();
                  return true;
                }});
}
