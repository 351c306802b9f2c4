#pragma once
// The charges window's comparison with another period: "Сравнить с периодом..." asks
// for two dates (the period before the shown one, of the same length, by default) and
// reads that period's day files on a thread of its own (Read_Period_Charges: a core of
// its own, the window's plan, calendar, directory and filter), with a progress bar
// and "Без сравнения" to stop it or to drop a comparison shown. The other period's
// charges are kept until the files change or the comparison is dropped.
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "processing/charges.h"
#include "processing/charges_compare.h"
#include "processing/charges_period.h"
#include "windows/charges/charges_shown.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

class Charges_Comparing : public QWidget {
 public:
  Charges_Comparing(Charges_Tell tell, QWidget* parent);
  ~Charges_Comparing() override;

  // What a reading needs, taken when the operator asks for one.
  struct Inputs {
    std::string Dir;
    double First = 0, Last = 0;  // the shown period
    std::optional<Filter_Settings> Filter;
    std::shared_ptr<const Tariff_Plan> Plan;
    std::shared_ptr<const Days_Off_Calendar> Calendar;
    std::shared_ptr<const Subscriber_Directory> Directory;
  };
  std::function<std::optional<Inputs>()> Take_Inputs;  // nothing: no plan yet
  // The dates dialog, replaceable so that tests need no user: the period chosen from
  // the one suggested, nothing when cancelled.
  std::function<std::optional<Day_Period>(const Day_Period& suggested)> Period_Dialog_Run;
  // The other period's charges came or went (the window shows the comparison again).
  std::function<void()> Changed;

  // Starts reading a period (a reading that runs is stopped first).
  void Start(const Day_Period& period);
  // Stops a reading and drops the comparison.
  void Drop();
  // Stops a reading, keeping a comparison shown (the window closes).
  void Give_Up_Reading();
  bool Reading() const { return Thread.joinable(); }
  // Takes a reading's end (the timer does every 30 ms; tests call it).
  void Poll();

  const std::optional<Charges_Result>& Other() const { return Other_Result; }
  const std::string& Other_Period() const { return Period_Text; }  // Windows-1251

 private:
  void Ask();
  void Stop_Reading();
  void Show_State();

  Charges_Tell Tell;
  QPushButton* Compare_Button = nullptr;
  QPushButton* Drop_Button = nullptr;
  QLabel* State = nullptr;
  QProgressBar* Progress = nullptr;
  QTimer* Poll_Timer = nullptr;

  Inputs Taken;  // kept alive while the thread reads with them
  std::thread Thread;
  std::atomic<bool> Stop_Flag{false}, Done{false};
  std::atomic<int> Days_Max{0}, Days_Done{0};
  Period_Charges Read;        // written by the thread before Done
  std::string Problems_Text;  // likewise: the day problems' message, Windows-1251
  QString Missing_Text;       // the other period's days without a day file, as the state tells them
  std::string Reading_Text;
  std::optional<Charges_Result> Other_Result;
  std::string Period_Text;
};
