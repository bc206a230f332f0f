#pragma once
// The main window: one screen over the calls table. Showing it runs the set-up
// (loadscreen), whose first step opens and upgrades the tables (initmain).
#include <QLabel>
#include <QMainWindow>
#include <QString>

class Tfmmain : public QMainWindow {
  Q_OBJECT

 public:
  explicit Tfmmain(QWidget* parent = nullptr);

  // The set-up that runs at every show of the window and after the options dialog.
  void loadscreen();
  // Opens the tables, upgrades older data versions, records the current one.
  void initmain();

  QLabel* lblarea;
  QLabel* lbldisplaying;
  QLabel* lblnofollowups;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormCreate();
  void FormShow();
};

extern Tfmmain* fmmain;

// The program-wide strings of this unit: the Question answer ("Yes"/"No") and the
// Follow-up report flag ("Y"/"N"); both empty at start.
extern QString questionAnswer;
extern QString followUpReportFlag;
