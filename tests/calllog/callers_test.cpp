// The callers window: phone masks by country, the company heading, Enter and Tab, New
// and Close, the openers; its import and export wizards with files written and read by
// independent programs (Python's csv, xml, html, sqlite3 and zipfile modules).
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWizard>
#include <map>

#include "core/messages.h"
#include "exchange/charset.h"
#include "exchange/exportwizard.h"
#include "exchange/importwizard.h"
#include "exchange/wizardparts.h"
#include "mainwindowfixture.h"
#include "unames.h"
#include "uresp.h"
#include "utasks.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbgrid.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"
#include "widgets/dbnavigator.h"

using velmor::Messages;
using velmor::exchange::ExportWizard;
using velmor::exchange::ImportWizard;
using State = velmor::data::TableComponent::State;
using velmor::table::Value;

namespace {

// One caller to store: the fields follow the test's order and not the table's (phone1 comes before
// ext1 and email), so brace initialisation such as {"Ann"} leaves every later text empty and
// current false.
struct Caller {
  QString name, company, add1, phone1, ext1, email, notes;
  bool current = false;
};

// Runs python3 with `script` and the arguments; its standard output.
QByteArray runPython(const QString& script, const QStringList& args, const QByteArray& input = {}) {
  // The script goes in with -c and the arguments after it, so inside Python sys.argv[1] is the
  // first of `args`; input is written and the write channel closed so a script that reads stdin
  // sees its end.
  QProcess python;
  python.start("python3", QStringList{"-c", script} + args);
  python.write(input);
  python.closeWriteChannel();
  // Failures here are EXPECTs and do not stop the test: a process that times out or fails still
  // returns whatever it printed, and stderr goes into the failure message.
  EXPECT_TRUE(python.waitForFinished(30000));
  EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  return python.readAllStandardOutput();
}

// Reads an exported file with Python's own modules and prints its records as JSON rows
// of texts, the column names (where the format has them) first.
const char* const kReadBack = R"PY(
import sys, json, csv, io, base64, re, sqlite3, zipfile
import xml.etree.ElementTree as ET
from html.parser import HTMLParser
fmt, path = sys.argv[1], sys.argv[2]
rows = []
if fmt in ("text", "quoted"):
    with open(path, newline="", encoding="cp1252") as f:
        quoting = csv.QUOTE_NONE if fmt == "text" else csv.QUOTE_MINIMAL
        rows = [r for r in csv.reader(f, delimiter="\t", quoting=quoting, lineterminator="\r\n")]
    raw = open(path, "rb").read()
    assert raw.endswith(b"\r\n"), "records end in CR LF"
elif fmt == "xml":
    root = ET.parse(path).getroot()
    assert root.tag == "RECORDS"
    for rec in root.findall("RECORD"):
        rows.append([c.text or "" for c in rec])
    rows.insert(0, [c.tag for c in root.find("RECORD")])
elif fmt == "html":
    class P(HTMLParser):
        def __init__(s):
            super().__init__(); s.cell = None
        def handle_starttag(s, tag, a):
            if tag == "tr": rows.append([])
            if tag in ("td", "th"): s.cell = ""
            if tag == "br" and s.cell is not None: s.cell += "\n"
        def handle_endtag(s, tag):
            if tag in ("td", "th"): rows[-1].append(s.cell); s.cell = None
        def handle_data(s, d):
            if s.cell is not None: s.cell += d
    P().feed(open(path, encoding="utf-8").read())
elif fmt == "sql":
    # Into an empty database, as `sqlite3 new.db < Callers.sql` loads it.
    import os, shutil, subprocess
    dbfile = path + ".db"
    if os.path.exists(dbfile): os.remove(dbfile)
    if shutil.which("sqlite3"):
        with open(path, "rb") as script:
            subprocess.run(["sqlite3", "-bail", dbfile], stdin=script, check=True)
    else:
        sqlite3.connect(dbfile).executescript(open(path, encoding="utf-8").read())
    db = sqlite3.connect(dbfile)
    rows = [["" if v is None else str(v) for v in r] for r in db.execute('SELECT * FROM "name" ORDER BY rowid')]
elif fmt == "xlsx":
    ns = {"m": "http://schemas.openxmlformats.org/spreadsheetml/2006/main"}
    z = zipfile.ZipFile(path)
    shared = []
    if "xl/sharedStrings.xml" in z.namelist():
        for si in ET.fromstring(z.read("xl/sharedStrings.xml")).findall("m:si", ns):
            shared.append("".join(t.text or "" for t in si.iter("{%s}t" % ns["m"])))
    sheet = ET.fromstring(z.read("xl/worksheets/sheet1.xml"))
    def col(ref):
        n = 0
        for ch in ref:
            if ch.isalpha(): n = n * 26 + ord(ch) - 64
        return n - 1
    for row in sheet.find("m:sheetData", ns).findall("m:row", ns):
        cells = {}
        for c in row.findall("m:c", ns):
            v = c.find("m:v", ns); t = c.get("t")
            text = "" if v is None else v.text
            if t == "s": text = shared[int(text)]
            elif t == "b": text = "TRUE" if text == "1" else "FALSE"
            elif t == "inlineStr": text = "".join(x.text or "" for x in c.iter("{%s}t" % ns["m"]))
            # Spreadsheet readers decode the _xHHHH_ escapes of control characters (CR).
            text = re.sub(r"_x([0-9A-Fa-f]{4})_", lambda m: chr(int(m.group(1), 16)), text)
            cells[col(c.get("r"))] = text
        rows.append([cells.get(i, "") for i in range(12)])
elif fmt == "ldif":
    # RFC 2849 records: "attr: value" or "attr:: base64"; an attribute may repeat.
    entries, entry = [], None
    for line in open(path, encoding="ascii").read().split("\n"):
        if not line:
            entry = None; continue
        key, _, value = line.partition(":")
        if value.startswith(":"): value = base64.b64decode(value[1:].strip()).decode("utf-8")
        else: value = value[1:]
        if key == "dn": entry = {"dn": [value]}; entries.append(entry)
        else: entry.setdefault(key, []).append(value)
    keys = ["dn", "objectClass", "cn", "sn", "uid", "o", "street", "telephoneNumber", "mail", "description"]
    rows = [["|".join(e.get(k, [])) for k in keys] for e in entries]
print(json.dumps(rows))
)PY";

// Turns the readers' printed JSON (an array of arrays of strings) into rows; a cell that is not a
// string becomes an empty text, and output that is not valid JSON yields no rows, which makes the
// row comparisons fail.
std::vector<QStringList> jsonRows(const QByteArray& json) {
  std::vector<QStringList> rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(json).array()) {
    QStringList texts;
    for (const QJsonValue& cell : row.toArray()) texts << cell.toString();
    rows.push_back(texts);
  }
  return rows;
}

}  // namespace

// Fixture for the callers window on top of the main window fixture; tables are seeded before
// start() and read back from disk after the window acts.
class CallersTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    // Import and export files go into this subfolder, which file() points into, so a target path
    // has a directory to be written in.
    QDir(dir_.path()).mkdir("files");
  }
  QString file(const QString& name) const { return dir_.path() + "/files/" + name; }

  void addCaller(const Caller& c) {
    // Keyed by field name; fields that are missing here, such as FAddress2 or FPhone2, are stored
    // without a value.
    const std::map<std::string, Value> values = {
        {"FName", c.name.toStdString()},      {"FCompany", c.company.toStdString()},
        {"FAddress1", c.add1.toStdString()},  {"FPhone1", c.phone1.toStdString()},
        {"FExt1", c.ext1.toStdString()},      {"Femail", c.email.toStdString()},
        {"FNotes", c.notes.toStdString()},    {"FCurrcust", c.current}};
    velmor::table::Record row;
    // Walks the table's own fields so the record comes out in table order. Names are matched
    // without regard to case, so the key FPhone1 still reaches the field that fieldNames() spells
    // Fphone1.
    for (const auto& f : velmor::calllog::namesTable().fields) {
      auto v = std::find_if(values.begin(), values.end(), [&](const auto& named) {
        return QString::fromStdString(named.first).compare(QString::fromStdString(f.name), Qt::CaseInsensitive) == 0;
      });
      row.push_back(v == values.end() ? Value() : v->second);
    }
    // Written straight into the table file, so a caller added before start() is there when the
    // data module opens the table.
    appendRow("name.adt", row);
  }
  // The Phone mask record: this country, and `mask` in the field named `field`.
  void setMaskRecord(const std::string& country, const std::string& field, const std::string& mask) {
    // Changes the first record of the mask table in place; that record must already exist, and the
    // test fails at once if it does not.
    auto t = velmor::table::Table::open(tablePath("nomask.adt"));
    ASSERT_TRUE(t.isOk());
    auto id = (*t)->first(-1);
    ASSERT_TRUE(id);
    velmor::table::Record row = (*t)->read(*id).value();
    // Column 0 holds the country; only the one named mask column is changed, and the other masks
    // keep their stored texts.
    row[0] = Value(country);
    row[size_t((*t)->fieldIndex(field))] = Value(mask);
    ASSERT_TRUE((*t)->update(*id, row).isOk());
  }
  // The stored callers, each as its name, in stored order.
  QStringList storedNames() {
    QStringList names;
    // Opens the table file on its own rather than going through the data module, so this shows
    // what was really posted; column 0 is the name.
    auto t = velmor::table::Table::open(tablePath("name.adt"));
    EXPECT_TRUE(t.isOk());
    if (!t.isOk()) return names;
    for (auto id = (*t)->first(-1); id; id = (*t)->next(-1, *id))
      names << QString::fromStdString((*t)->read(*id).value()[0].text());
    return names;
  }

  void openCallers() {
    // open() returns before the window is active, so the wait is needed before any keys are sent
    // to its fields.
    fmnames->open();
    fmnames->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(fmnames));
  }
  void closeCallers() {
    // reject() is the close-box path, as distinct from btnClose; the pending events are processed
    // so the hide and its effects on the data set have happened before the test checks anything.
    fmnames->reject();
    QApplication::processEvents();
  }
  QString columnCaption(int column) {
    // Header text of one grid column as the model shows it; column 0 is From/To and column 1 is
    // Company or Name.
    return fmnames->cxGrid1->gridModel()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  }

  // An import wizard on the window's settings, its setups in the test folder.
  std::unique_ptr<ImportWizard> importWizard() {
    // Set before the wizard is built, so its named setups are read from and saved to
    // files/specs.ini in the test folder.
    fmnames->setupsFile = file("specs.ini");
    return std::make_unique<ImportWizard>(fmnames->importSettings(), fmnames);
  }
  std::unique_ptr<ExportWizard> exportWizard() {
    fmnames->setupsFile = file("specs.ini");
    return std::make_unique<ExportWizard>(fmnames->exportSettings(), fmnames);
  }
  velmor::exchange::ImportResult importFile(ImportWizard& w, const QString& path, int format = 0) {
    // Format index 0 is text and 1 is XML, as the tests use them. The source is read first;
    // columns are then paired with fields by name before the run, so a file whose columns are in
    // another order still fills the right fields.
    w.formatBox->setCurrentIndex(format);
    w.fileEdit->setText(path);
    EXPECT_TRUE(w.readSource());
    w.mapByName();
    return w.runImport();
  }
};

// ---------------------------------------------------------------- the window

TEST_F(CallersTest, WindowCaptionSizeMenusAndList) {
  start();
  EXPECT_EQ(fmnames->windowTitle(), "Quorrin - Caller Maintenance");
  // The outer size is the client size plus 8 wide and 27 high of frame: 452 by 505 outside means
  // 444 by 478 inside.
  EXPECT_EQ(fmnames->size() + QSize(8, 27), QSize(452, 505));
  // A 4-pixel margin on every side: x and y are 4 and the width is the window's less 8, so the
  // grid's right edge is 4 short of the window's.
  EXPECT_EQ(fmnames->cxGrid1->geometry(), QRect(4, 4, fmnames->width() - 8, 145));  // across the top
  EXPECT_EQ(fmnames->mnuNew->text(), "New Caller");
  EXPECT_EQ(fmnames->mnuNew->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
  EXPECT_EQ(fmnames->mnuDelete->text(), "Delete Caller");
  EXPECT_EQ(fmnames->mnuDelete->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Delete));
  EXPECT_EQ(fmnames->ImportNames1->text(), "Import Callers");
  EXPECT_EQ(fmnames->ExportCallers1->text(), "Export Callers");
  EXPECT_EQ(columnCaption(0), "From/To");
  EXPECT_EQ(columnCaption(1), "Company");
  EXPECT_EQ(fmnames->eNotes->height(), 57);
  EXPECT_EQ(fmnames->eNotes->width(), fmnames->cxGrid1->width());
  // Every field sits inside the window, above the navigator.
  for (QWidget* w : std::initializer_list<QWidget*>{fmnames->eName, fmnames->eEmail, fmnames->eNotes, fmnames->eCurrcust})
    EXPECT_LE(w->geometry().bottom(), fmnames->DBAdvNavigator1->geometry().top()) << w->objectName().toStdString();
}

// The country stored in the mask record, the mask column written, the mask text stored there, and
// the notation both phone fields should show.
struct MaskCase {
  const char* country;
  const char* field;
  const char* stored;
  const char* expected;
};

class CallersMaskTest : public CallersTest, public testing::WithParamInterface<MaskCase> {};

// The one mask record is looked up when the window opens; both phone fields must show the same
// notation.
TEST_P(CallersMaskTest, BothPhoneFieldsTakeTheMaskOfTheCountryNamedExactly) {
  const MaskCase& c = GetParam();
  setMaskRecord(c.country, c.field, c.stored);
  start();
  openCallers();
  EXPECT_EQ(fmnames->ePhone1->editMask().notation(), c.expected);
  EXPECT_EQ(fmnames->ePhone2->editMask().notation(), c.expected);
  closeCallers();
}

// Only an exact country match takes a stored mask: "usa" in lower case and an empty country match
// none, so the starting mask stays even though a USMask is stored.
INSTANTIATE_TEST_SUITE_P(
    Countries, CallersMaskTest,
    testing::Values(MaskCase{"OTHER", "Other1Mask", "(999) 999;0;*", "(999) 999;0;*"},
                    MaskCase{"CANADA", "CanadaMask", "999 999 9999;0;_", "999 999 9999;0;_"},
                    MaskCase{"AUSTRALIA", "AustraliaMask", "99 9999;1;_", "99 9999;1;_"},
                    MaskCase{"usa", "USMask", "999;1;_", Tfmnames::kStartingPhoneMask},
                    MaskCase{"", "USMask", "999;1;_", Tfmnames::kStartingPhoneMask},
                    MaskCase{"UK", "UKMask", "", ""}));  // an empty mask: free text

// The first show uses the empty OTHER mask; the country is then changed to one with no mask
// column, and the second show must neither bring back a mask nor rewrite the stored number.
TEST_F(CallersTest, AnUnknownCountryKeepsTheMaskOfAnEarlierShowAndStoredNumbersStay) {
  addCaller({"Ann", "", "", "5551234567", "", "", ""});
  setMaskRecord("OTHER", "Other1Mask", "");
  start();
  openCallers();
  EXPECT_EQ(fmnames->ePhone1->editMask().notation(), "");
  closeCallers();
  // Changed through the data module while the window is closed, so the next openCallers() is what
  // reads the new country.
  dm->dbmask.edit();
  dm->dbmask.fieldByName("Country").setAsString("Mars");
  dm->dbmask.post();
  openCallers();
  EXPECT_EQ(fmnames->ePhone1->editMask().notation(), "");
  EXPECT_EQ(fmnames->ePhone1->value(), "5551234567");
  closeCallers();
  EXPECT_EQ(dm->dbname.fieldByName("FPhone1").asString(), "5551234567");
}

TEST_F(CallersTest, CompanyHeadingFollowsTheOptionAtEachSetUp) {
  start();
  // True, false, then true again checks that the heading and the column caption follow the option
  // each way and do not keep the first value.
  for (bool names : {true, false, true}) {
    SCOPED_TRACE(names);
    setSystemOption("qopt04", names);
    EXPECT_EQ(fmnames->lblCompanyName->text(), names ? "Name:" : "Company:");
    EXPECT_EQ(columnCaption(1), names ? "Name" : "Company");
  }
}

// Enter ten times from the name visits all eleven fields in order; in the notes, Enter starts a
// new line instead of moving on.
TEST_F(CallersTest, EnterMovesThroughTheSingleLineFieldsAndStartsALineInNotes) {
  addCaller({"Ann"});
  start();
  openCallers();
  fmnames->eName->setFocus();
  QStringList visited{focusName()};
  for (int i = 0; i < 10; ++i) {
    key(QApplication::focusWidget(), Qt::Key_Return);
    visited << focusName();
  }
  EXPECT_EQ(visited, QStringList({"eName", "eCompany", "eAdd1", "eAdd2", "eAdd3", "ePhone1", "eExt1", "ePhone2",
                                  "eExt2", "eEmail", "eNotes"}));
  QTest::keyClicks(fmnames->eNotes, "one");
  key(fmnames->eNotes, Qt::Key_Return);
  QTest::keyClicks(fmnames->eNotes, "two");
  EXPECT_EQ(focusName(), "eNotes");
  // The memo stores the line break as CR LF.
  EXPECT_EQ(fmnames->eNotes->editText(), "one\r\ntwo");
  // Tab goes on from the notes to the check box, then Close and the list.
  key(fmnames->eNotes, Qt::Key_Tab);
  EXPECT_EQ(focusName(), "eCurrcust");
  // Enter on the check box neither moves focus nor leaves the field; only Tab goes on.
  key(fmnames->eCurrcust, Qt::Key_Return);
  EXPECT_EQ(focusName(), "eCurrcust");
  key(fmnames->eCurrcust, Qt::Key_Tab);
  EXPECT_EQ(focusName(), "btnClose");
  // Tab from Close wraps round to the list at the top.
  key(fmnames->btnClose, Qt::Key_Tab);
  EXPECT_EQ(focusName(), "cxGrid1");
  closeCallers();
}

TEST_F(CallersTest, NewCallerStartsWithAClearBoxAndNothingChanged) {
  // The first caller is stored as current, so a box that is clear after New shows the box was
  // reset and did not carry over the checked value.
  addCaller({"Ann", "", "", "", "", "", "", true});
  start();
  dm->dbname.first();
  openCallers();
  EXPECT_TRUE(fmnames->eCurrcust->isChecked());
  fmnames->eEmail->setFocus();
  // Ctrl+N is sent to a field that has focus, so the shortcut must reach the window's menu item
  // from inside an editor.
  key(fmnames->eEmail, Qt::Key_N, Qt::ControlModifier);  // from inside a field
  EXPECT_EQ(dm->dbname.state(), State::Insert);
  // The new record is in Insert but not modified: the cleared box sets no field, so nothing counts
  // as changed.
  EXPECT_FALSE(dm->dbname.modified());
  EXPECT_FALSE(fmnames->eCurrcust->isChecked());
  EXPECT_FALSE(dm->dbname.fieldByName("FCurrcust").asBoolean());
  EXPECT_EQ(focusName(), "eName");
  QTest::keyClicks(fmnames->eName, "Bob");
  fmnames->btnClose->click();
  // Close posts the pending insert; Bob is stored after Ann.
  EXPECT_EQ(storedNames(), QStringList({"Ann", "Bob"}));
  // The main window's From/To list offers the new caller at once.
  EXPECT_TRUE(fmmain->eName->isListed("Bob"));
}

TEST_F(CallersTest, ACallerStartedByTheLookupIsPostedByCloseButNotByTheCloseBox) {
  start();
  // The record is put into Insert before the window opens, as the main window's lookup does.
  // btnClose posts it and leaves Browse, while the close box leaves it unposted and still in
  // Insert.
  for (bool byClose : {true, false}) {
    SCOPED_TRACE(byClose);
    const QString name = byClose ? "New Guy" : "Other Guy";
    dm->dbname.insert();
    dm->dbname.fieldByName("FName").setAsString(name);
    openCallers();
    EXPECT_EQ(fmnames->eName->text(), name);
    if (byClose) fmnames->btnClose->click();
    else closeCallers();
    EXPECT_FALSE(fmnames->isVisible());
    EXPECT_EQ(storedNames().contains(name), byClose);
    EXPECT_EQ(dm->dbname.state(), byClose ? State::Browse : State::Insert);
  }
}

TEST_F(CallersTest, DeleteCallerDeletesAtOnceAndAnEmptyListGetsTheDataSetError) {
  addCaller({"Ann"});
  start();
  openCallers();
  dm->dbname.first();
  // The delete asks nothing: the record is gone at once and no message is shown.
  fmnames->mnuDelete->trigger();
  EXPECT_TRUE(storedNames().isEmpty());
  EXPECT_TRUE(Messages::shownTexts().isEmpty());
  // With no caller left, the same item gets the data set's own error text, and the window stays
  // open.
  fmnames->mnuDelete->trigger();
  EXPECT_EQ(Messages::shownTexts().value(0), "dbname: Cannot perform this operation on an empty dataset");
  EXPECT_TRUE(fmnames->isVisible());
  closeCallers();
}

TEST_F(CallersTest, TheMainWindowsOpenersShowTheWindowModally) {
  start();
  // The menu item and the toolbar button are driven in turn; each is either an action or a button.
  for (QObject* opener : {static_cast<QObject*>(fmmain->MaintainCallers1), static_cast<QObject*>(fmmain->AdvToolButton2)}) {
    bool shown = false;
    // Queued before the opener runs, so it fires inside the modal loop the opener starts; if the
    // window opened without a modal loop, the opener would return first and `shown` would still be
    // false at the check.
    QTimer::singleShot(0, fmnames, [&] {
      shown = QApplication::activeModalWidget() == fmnames;
      fmnames->btnClose->click();
    });
    if (auto* action = qobject_cast<QAction*>(opener)) action->trigger();
    else static_cast<QAbstractButton*>(opener)->click();
    EXPECT_TRUE(shown) << opener->objectName().toStdString();
  }
  EXPECT_EQ(fmmain->AdvToolButton2->toolTip(), "Edit Callers Database");
}

TEST_F(CallersTest, AResponseWaitsForTheNextSetUpWhileATaskIsListedAtOnce) {
  start();
  // Counted before either dialog adds anything; a response is expected to show up here only after
  // the main window sets up again.
  const auto responses = fmmain->mnuActions->actions().size();
  for (auto [dialog, table, field, text] :
       {std::tuple<ListDialog*, velmor::data::TableComponent*, const char*, const char*>{fmresp, &dm->dbresp, "RResp", "Called back"},
        {fmtasks, &dm->dbtask, "TTask", "Install"}}) {
    // Each dialog is driven while it is modal: a record goes into its table, and Close posts it
    // and ends the dialog.
    QTimer::singleShot(0, dialog, [dialog = dialog, table = table, field = field, text = text] {
      table->insert();
      table->fieldByName(field).setAsString(text);
      dialog->btnClose->click();
    });
    dialog == fmresp ? fmmain->mnuResponseclick->trigger() : fmmain->asks1->trigger();
  }
  // Just after the response dialog closes, the actions menu is unchanged, while the new task is
  // offered at once.
  EXPECT_EQ(fmmain->mnuActions->actions().size(), responses);
  EXPECT_TRUE(fmmain->eTask->isListed("Install"));
  hideMainWindow();
  // Hiding and showing the main window runs its set-up again, which adds the one posted response
  // to the menu.
  showMainWindow();
  EXPECT_EQ(fmmain->mnuActions->actions().size(), responses + 1);
}

// ---------------------------------------------------------------- import

TEST_F(CallersTest, ImportWizardDefaultsAndAFileWrittenByPython) {
  addCaller({"Ann"});
  start();
  auto w = importWizard();
  EXPECT_EQ(w->fileEdit->text(), "Callers.txt");
  EXPECT_EQ(w->formatBox->currentText(), "Text file");
  // The import's text defaults: tab separator, double-quote qualifier, CR LF records, ANSI, and
  // blanks kept.
  const velmor::exchange::TextOptions o = w->textOptions->options();
  EXPECT_EQ(o.separator, QChar('\t'));
  EXPECT_EQ(o.qualifier, QChar('"'));
  EXPECT_EQ(o.recordSeparator, "\r\n");
  EXPECT_EQ(o.charset, velmor::exchange::Charset::Ansi);
  EXPECT_TRUE(o.keepBlanks);
  EXPECT_EQ(w->status->text(), "Importing...");

  // Python's csv module writes the file, in the wizard's defaults, with its own choice of
  // quoting and the column names on the first line in another order than the table's.
  const QString path = file("Callers.txt");
  runPython(R"PY(
import csv, sys
rows = [["FCurrcust", "FName", "FNotes", "FCompany", "FPhone1"],
        ["True", "Zo\u00eb Brandt", "line one\r\nline \"two\"", "B\u00e4r, Tab\there", "555-123-4567"],
        ["false", "  Bo  ", "", "", ""]]
with open(sys.argv[1], "w", newline="", encoding="cp1252") as f:
    csv.writer(f, delimiter="\t", quotechar='"', quoting=csv.QUOTE_NONNUMERIC, lineterminator="\r\n").writerows(rows)
)PY", {path});
  // The file begins with its column names, so the title line must be turned on; otherwise that
  // line would be read as a caller.
  w->textOptions->titleLine->setChecked(true);
  const auto result = importFile(*w, path);
  // Two records, the title line not counted. "  Bo  " is stored as "  Bo": the trailing blanks go
  // and the leading ones stay.
  EXPECT_EQ(result.imported, 2);
  EXPECT_FALSE(result.failure);
  EXPECT_EQ(storedNames(), QStringList({"Ann", QString::fromUtf8("Zo\xC3\xAB Brandt"), "  Bo"}));
  // The quoted values come back whole: the comma and tab in the company, and the CR LF and doubled
  // quotes in the notes.
  ASSERT_TRUE(dm->dbname.seek({QString::fromUtf8("Zo\xC3\xAB Brandt")}));
  EXPECT_EQ(dm->dbname.fieldByName("FCompany").asString(), QString::fromUtf8("B\xC3\xA4r, Tab\there"));
  EXPECT_EQ(dm->dbname.fieldByName("FNotes").asString(), "line one\r\nline \"two\"");
  EXPECT_EQ(dm->dbname.fieldByName("FPhone1").asString(), "555-123-4567");
  EXPECT_TRUE(dm->dbname.fieldByName("FCurrcust").asBoolean());
}

// Six rows of twelve columns, with the boolean in the twelfth; the fifth row's boolean is not one,
// so the run stops there.
TEST_F(CallersTest, AnImportWhoseFifthRecordFailsKeepsTheFirstFour) {
  start();
  const QString path = file("five.txt");
  // Without a title line the columns fill the fields in the table's order.
  runPython(R"PY(
import csv, sys
rows = [["Caller %d" % i, "Co"] + [""] * 9 + ["True"] for i in range(1, 7)]
rows[4][11] = "perhaps"
with open(sys.argv[1], "w", newline="", encoding="cp1252") as f:
    csv.writer(f, delimiter="\t", lineterminator="\r\n").writerows(rows)
)PY", {path});
  // The wizard driven page by page, as the user would: Next, Next, Next to the run.
  QStringList pages;
  // Queued before the menu item opens the modal wizard, so it drives that wizard from inside its
  // loop; three Next presses reach and run the import page, and accept() closes the wizard.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<ImportWizard*>(QApplication::activeModalWidget());
    if (!w) return;
    w->fileEdit->setText(path);
    for (int i = 0; i < 3; ++i) {
      w->next();
      pages << w->currentPage()->title();
    }
    w->accept();
  });
  fmnames->setupsFile = file("specs.ini");
  fmnames->ImportNames1->trigger();
  // Without a title line the text goes from options straight to the field mapping, and the third
  // Next runs the import.
  EXPECT_EQ(pages, QStringList({"Text options", "Fields and source columns", "Import"}));
  // Records one to four stay stored, and the sixth is never reached.
  EXPECT_EQ(storedNames(), QStringList({"Caller 1", "Caller 2", "Caller 3", "Caller 4"}));
  ASSERT_EQ(Messages::shownTexts().size(), 1);
  EXPECT_EQ(Messages::shownTexts()[0],
            "Record 5 could not be imported: 'perhaps' is not a valid boolean value (field FCurrcust). "
            "4 record(s) before it were imported.");
  // The failed record is not left pending, so the data set is back in Browse.
  EXPECT_EQ(dm->dbname.state(), State::Browse);
}

TEST_F(CallersTest, AnXmlFileWrittenByPythonImportsUnderTheThreeTags) {
  start();
  const QString path = file("callers.xml");
  // Python escapes the & and < of the first name; the second record's element has another tag.
  // Each record lists its email before its name, so fields are matched by tag and not by position.
  runPython(R"PY(
import sys
import xml.etree.ElementTree as ET
root = ET.Element("RECORDS")
for tag, name, cust in (("RECORD", "A & B <x>", "False"), ("ROW", "Carl", "True")):
    rec = ET.SubElement(root, tag)
    ET.SubElement(rec, "Femail").text = name.lower() + "@example.com"
    ET.SubElement(rec, "FName").text = name
    ET.SubElement(rec, "FCurrcust").text = cust
ET.ElementTree(root).write(sys.argv[1], encoding="utf-8", xml_declaration=True)
)PY", {path});
  auto w = importWizard();
  // Format 1 is XML.
  const auto result = importFile(*w, path, 1);
  EXPECT_EQ(result.imported, 2);
  EXPECT_EQ(storedNames(), QStringList({"A & B <x>", "Carl"}));
  ASSERT_TRUE(dm->dbname.seek({"Carl"}));
  EXPECT_EQ(dm->dbname.fieldByName("Femail").asString(), "carl@example.com");
  EXPECT_TRUE(dm->dbname.fieldByName("FCurrcust").asBoolean());
}

TEST_F(CallersTest, AnEmptyOrAbsentValueKeepsTheNewCallersDefault) {
  start();
  const QString withColumn = file("with.txt"), without = file("without.txt");
  // The first file has an FCurrcust column with an empty value, a true one and a blank; the second
  // has no such column at all.
  runPython(R"PY(
import csv, sys
for path, rows in ((sys.argv[1], [["FName", "FCurrcust"], ["Ann", ""], ["Bob", "True"], ["Cid", " "]]),
                   (sys.argv[2], [["FName", "FCompany"], ["Dee", ""]])):
    with open(path, "w", newline="", encoding="cp1252") as f:
        csv.writer(f, delimiter="\t", lineterminator="\r\n").writerows(rows)
)PY", {withColumn, without});
  for (const QString& path : {withColumn, without}) {
    auto w = importWizard();
    w->textOptions->titleLine->setChecked(true);
    EXPECT_FALSE(importFile(*w, path).failure);
  }
  auto t = velmor::table::Table::open(tablePath("name.adt"));
  ASSERT_TRUE(t.isOk());
  const int current = (*t)->fieldIndex("FCurrcust"), company = (*t)->fieldIndex("FCompany");
  std::map<std::string, velmor::table::Record> stored;
  for (auto id = (*t)->first(-1); id; id = (*t)->next(-1, *id)) {
    const velmor::table::Record r = (*t)->read(*id).value();
    // Keyed by name, so each check below finds its caller whatever the stored order.
    stored[r[0].text()] = r;
  }
  ASSERT_EQ(stored.size(), 4u);
  // An empty or blank value, or a column that is not there, stores the new caller's false rather
  // than no value; an empty company stays without a value.
  EXPECT_EQ(stored["Ann"][current], Value(false));  // stored false, not left without a value
  EXPECT_EQ(stored["Bob"][current], Value(true));
  EXPECT_EQ(stored["Cid"][current], Value(false));
  EXPECT_EQ(stored["Dee"][current], Value(false));
  EXPECT_TRUE(stored["Dee"][company].isNull());
}

TEST_F(CallersTest, CancelWhileImportingStopsBetweenRecordsKeepingTheImportedOnes) {
  start();
  const QString path = file("many.txt");
  // 1500 records, each with a two-line note the csv module quotes because of its CR LF.
  runPython(R"PY(
import csv, sys
with open(sys.argv[1], "w", newline="", encoding="cp1252") as f:
    csv.writer(f, delimiter="\t", lineterminator="\r\n").writerows(
        [["Caller %04d" % i, "Co", "", "", "", "", "", "", "", "", "notes\r\nof %d" % i, "True"] for i in range(1500)])
)PY", {path});
  // Driven as the user does: Next to the text options, to the columns, Import.
  auto w = importWizard();
  w->show();
  w->fileEdit->setText(path);
  std::vector<int> told;
  // Called once per imported record, while the import runs with the run page showing; Cancel is
  // clicked from inside the 700th call.
  QObject::connect(w.get(), &ImportWizard::recordsDone, [&](int done) {
    told.push_back(done);
    EXPECT_TRUE(w->importing());
    EXPECT_EQ(w->currentId(), ImportWizard::RunPage);  // the progress bar is the page shown
    if (done == 700) w->button(QWizard::CancelButton)->click();
  });
  // The third Next runs the import and returns only when it has stopped.
  for (int i = 0; i < 3; ++i) w->next();
  EXPECT_FALSE(w->importing());
  // Cancel takes effect between records: the 700th record, during whose report Cancel was clicked,
  // is kept, and no 701st begins.
  EXPECT_EQ(told.size(), 700u);
  EXPECT_EQ(w->progress->text(), "700 of 1500 records");
  EXPECT_EQ(w->outcome->text(), "Import cancelled: 700 record(s) imported.");
  EXPECT_TRUE(w->isVisible());  // Cancel during the import stops it; the wizard stays
  const QStringList names = storedNames();
  ASSERT_EQ(names.size(), 700);
  EXPECT_EQ(names.back(), "Caller 0699");
  auto t = velmor::table::Table::open(tablePath("name.adt"));
  ASSERT_TRUE(t.isOk());
  // The table file is still whole after a stop in the middle.
  EXPECT_TRUE((*t)->verify().isOk());
  EXPECT_EQ(dm->dbname.state(), State::Browse);
  EXPECT_EQ(dm->dbname.recordCount(), 700);
  // With no import running, Cancel closes the wizard instead of stopping anything.
  w->button(QWizard::CancelButton)->click();  // afterwards Cancel closes it
  EXPECT_FALSE(w->isVisible());
}

TEST_F(CallersTest, SourcesThatCannotBeReadGetAMessageAndImportNothing) {
  addCaller({"Ann"});
  start();
  QFile binary(file("picture.txt"));
  ASSERT_TRUE(binary.open(QIODevice::WriteOnly));
  // The length is given because the bytes hold NULs, which would otherwise end the array at the
  // first one; the content is not text.
  binary.write(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
  binary.close();
  QFile broken(file("broken.xml"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  // FName is never closed, so the XML is not well-formed.
  broken.write("<RECORDS><RECORD><FName>Bob</RECORD>");
  broken.close();
  struct Case {
    QString path;
    int format;
    const char* message;
  };
  // A missing file, a folder, bytes that are not text and broken XML each get one message
  // containing the text shown, and no records are read.
  const Case cases[] = {
      {file("missing.txt"), 0, "cannot be opened"},
      {file("files"), 0, "cannot be opened"},  // a folder
      {file("picture.txt"), 0, "is not a text file"},
      {file("broken.xml"), 1, "is not well-formed XML"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path.toStdString());
    Messages::clearShown();
    auto w = importWizard();
    w->formatBox->setCurrentIndex(c.format);
    w->fileEdit->setText(c.path);
    EXPECT_FALSE(w->readSource());
    ASSERT_EQ(Messages::shownTexts().size(), 1);
    EXPECT_TRUE(Messages::shownTexts()[0].contains(c.message)) << Messages::shownTexts()[0].toStdString();
    EXPECT_TRUE(w->source().records.empty());
  }
  // Nothing was imported from any of them: only Ann is stored.
  EXPECT_EQ(storedNames(), QStringList({"Ann"}));
}

TEST_F(CallersTest, NamedImportSetupsAreSavedLoadedAndDeleted) {
  start();
  {
    auto w = importWizard();
    w->formatBox->setCurrentIndex(1);
    w->fileEdit->setText("other.xml");
    w->textOptions->separator->setCurrentIndex(2);  // Semicolon
    w->setups->saveAs("Weekly");
    w->fileEdit->setText("third.txt");
    // The second setup is saved with the file name changed and everything else as the first had
    // it.
    w->setups->saveAs("Daily");
  }
  // Built anew from the setups file in the test folder, so only saved setups can appear here.
  auto w = importWizard();  // a new wizard sees what the first one saved
  EXPECT_EQ(w->setups->names(), QStringList({"Daily", "Weekly"}));
  w->setups->loadNamed("Weekly");
  EXPECT_EQ(w->formatBox->currentIndex(), 1);
  EXPECT_EQ(w->fileEdit->text(), "other.xml");
  EXPECT_EQ(w->textOptions->options().separator, QChar(';'));
  w->setups->deleteNamed("Weekly");
  EXPECT_EQ(w->setups->names(), QStringList({"Daily"}));
  // After the delete, loading the same name gives a message instead of changing the page.
  w->setups->loadNamed("Weekly");
  EXPECT_EQ(Messages::shownTexts().value(0), "There is no setup named \"Weekly\".");
  // Export setups are kept apart from the import ones.
  EXPECT_TRUE(exportWizard()->setups->names().isEmpty());
}

// ---------------------------------------------------------------- export

class CallersExportTest : public CallersTest {
 protected:
  // Two callers whose name and company hold accents, &, <, >, a comma and an apostrophe; start()
  // runs after they are stored so the data module sees them.
  void SetUp() override {
    CallersTest::SetUp();
    addCaller({"Zo\xC3\xAB Brandt", "B\xC3\xA4r & S\xC3\xB6hne <GmbH>", "1 Main St", "555-123-4567", "12",
               "zoe@example.com", "one line", true});
    addCaller({"Ann O'Neil", "Acme, Inc.", "", "", "", "", "", false});
    start();
  }
  // Sets the format and target, lets the test change options, then runs the export; any shown
  // messages go into the failure text.
  QString exportTo(ExportWizard::Format format, const QString& name, const std::function<void(ExportWizard&)>& adjust = {}) {
    auto w = exportWizard();
    w->setFormat(format);
    w->fileEdit->setText(file(name));
    if (adjust) adjust(*w);
    EXPECT_TRUE(w->runExport()) << Messages::shownTexts().join("; ").toStdString();
    return file(name);
  }
  std::vector<QStringList> readBack(const char* format, const QString& path) {
    return jsonRows(runPython(kReadBack, {format, path}));
  }
  // The two callers in index order, all twelve fields as text.
  static std::vector<QStringList> expectedRows(const QString& yes = "True", const QString& no = "False") {
    return {{"Ann O'Neil", "Acme, Inc.", "", "", "", "", "", "", "", "", "", no},
            {QString::fromUtf8("Zo\xC3\xAB Brandt"), QString::fromUtf8("B\xC3\xA4r & S\xC3\xB6hne <GmbH>"),
             "1 Main St", "", "", "555-123-4567", "12", "", "", "zoe@example.com", "one line", yes}};
  }
  // The column names as an export writes them in a title line or as headings, keeping the table's
  // spelling of Fphone1 and Femail.
  static QStringList fieldNames() {
    return {"FName", "FCompany", "FAddress1", "FAddress2", "FAddress3", "Fphone1",
            "FExt1", "Fphone2",  "FExt2",     "Femail",    "FNotes",    "FCurrcust"};
  }
};

TEST_F(CallersExportTest, DefaultsAreTabSeparatedTextInTheHomeFolder) {
  auto w = exportWizard();
  EXPECT_EQ(w->fileEdit->text(), QDir::home().filePath("Callers.TXT"));
  EXPECT_EQ(w->format(), ExportWizard::Format::Text);
  const velmor::exchange::TextOptions o = w->textOptions->options();
  EXPECT_EQ(o.separator, QChar('\t'));
  // By default the export has no text qualifier, unlike the import, and no title line.
  EXPECT_TRUE(o.qualifier.isNull());
  EXPECT_EQ(o.recordSeparator, "\r\n");
  EXPECT_FALSE(o.titleLine);
  EXPECT_FALSE(o.fixedWidth);
  EXPECT_EQ(o.charset, velmor::exchange::Charset::Ansi);
}

TEST_F(CallersExportTest, DelimitedTextReadByPythonsCsvAndAnOldFileReplaced) {
  QFile old(file("Callers.TXT"));
  ASSERT_TRUE(old.open(QIODevice::WriteOnly));
  // A 5000-byte file already at the target must be replaced whole, not written over in part.
  old.write(QByteArray(5000, 'x'));
  old.close();
  const QString path = exportTo(ExportWizard::Format::Text, "Callers.TXT");
  EXPECT_EQ(readBack("text", path), expectedRows());
  EXPECT_TRUE(Messages::shownTexts().isEmpty());  // replaced without a question

  // Notes of several lines, with a tab and quotes: even without a qualifier such a value
  // is quoted so that its record stays whole; plain values stay bare.
  dm->dbname.first();
  dm->dbname.edit();
  dm->dbname.fieldByName("FNotes").setAsString("two\r\nlines, \"quoted\"\tand tabbed");
  dm->dbname.post();
  std::vector<QStringList> rows = expectedRows();
  rows[0][10] = "two\r\nlines, \"quoted\"\tand tabbed";
  const QString plain = exportTo(ExportWizard::Format::Text, "Callers.TXT");
  // Read with minimal quoting, so only quoted values may hold tabs and line breaks; the raw check
  // below shows that Ann's plain values start the file unquoted.
  EXPECT_EQ(readBack("quoted", plain), rows);
  QFile raw(plain);
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  EXPECT_TRUE(raw.readAll().startsWith("Ann O'Neil\tAcme, Inc.\t"));

  // With the qualifier and a title line.
  const QString quoted = exportTo(ExportWizard::Format::Text, "quoted.txt", [](ExportWizard& w) {
    // Qualifier index 0 is taken as the double quote the reader expects.
    w.textOptions->qualifier->setCurrentIndex(0);
    w.textOptions->titleLine->setChecked(true);
  });
  rows.insert(rows.begin(), fieldNames());
  EXPECT_EQ(readBack("quoted", quoted), rows);
}

TEST_F(CallersExportTest, FixedWidthTextPadsEveryFieldToItsWidth) {
  // Fixed width and no separator: every value is padded to its field's width.
  const QString path = exportTo(ExportWizard::Format::Text, "fixed.txt",
                                [](ExportWizard& w) { w.textOptions->fixedWidth->setChecked(true); });
  // Python cuts each line at the field widths of the table.
  const QByteArray json = runPython(R"PY(
import sys, json
widths = [40, 40, 40, 40, 40, 20, 6, 20, 6, 40, 8, 9]
rows = []
for line in open(sys.argv[1], encoding="cp1252", newline="").read().split("\r\n")[:-1]:
    row, at = [], 0
    for w in widths:
        row.append(line[at:at + w].rstrip()); at += w
    rows.append(row)
print(json.dumps(rows))
)PY", {path});
  // The widths are the table's field sizes; rstrip removes the padding, so a value that filled its
  // width exactly would not be told apart, which no value here does.
  EXPECT_EQ(jsonRows(json), expectedRows());
}

TEST_F(CallersExportTest, EachFileFormatReadBackByAnIndependentReader) {
  struct Case {
    ExportWizard::Format format;
    const char* reader;
    const char* file;
    bool headings;
    QString yes, no;
  };
  // SQL writes no heading row and stores the boolean as 1 or 0; the spreadsheet reader gives TRUE
  // or FALSE; XML and HTML write the field names first.
  const Case cases[] = {
      {ExportWizard::Format::Xml, "xml", "callers.xml", true, "True", "False"},
      {ExportWizard::Format::Html, "html", "callers.html", true, "True", "False"},
      {ExportWizard::Format::Sql, "sql", "callers.sql", false, "1", "0"},
      {ExportWizard::Format::Xlsx, "xlsx", "callers.xlsx", true, "TRUE", "FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reader);
    std::vector<QStringList> rows = expectedRows(c.yes, c.no);
    if (c.headings) rows.insert(rows.begin(), fieldNames());
    EXPECT_EQ(readBack(c.reader, exportTo(c.format, c.file)), rows);
  }
}

TEST_F(CallersExportTest, TheClipboardGetsTheTextFormat) {
  auto w = exportWizard();
  // No file name is needed: the clipboard takes the text format with the text defaults.
  w->setFormat(ExportWizard::Format::Clipboard);
  ASSERT_TRUE(w->runExport());
  QFile copy(file("clipboard.txt"));
  ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
  // The clipboard text is written out again in ANSI so the same tab reader can check it.
  copy.write(velmor::exchange::encodeText(QApplication::clipboard()->text(), velmor::exchange::Charset::Ansi));
  copy.close();
  EXPECT_EQ(readBack("text", file("clipboard.txt")), expectedRows());
}

// ANSI has no Greek letters: the export writes '?' for them and says so; UTF-8 keeps them.
TEST_F(CallersExportTest, ValuesThatAnsiCannotHoldAreReported) {
  // The last caller in index order is Zoë, who is exported as record 2.
  dm->dbname.last();
  dm->dbname.edit();
  // Greek letters that the ANSI charset cannot hold.
  dm->dbname.fieldByName("FNotes").setAsString(QString::fromUtf8("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"));
  dm->dbname.post();
  auto w = exportWizard();
  w->fileEdit->setText(file("ansi.txt"));
  ASSERT_TRUE(w->runExport());
  ASSERT_EQ(Messages::shownTexts().size(), 1);
  const QString said = Messages::shownTexts()[0];
  // The export still succeeds; the report counts the values that held such characters and names
  // the record and field.
  EXPECT_TRUE(said.startsWith("2 record(s) exported. 1 value(s) held characters")) << said.toStdString();
  EXPECT_TRUE(said.contains("record 2, field FNotes")) << said.toStdString();
  EXPECT_EQ(w->outcome->text(), said);
  Messages::clearShown();
  // Charset index 1 is UTF-8; the same wizard is run again with it.
  w->textOptions->charset->setCurrentIndex(1);  // UTF-8
  ASSERT_TRUE(w->runExport());
  EXPECT_TRUE(Messages::shownTexts().isEmpty());
  EXPECT_EQ(w->outcome->text(), "2 record(s) exported.");
}

TEST_F(CallersExportTest, AFileThatCannotBeWrittenIsReportedAndTheWizardStaysOpen) {
  auto w = exportWizard();
  // The folder does not exist, so the file cannot be created and the run returns false with one
  // message.
  w->fileEdit->setText(file("no such folder/Callers.TXT"));
  EXPECT_FALSE(w->runExport());
  ASSERT_EQ(Messages::shownTexts().size(), 1);
  EXPECT_TRUE(Messages::shownTexts()[0].startsWith("Cannot write")) << Messages::shownTexts()[0].toStdString();
}

// The export replaces its target without a question: never a table file of the data folder.
TEST_F(CallersExportTest, ATableFileOfTheDataFolderIsNoTarget) {
  const QString folder = dm->dbname.connection().dataFolder();
  // The names mix case and cover another table, an index and a memo file; some may not exist, and
  // the check below shows that a refused name is not created either.
  for (const char* name : {"name.adt", "NAME.ADM", "calls.adi", "users.adt"}) {
    SCOPED_TRACE(name);
    const QString path = QDir(folder).filePath(name);
    const bool existed = QFileInfo::exists(path);
    // The old contents are read only when the file exists, so an unchanged file can be told apart
    // afterwards.
    const QByteArray before = existed ? [&] { QFile f(path); f.open(QIODevice::ReadOnly); return f.readAll(); }() : QByteArray();
    Messages::clearShown();
    auto w = exportWizard();
    w->fileEdit->setText(path);
    EXPECT_FALSE(w->runExport());
    ASSERT_EQ(Messages::shownTexts().size(), 1);
    EXPECT_TRUE(Messages::shownTexts()[0].contains("is a table file of the data folder")) << Messages::shownTexts()[0].toStdString();
    EXPECT_EQ(QFileInfo::exists(path), existed);
    if (existed) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::ReadOnly));
      EXPECT_EQ(f.readAll(), before);
    }
  }
  // Beside the tables, under a name of its own, the export goes ahead.
  auto w = exportWizard();
  // A name that no table uses in the same folder is accepted; the file is removed afterwards so
  // the data folder is left as it was.
  w->fileEdit->setText(QDir(folder).filePath("callers.txt"));
  EXPECT_TRUE(w->runExport());
  QFile::remove(QDir(folder).filePath("callers.txt"));
}

TEST_F(CallersExportTest, TheMenuItemRunsTheWizardModallyOverAllCallers) {
  // The current record is the last one, yet the file must hold both callers.
  dm->dbname.last();  // not only the current caller
  // Drives the modal wizard from inside its loop: with text as the format, the first Next shows
  // the text options, the second runs the export, and accept() closes it.
  QTimer::singleShot(0, [&] {
    auto* w = qobject_cast<ExportWizard*>(QApplication::activeModalWidget());
    if (!w) return;
    w->fileEdit->setText(file("menu.txt"));
    w->next();  // text options
    w->next();  // the run
    w->accept();
  });
  fmnames->setupsFile = file("specs.ini");
  fmnames->ExportCallers1->trigger();
  EXPECT_EQ(readBack("text", file("menu.txt")), expectedRows());
}

// ---------------------------------------------------------------- round trips

// Callers whose values a file format can get wrong: quotes (one leading), the separator,
// CR LF and a lone CR, accents, a leading blank, and a name that two callers share.
class CallersRoundTripTest : public CallersExportTest {
 protected:
  void SetUp() override {
    // Calls the base's base set-up, skipping the export fixture's two callers, so only these three
    // callers are stored.
    CallersTest::SetUp();
    // Two callers share the name "Big" Jim in quotes; the notes end in CR LF or hold a lone CR,
    // and the address starts with a blank.
    addCaller({"\"Big\" Jim", "Tab\there, \"Co\"", " 1 Main St", "555-123-4567", "12", "jim@example.com",
               "line one\r\nline \"two\"\r\n", true});
    addCaller({"Zo\xC3\xAB B\xC3\xA4r", "Caf\xC3\xA9 \"Zo\xC3\xAB\"", "", "", "", "", "cr\ronly", false});
    addCaller({"\"Big\" Jim", "Other", "", "", "", "zoe@example.com", "", false});
    start();
  }
  // Every stored caller as its twelve fields' texts, in stored order.
  std::vector<QStringList> storedRows() {
    std::vector<QStringList> rows;
    auto t = velmor::table::Table::open(tablePath("name.adt"));
    EXPECT_TRUE(t.isOk());
    if (!t.isOk()) return rows;
    for (auto id = (*t)->first(-1); id; id = (*t)->next(-1, *id)) {
      QStringList texts;
      const velmor::table::Record record = (*t)->read(*id).value();
      for (const Value& v : record)
        texts << (std::holds_alternative<bool>(v.storage()) ? (v.logical() ? "True" : "False")
                                                            : QString::fromStdString(v.text()));
      rows.push_back(texts);
    }
    return rows;
  }
  static std::vector<QStringList> sorted(std::vector<QStringList> rows) {
    // The unit separator joins each row into one key for sorting, so rows can be compared whatever
    // order a format writes them in.
    std::sort(rows.begin(), rows.end(), [](const QStringList& a, const QStringList& b) { return a.join('\x1f') < b.join('\x1f'); });
    return rows;
  }
  // Only the last column, current, is rewritten into a format's boolean texts.
  static std::vector<QStringList> withBooleans(std::vector<QStringList> rows, const QString& yes, const QString& no) {
    for (QStringList& row : rows) row.back() = row.back() == "True" ? yes : no;
    return rows;
  }
};

TEST_F(CallersRoundTripTest, EachFormatReadBackWholeByAnIndependentReader) {
  // Sorted, because the export's order and the stored order need not be the same.
  const std::vector<QStringList> callers = sorted(storedRows());
  ASSERT_EQ(callers.size(), 3u);
  struct Case {
    const char* name;
    ExportWizard::Format format;
    const char* reader;
    bool qualifierAndTitle;
    QString yes, no;
  };
  const Case cases[] = {
      {"text", ExportWizard::Format::Text, "quoted", false, "True", "False"},
      {"text, qualifier and title line", ExportWizard::Format::Text, "quoted", true, "True", "False"},
      {"xml", ExportWizard::Format::Xml, "xml", true, "True", "False"},
      {"sql", ExportWizard::Format::Sql, "sql", false, "1", "0"},
      {"xlsx", ExportWizard::Format::Xlsx, "xlsx", true, "TRUE", "FALSE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both text cases use the reader name in the file name, so the second overwrites the first's
    // file.
    const QString path = exportTo(c.format, QString("callers-%1").arg(c.reader), [&](ExportWizard& w) {
      if (!c.qualifierAndTitle || c.format != ExportWizard::Format::Text) return;  // other formats: always names
      w.textOptions->qualifier->setCurrentIndex(0);
      w.textOptions->titleLine->setChecked(true);
    });
    std::vector<QStringList> rows = readBack(c.reader, path);
    // XML and the spreadsheet write headings without being asked, so for them and for the text
    // case with a title line the first row must be the field names, and it is dropped before the
    // compare.
    if (c.qualifierAndTitle && !rows.empty()) {
      EXPECT_EQ(rows.front(), fieldNames());
      rows.erase(rows.begin());
    }
    EXPECT_EQ(sorted(rows), withBooleans(callers, c.yes, c.no));
  }
}

TEST_F(CallersRoundTripTest, TextAndXmlExportsImportBackToTheSameCallers) {
  const std::vector<QStringList> callers = sorted(storedRows());
  struct Case {
    ExportWizard::Format format;
    int importFormat;
    const char* file;
  };
  for (const Case& c : {Case{ExportWizard::Format::Text, 0, "back.txt"}, Case{ExportWizard::Format::Xml, 1, "back.xml"}}) {
    SCOPED_TRACE(c.file);
    const QString path = exportTo(c.format, c.file);  // the export's defaults
    // Between export and import the table is closed, its table, index and memo files deleted and
    // the table made again empty from its definition, so only the imported records are there.
    dm->dbname.close();
    for (const char* f : {"name.adt", "name.adi", "name.adm"}) QFile::remove(QString::fromStdString(tablePath(f)));
    ASSERT_TRUE(velmor::table::Table::create(tablePath("name.adt"), velmor::calllog::namesTable()).isOk());
    dm->dbname.open();
    auto w = importWizard();  // the import's defaults
    // The import runs on its own defaults against a file written with the export's defaults; all
    // three callers must come back with every field as it was, the shared name included.
    const auto result = importFile(*w, path, c.importFormat);
    EXPECT_EQ(result.imported, 3);
    EXPECT_FALSE(result.failure);
    EXPECT_EQ(sorted(storedRows()), callers);
  }
}

// Loads the LDIF export into a scratch directory with Debian's slapadd, under a parent
// entry the directory holds already, as a directory that takes callers would.
TEST_F(CallersRoundTripTest, LdifEntriesAreNamedUniquelyAndADirectoryLoadsThem) {
  // The LDIF reader opens the file as ASCII, so every value with accents, a CR or a leading blank
  // must have been written base64-encoded.
  const QString path = exportTo(ExportWizard::Format::Ldif, "callers.ldif");
  const std::vector<QStringList> entries = readBack("ldif", path);
  ASSERT_EQ(entries.size(), 3u);
  const QString classes = "top|person|organizationalPerson|inetOrgPerson";
  // dn, objectClass, cn, sn, uid, o, street, telephoneNumber, mail, description
  EXPECT_EQ(entries[0], QStringList({"cn=\\\"Big\\\" Jim+uid=1,ou=Callers", classes, "\"Big\" Jim", "\"Big\" Jim", "1",
                                     "Tab\there, \"Co\"", " 1 Main St", "555-123-4567", "jim@example.com",
                                     "line one\r\nline \"two\"\r\n"}));
  EXPECT_EQ(entries[1], QStringList({"cn=\\\"Big\\\" Jim+uid=2,ou=Callers", classes, "\"Big\" Jim", "\"Big\" Jim", "2", "Other",
                                     "", "", "zoe@example.com", ""}));
  EXPECT_EQ(entries[2], QStringList({QString::fromUtf8("cn=Zo\xC3\xAB B\xC3\xA4r+uid=3,ou=Callers"), classes,
                                     QString::fromUtf8("Zo\xC3\xAB B\xC3\xA4r"), QString::fromUtf8("Zo\xC3\xAB B\xC3\xA4r"),
                                     "3", QString::fromUtf8("Caf\xC3\xA9 \"Zo\xC3\xAB\""), "", "", "", "cr\ronly"}));

  const QString slapadd = QStandardPaths::findExecutable("slapadd", {"/usr/sbin", "/usr/local/sbin"});
  const QString schema = "/etc/ldap/schema";
  const QString backends = "/usr/lib/ldap";
  // Without slapadd or the inetOrgPerson schema the directory load is skipped; the checks above
  // still ran.
  if (slapadd.isEmpty() || !QFile::exists(schema + "/inetorgperson.schema"))
    GTEST_SKIP() << "slapd is not installed";
  // The mdb back end writes its database into this folder.
  QDir(dir_.path()).mkpath("ldap/db");
  const QString config = dir_.path() + "/ldap/slapd.conf";
  QFile conf(config);
  ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
  conf.write(QString("include %1/core.schema\ninclude %1/cosine.schema\ninclude %1/inetorgperson.schema\n"
                     "modulepath %2\nmoduleload back_mdb\ndatabase mdb\nsuffix \"ou=Callers\"\ndirectory %3\n")
                 .arg(schema, backends, dir_.path() + "/ldap/db")
                 .toUtf8());
  conf.close();
  // Each run gets 30 seconds, and on a non-zero exit its error and output go into the failure
  // message.
  auto run = [&](const QStringList& args) {
    QProcess p;
    p.start(slapadd, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << (p.readAllStandardError() + p.readAllStandardOutput()).toStdString();
  };
  QFile parent(dir_.path() + "/ldap/parent.ldif");
  ASSERT_TRUE(parent.open(QIODevice::WriteOnly));
  // The parent entry goes in first so each exported entry, whose DN ends in ou=Callers, has its
  // parent present when it is added.
  parent.write("dn: ou=Callers\nobjectClass: organizationalUnit\nou: Callers\n\n");
  parent.close();
  run({"-f", config, "-l", parent.fileName()});
  run({"-f", config, "-l", path});  // every entry checked against the schema
}
