// The options dialog, opened from the main window: its texts and tab order, the check
// boxes and the country stored at once, the masks behind Ctrl+M stored only by Close,
// the keys, and the options taking effect on the main window when the dialog closes.
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QWindow>
#include <functional>

#include "core/messages.h"
#include "dataset/connection.h"
#include "mainwindowfixture.h"
#include "uAboutBox.h"
#include "uquestion.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"

using velmor::data::TableComponent;

namespace {

// A close asked for by the window system (the close box, Alt+F4).
void clickCloseBox(QWidget* window) {
  QCloseEvent close;
  QCoreApplication::sendEvent(window->windowHandle(), &close);
  QApplication::processEvents();
}

}  // namespace

class OptionsTest : public MainWindowTest {
 protected:
  // Runs Options > System Setup Options; `script` runs once the dialog is shown and
  // active, and is expected to close it. A dialog left open fails the test.
  void whileOptionsShown(const std::function<void()>& script) {
    QTimer::singleShot(0, fmOptions, [script] {
      if (!QTest::qWaitForWindowActive(fmOptions)) ADD_FAILURE() << "the options dialog is not active";
      script();
    });
    QTimer::singleShot(10000, fmOptions, [] {
      if (!fmOptions->isVisible()) return;
      ADD_FAILURE() << "the options dialog stayed open";
      fmOptions->hide();
    });
    fmmain->mnusyssetup->trigger();
    QApplication::processEvents();
  }

  // The first row's field as the data folder holds it, read by a second reader.
  velmor::table::Value stored(const std::string& file, const char* field) {
    auto t = velmor::table::Table::open(tablePath(file));
    EXPECT_TRUE(t.isOk()) << t.status().message();
    if (!t) return {};
    auto first = (*t)->first(-1);
    if (!first) return {};
    auto row = (*t)->read(*first);
    return row.value()[(*t)->fieldIndex(field)];
  }
  bool storedOption(const char* field) { return stored("sys.adt", field).logical(); }
  QString storedMask(const char* field) { return QString::fromStdString(stored("nomask.adt", field).text()); }

  void typeInto(QWidget* editor, const QString& text) {
    editor->setFocus();
    QApplication::processEvents();
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, text);
    QApplication::processEvents();
  }
  void pressCtrlM() { key(QApplication::focusWidget(), Qt::Key_M, Qt::ControlModifier); }
  std::vector<QWidget*> maskControls() {
    return {fmOptions->eusmask,   fmOptions->ecanadamask,    fmOptions->eaustraliamask,
            fmOptions->eukmask,   fmOptions->eother1mask,    fmOptions->lblusmask,
            fmOptions->lblcanadamask, fmOptions->lblaustraliamask, fmOptions->lblukmask,
            fmOptions->lblother1mask};
  }
  int visibleMaskControls() {
    int visible = 0;
    for (QWidget* w : maskControls()) visible += w->isVisible();
    return visible;
  }
};

TEST_F(OptionsTest, DialogShowsItsTextsMenusAndTabOrder) {
  start();
  EXPECT_EQ(fmOptions->windowTitle(), "Setup Options");
  EXPECT_EQ(fmOptions->lblHeading->text(), "System Setup Options");

  struct Option {
    velmor::DbCheckBox* box;
    QLabel* label;
    const char* text;
  } options[] = {
      {fmOptions->echkTabs, fmOptions->lblTabs, "Use the Tab key to jump from Details to Actions Memo fields."},
      {fmOptions->echknoadding, fmOptions->lblnoadding,
       "Make the default answer to NO on adding Callers to database if they do not exist. "},
      {fmOptions->echknoreguarding, fmOptions->lblnoreguarding,
       "Make the default answer to NO on adding Regardings to database if they do not exist. "},
      {fmOptions->echkautoadd, fmOptions->lblautoadd,
       "Automatically Add all Names to Caller database if they do not exist without prompting."},
      {fmOptions->echkChangeCompanyHeading, fmOptions->lblChangeCompanyHeading,
       "Change the Heading of \"Company\" to \"Name\"."},
      {fmOptions->chkdate, fmOptions->lbldate, "Checked = date format MM/DD/YYYY, Unchecked = DD/MM/YYYY."},
  };
  int previousTop = -1;
  for (const Option& o : options) {
    SCOPED_TRACE(o.text);
    EXPECT_EQ(o.label->text(), o.text);
    EXPECT_LT(o.box->x(), o.label->x());  // the label to the right of its box
    EXPECT_GT(o.box->y(), previousTop);   // top to bottom in this order
    previousTop = o.box->y();
    if (o.label != fmOptions->lblautoadd) EXPECT_EQ(o.label->toolTip(), "");
  }
  EXPECT_EQ(fmOptions->lblautoadd->toolTip(),
            "This option supersedes the default NO on adding Callers selection above.  This will "
            "automatically add all Callers to Caller database without prompting.");

  QStringList countries;
  for (int i = 0; i < fmOptions->eCountryList->count(); ++i) countries << fmOptions->eCountryList->itemText(i);
  EXPECT_EQ(countries, QStringList({"USA", "CANADA", "AUSTRALIA", "UK", "OTHER"}));
  EXPECT_FALSE(fmOptions->eCountryList->isEditable());
  EXPECT_EQ(fmOptions->lblCountry->text(), "Select your Country to define area codes layout.");
  const QStringList maskLabels = {"USA Phone # Mask Settings", "CANADA Phone # Mask Settings",
                                  "AUSTRALIA Phone # Mask Settings", "UK Phone # Mask Settings",
                                  "OTHER Phone # Mask Settings"};
  QStringList shownMaskLabels;
  for (int i = 5; i < 10; ++i) shownMaskLabels << static_cast<QLabel*>(maskControls()[i])->text();
  EXPECT_EQ(shownMaskLabels, maskLabels);
  EXPECT_EQ(fmOptions->btnClose->text(), "Close");

  // Menus: File (a separator, Close), the hidden Edit menu, Help.
  QStringList menus;
  for (QAction* a : fmOptions->TBToolbar1->actions())
    if (a->isVisible()) menus << a->text();
  EXPECT_EQ(menus, QStringList({"File", "Help"}));
  EXPECT_FALSE(fmOptions->Edit1->menuAction()->isVisible());
  EXPECT_TRUE(fmOptions->ShowPhoneEntryMask1->isEnabled());
  EXPECT_EQ(fmOptions->ShowPhoneEntryMask1->text(), "Show Phone Entry Mask");
  EXPECT_EQ(fmOptions->ShowPhoneEntryMask1->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_M));
  auto captions = [](QMenu* menu) {
    QStringList texts;
    for (QAction* a : menu->actions()) texts << (a->isSeparator() ? "-" : a->text());
    return texts;
  };
  EXPECT_EQ(captions(qobject_cast<QMenu*>(fmOptions->Close1->parent())),
            QStringList({"-", "Close"}));
  EXPECT_EQ(captions(qobject_cast<QMenu*>(fmOptions->Help2->parent())), QStringList({"Help", "-", "About..."}));

  // The focus starts on Close; Tab walks the options, the country and, once shown, the
  // masks, and comes back to Close.
  whileOptionsShown([&] {
    QStringList walked = {focusName()};
    for (int i = 0; i < 7; ++i) {
      key(QApplication::focusWidget(), Qt::Key_Tab);
      walked << focusName();
    }
    EXPECT_EQ(walked, QStringList({"btnClose", "echkTabs", "echknoadding", "echknoreguarding", "echkautoadd",
                                   "echkChangeCompanyHeading", "chkdate", "eCountryList"}));
    key(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusName(), "btnClose");  // the hidden masks take no focus
    pressCtrlM();
    fmOptions->eCountryList->setFocus();
    walked.clear();
    for (int i = 0; i < 6; ++i) {
      key(QApplication::focusWidget(), Qt::Key_Tab);
      walked << focusName();
    }
    EXPECT_EQ(walked, QStringList({"eusmask", "ecanadamask", "eaustraliamask", "eukmask", "eother1mask",
                                   "btnClose"}));
    fmOptions->btnClose->click();
  });
  EXPECT_FALSE(fmOptions->isVisible());
}

TEST_F(OptionsTest, EachCheckBoxStoresItsOptionAtOnceWhateverCloseFollows) {
  start();
  struct Case {
    velmor::DbCheckBox* box;
    const char* field;
  } cases[] = {
      {fmOptions->echkTabs, "qopt02"},    {fmOptions->echknoadding, "qopt10"},
      {fmOptions->echknoreguarding, "qopt11"}, {fmOptions->echkautoadd, "qopt03"},
      {fmOptions->echkChangeCompanyHeading, "qopt04"}, {fmOptions->chkdate, "qopt20"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    ASSERT_FALSE(storedOption(c.field));
    whileOptionsShown([&] {
      QTest::mouseClick(c.box, Qt::LeftButton);
      QApplication::processEvents();
      EXPECT_TRUE(c.box->isChecked());
      EXPECT_TRUE(storedOption(c.field));  // posted by the click, the dialog still open
      EXPECT_EQ(dm->dbsys.state(), TableComponent::State::Browse);
      clickCloseBox(fmOptions);
    });
    EXPECT_TRUE(storedOption(c.field));
    // Space on the focused box clears it again, stored as well.
    whileOptionsShown([&] {
      EXPECT_TRUE(c.box->isChecked());
      c.box->setFocus();
      key(c.box, Qt::Key_Space);
      EXPECT_FALSE(storedOption(c.field));
      clickCloseBox(fmOptions);
    });
    EXPECT_FALSE(storedOption(c.field));
  }
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList());
}

TEST_F(OptionsTest, CheckBoxOnARecordLockedElsewhereShowsTheErrorAndStoresNothing) {
  start();
  // A second cursor on the same file stands for another workstation editing the record.
  TableComponent other(dm->AdsConnection1, "other");
  other.setTableName("sys.adt");
  other.open();
  other.edit();
  velmor::Messages::clearShown();
  whileOptionsShown([&] {
    QTest::mouseClick(fmOptions->echkTabs, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(velmor::Messages::shown().size(), 1u);
    EXPECT_FALSE(fmOptions->echkTabs->isChecked());
    EXPECT_TRUE(fmOptions->isVisible());
    fmOptions->btnClose->click();
  });
  EXPECT_FALSE(storedOption("qopt02"));
  other.cancel();
}

TEST_F(OptionsTest, CountryIsStoredWhenChosenAndTheOtherMaskGoesToItsOwnField) {
  start();
  const QString usMask = storedMask("USMask");
  whileOptionsShown([&] {
    EXPECT_EQ(fmOptions->eCountryList->currentText(), "USA");
    fmOptions->eCountryList->setFocus();
    key(fmOptions->eCountryList, Qt::Key_End);  // "OTHER"
    EXPECT_EQ(storedMask("Country"), "OTHER");
    pressCtrlM();
    typeInto(fmOptions->eother1mask, "0000 000000;0;_");
    QTest::mouseClick(fmOptions->btnClose, Qt::LeftButton);
  });
  EXPECT_FALSE(fmOptions->isVisible());
  EXPECT_EQ(storedMask("Country"), "OTHER");
  EXPECT_EQ(storedMask("Other1Mask"), "0000 000000;0;_");
  EXPECT_EQ(storedMask("USMask"), usMask);
  // The main window's set-up after the dialog takes the OTHER mask.
  EXPECT_EQ(fmmain->ePhone->editMask().notation(), "0000 000000;0;_");
}

TEST_F(OptionsTest, TypedMaskIsStoredOnlyByClose) {
  start();
  const QString before = storedMask("UKMask");
  struct Case {
    const char* how;
    bool leaveEditor;  // Tab on to the next mask, which hands the text to the record
    std::function<void()> close;
    bool stored;
  } cases[] = {
      {"Close button", false, [] { QTest::mouseClick(fmOptions->btnClose, Qt::LeftButton); }, true},
      // The menu item leaves the focus in the editor: its text must reach the record.
      {"File > Close", false, [] { fmOptions->Close1->trigger(); }, true},
      {"File > Close after leaving", true, [] { fmOptions->Close1->trigger(); }, true},
      {"close box", false, [] { clickCloseBox(fmOptions); }, false},
      // The record holds the change already; the set-up's move must not post it.
      {"close box after leaving", true, [] { clickCloseBox(fmOptions); }, false},
  };
  int round = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const QString typed = QString("99999 99999%1;0;_").arg(++round);
    const QString expected = c.stored ? typed : storedMask("UKMask");
    QString atClose;
    auto closing = QObject::connect(fmOptions, &QDialog::finished, [&] { atClose = storedMask("UKMask"); });
    whileOptionsShown([&] {
      pressCtrlM();
      typeInto(fmOptions->eukmask, typed);
      if (c.leaveEditor) key(fmOptions->eukmask, Qt::Key_Tab);
      EXPECT_NE(storedMask("UKMask"), typed);  // the editor does not post on its own
      c.close();
    });
    QObject::disconnect(closing);
    EXPECT_FALSE(fmOptions->isVisible());
    EXPECT_EQ(atClose, expected);
    // After the set-up that follows the dialog: nothing was posted late.
    EXPECT_EQ(storedMask("UKMask"), expected);
    EXPECT_EQ(dm->dbmask.state(), TableComponent::State::Browse);
    EXPECT_EQ(fmOptions->eukmask->text(), expected);
  }
  EXPECT_NE(storedMask("UKMask"), before);
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList());
}

TEST_F(OptionsTest, MasksShownByCtrlMAreHiddenAgainAtTheNextOpening) {
  start();
  whileOptionsShown([&] {
    EXPECT_EQ(visibleMaskControls(), 0);
    fmOptions->echknoadding->setFocus();  // Ctrl+M works from any control
    pressCtrlM();
    EXPECT_EQ(visibleMaskControls(), 10);
    EXPECT_EQ(fmOptions->eusmask->text(), "999\\-999\\-9999;1;_");
    clickCloseBox(fmOptions);
  });
  whileOptionsShown([&] {
    EXPECT_EQ(visibleMaskControls(), 0);
    fmOptions->btnClose->click();
  });
}

TEST_F(OptionsTest, EnterPressesOnlyTheFocusedCloseAndEscapeDoesNothing) {
  start();
  // Right after opening the focus is on Close: Enter closes.
  whileOptionsShown([&] {
    EXPECT_EQ(focusName(), "btnClose");
    key(QApplication::focusWidget(), Qt::Key_Return);
  });
  EXPECT_FALSE(fmOptions->isVisible());

  whileOptionsShown([&] {
    struct Case {
      QWidget* control;
      Qt::Key key;
      const char* focusAfter;
    } cases[] = {
        {fmOptions->echkTabs, Qt::Key_Return, "echkTabs"},
        {fmOptions->eCountryList, Qt::Key_Return, "eCountryList"},
        {fmOptions->btnClose, Qt::Key_Escape, "btnClose"},
        {fmOptions->eusmask, Qt::Key_Return, "ecanadamask"},  // Enter moves on as Tab
        {fmOptions->eother1mask, Qt::Key_Enter, "btnClose"},
    };
    pressCtrlM();
    for (const Case& c : cases) {
      SCOPED_TRACE(c.control->objectName().toStdString());
      c.control->setFocus();
      key(c.control, c.key);
      EXPECT_TRUE(fmOptions->isVisible());
      EXPECT_EQ(focusName(), QString(c.focusAfter));
    }
    EXPECT_FALSE(fmOptions->echkTabs->isChecked());
    clickCloseBox(fmOptions);
  });
  EXPECT_FALSE(storedOption("qopt02"));
}

// Every opening starts on Close, whichever control had the focus when it last closed.
TEST_F(OptionsTest, EveryOpeningStartsOnClose) {
  start();
  whileOptionsShown([&] {
    QTest::mouseClick(fmOptions->echkTabs, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(focusName(), "echkTabs");
    fmOptions->Close1->trigger();
  });
  ASSERT_FALSE(fmOptions->isVisible());
  ASSERT_TRUE(storedOption("qopt02"));

  whileOptionsShown([&] {
    EXPECT_EQ(focusName(), "btnClose");
    key(QApplication::focusWidget(), Qt::Key_Return);
  });
  EXPECT_FALSE(fmOptions->isVisible());
  EXPECT_TRUE(storedOption("qopt02")) << "Enter did not reach the check box";
}

TEST_F(OptionsTest, OptionsTakeEffectOnTheMainWindowWhenTheDialogCloses) {
  addCall({1});  // 8 April 2016
  start();
  ASSERT_EQ(fmmain->lblCompanyName->text(), "Company:");
  ASSERT_EQ(fmmain->eDate->text(), "08/04/2016");
  whileOptionsShown([&] {
    QTest::mouseClick(fmOptions->echkChangeCompanyHeading, Qt::LeftButton);
    QTest::mouseClick(fmOptions->chkdate, Qt::LeftButton);
    QTest::mouseClick(fmOptions->echkTabs, Qt::LeftButton);
    fmOptions->eCountryList->setFocus();
    key(fmOptions->eCountryList, Qt::Key_Down);  // "CANADA"
    key(fmOptions->eCountryList, Qt::Key_Down);  // "AUSTRALIA"
    pressCtrlM();
    typeInto(fmOptions->eaustraliamask, "9999 9999;1;_");
    // Stored already, but the main window shows the old settings until the dialog closes.
    EXPECT_EQ(fmmain->lblCompanyName->text(), "Company:");
    EXPECT_EQ(fmmain->eDate->text(), "08/04/2016");
    QTest::mouseClick(fmOptions->btnClose, Qt::LeftButton);
  });
  EXPECT_EQ(fmmain->lblCompanyName->text(), "Name:");
  EXPECT_EQ(fmmain->TBItem8->text(), "Name");
  EXPECT_EQ(fmmain->eDate->text(), "04/08/2016");
  EXPECT_EQ(fmmain->ePhone->editMask().notation(), "9999 9999;1;_");
  EXPECT_EQ(fmmain->focusWidget(), fmmain->grdcalls);  // the set-up ran again
  // Tab now leaves the Details memo.
  activate();
  fmmain->eDetails->setFocus();
  key(fmmain->eDetails, Qt::Key_Tab);
  EXPECT_EQ(focusName(), "eActions");

  // Back again, closed by the close box this time: the set-up runs all the same.
  whileOptionsShown([&] {
    QTest::mouseClick(fmOptions->echkChangeCompanyHeading, Qt::LeftButton);
    QTest::mouseClick(fmOptions->chkdate, Qt::LeftButton);
    clickCloseBox(fmOptions);
  });
  EXPECT_EQ(fmmain->lblCompanyName->text(), "Company:");
  EXPECT_EQ(fmmain->eDate->text(), "08/04/2016");
  EXPECT_EQ(velmor::Messages::shownTexts(), QStringList());
}

TEST_F(OptionsTest, HelpMenuOpensTheHelpAndTheAboutBoxBesideTheDialog) {
  HelpFileTurn noHelpFileMeanwhile;
  start();
  whileOptionsShown([&] {
    velmor::Messages::clearShown();
    fmOptions->Help2->trigger();
    // No help file lies beside the test program: the help service says so.
    ASSERT_EQ(velmor::Messages::shown().size(), 1u);
    EXPECT_TRUE(velmor::Messages::shown()[0].text.startsWith("Cannot find the help file"));
    fmOptions->About1->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(fmAboutBox->isVisible());
    EXPECT_FALSE(fmAboutBox->isModal());
    EXPECT_TRUE(fmOptions->isVisible());  // the dialog runs on, without waiting for the box
    fmAboutBox->hide();
    fmOptions->btnClose->click();
  });
  EXPECT_FALSE(fmOptions->isVisible());
}

TEST_F(OptionsTest, FirstOpeningIsCentredOverTheMainWindowLaterOnesKeepThePlace) {
  start();
  fmmain->move(120, 40);
  QApplication::processEvents();
  whileOptionsShown([&] {
    EXPECT_LE((fmOptions->frameGeometry().center() - fmmain->frameGeometry().center()).manhattanLength(), 2);
    EXPECT_TRUE(fmOptions->isModal());
    fmOptions->move(10, 20);
    fmOptions->btnClose->click();
  });
  whileOptionsShown([&] {
    EXPECT_EQ(fmOptions->pos(), QPoint(10, 20));
    fmOptions->btnClose->click();
  });
}

TEST_F(OptionsTest, AddingCallersWithoutPromptingSupersedesTheDefaultNo) {
  addCall({1});
  start();
  // Whenever the question shows, note the button it focused and answer No.
  QString questionFocus;
  int questions = 0;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&] {
    if (!fmquestion->isVisible()) return;
    ++questions;
    questionFocus = fmquestion->focusWidget() ? fmquestion->focusWidget()->objectName() : "<none>";
    fmquestion->btnNo->click();
  });
  watcher.start(20);

  struct Case {
    bool addWithoutPrompting;  // qopt03
    bool defaultNo;            // qopt10
    const char* name;
    int questions;
    const char* focus;
  } cases[] = {
      {false, false, "Ann Asked", 1, "btnYes"},
      {false, true, "Bea Asked", 1, "btnNo"},
      {true, true, "Cid Added", 0, ""},
      {true, false, "Dot Added", 0, ""},
  };
  auto setBox = [](velmor::DbCheckBox* box, bool on) {
    if (box->isChecked() != on) QTest::mouseClick(box, Qt::LeftButton);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    whileOptionsShown([&] {
      setBox(fmOptions->echkautoadd, c.addWithoutPrompting);
      setBox(fmOptions->echknoadding, c.defaultNo);
      fmOptions->btnClose->click();
    });
    ASSERT_EQ(storedOption("qopt03"), c.addWithoutPrompting);
    ASSERT_EQ(storedOption("qopt10"), c.defaultNo);
    activate();
    questions = 0;
    questionFocus.clear();
    fmmain->eName->setFocus();
    QApplication::processEvents();
    QTest::keyClicks(fmmain->eName, c.name);
    // On to Regarding; the main window is active again after each question.
    for (int field = 0; field < 3; ++field) {
      activate();
      key(fmmain->focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(questions, c.questions);
    EXPECT_EQ(questionFocus, QString(c.focus));
    EXPECT_EQ(dm->dbname.seek({QString(c.name)}), c.addWithoutPrompting);
    dm->dbcalls.cancel();
  }
}
