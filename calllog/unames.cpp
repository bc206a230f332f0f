/*
 * Builds and runs the caller-maintenance dialog on top of ListDialog: a list of callers with one
 * bound field per column of the name table laid out beneath it. The constructor creates the
 * fields, places them, sets the grid columns and tab order, adds an Import/Export submenu under
 * Edit and binds the handlers. The main window calls setCompanyHeading when its option switches
 * between company and person names. Each showing reapplies the phone mask of the mask record's
 * country. Import and export each build their settings on demand and run the matching wizard
 * modally, both sharing one setups file.
 */
#include "unames.h"

#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <tuple>

#include "exchange/exportwizard.h"
#include "exchange/importwizard.h"
#include "udm.h"
#include "widgets/dbcheckbox.h"
#include "widgets/dbgrid.h"
#include "widgets/dbmemo.h"
#include "widgets/gradientpanel.h"

// The pointer stays null until it is assigned. The main window's applyHeadings skips the heading
// update while it is null.
Tfmnames* fmnames = nullptr;

namespace {

constexpr int kMargin = 4;
constexpr int kListHeight = 145;
// The first field row starts 6 px below the list: 4 + 145 + 6 = 155.
constexpr int kFirstRowTop = kMargin + kListHeight + 6;
// A 22 px step with 20 px tall fields leaves a 2 px gap between rows.
constexpr int kRowStep = 22;
constexpr int kRowHeight = 20;
constexpr int kLabelLeft = 8;
constexpr int kFieldLeft = 82;
constexpr int kTextWidth = 250;
constexpr int kPhoneWidth = 120;
constexpr int kExtWidth = 60;
constexpr int kNotesHeight = 57;

// The mask field of each country name of the phone mask record, compared exactly.
const std::pair<const char*, const char*> kMaskFields[] = {
    {"USA", "USMask"}, {"CANADA", "CanadaMask"}, {"AUSTRALIA", "AustraliaMask"},
    {"UK", "UKMask"},  {"OTHER", "Other1Mask"}};

// The data formats of the callers' files, the same for import and export and free of
// the system's regional settings.
velmor::exchange::DataFormats callerFileFormats() {
  // Fixed separators, a four-digit year and True/False texts make a file read back the same way it
  // was written, whatever the machine's locale.
  velmor::exchange::DataFormats f;
  f.dateSeparator = '/';
  f.timeSeparator = ':';
  f.fourDigitYear = true;
  f.leadingZerosInDate = false;
  f.thousandSeparator = ',';
  f.decimalSeparator = '.';
  f.currencySign = "$";
  f.trueText = "True";
  f.falseText = "False";
  return f;
}

velmor::GridColumn nameColumn() { return {"From/To", "FName", 185}; }
velmor::GridColumn companyColumn(const QString& caption) { return {caption, "FCompany", 251}; }

// Returns the first label on the panel whose buddy is the field, or null when there is none.
// Callers test for null, except for the company label.
QLabel* labelOf(QWidget* panel, QWidget* field) {
  for (QLabel* l : panel->findChildren<QLabel*>())
    if (l->buddy() == field) return l;
  return nullptr;
}

}  // namespace

Tfmnames::Tfmnames(QWidget* parent)
    : ListDialog("fmnames", {"Quorrin - Caller Maintenance", "New Caller", "Delete Caller"}, {452, 505},
                 &dm->dsname, parent) {
  mnuNew->setObjectName("NewCaller1");
  mnuDelete->setObjectName("DeleteCaller1");
  mnuAbout->setObjectName("About1_OLD_OLD");
  // The list spans the dialog's width less 4 px on each side, and is 145 px high.
  cxGrid1->setGeometry(kMargin, kMargin, width() - 2 * kMargin, kListHeight);

  eName = addField("From/To:", "eName", "FName", kTextWidth);
  eCompany = addField("Company:", "eCompany", "FCompany", kTextWidth);
  // This relies on addField having given eCompany a buddy label, because the next line uses the
  // result directly.
  lblCompanyName = labelOf(Shader1, eCompany);
  lblCompanyName->setObjectName("lblCompanyName");
  eAdd1 = addField("Address:", "eAdd1", "FAddress1", kTextWidth);
  eAdd2 = addField("", "eAdd2", "FAddress2", kTextWidth);
  eAdd3 = addField("", "eAdd3", "FAddress3", kTextWidth);
  // The phone fields are made directly rather than through addField, so their labels are created
  // later by labelFor in placeFields.
  ePhone1 = new velmor::DbMaskEdit(Shader1);
  ePhone1->setObjectName("ePhone1");
  eExt1 = addField("Ext:", "eExt1", "FExt1", kExtWidth);
  ePhone2 = new velmor::DbMaskEdit(Shader1);
  ePhone2->setObjectName("ePhone2");
  eExt2 = addField("Ext:", "eExt2", "FExt2", kExtWidth);
  eEmail = addField("Email:", "eEmail", "Femail", kTextWidth);
  // Both phones drop their frame, start with kStartingPhoneMask and are bound to FPhone1 or
  // FPhone2. FormShow later replaces the mask with the country's mask.
  for (velmor::DbMaskEdit* phone : {ePhone1, ePhone2}) {
    phone->setFrame(false);
    phone->setEditMask(kStartingPhoneMask);
    phone->bind(&dm->dsname, phone == ePhone1 ? "FPhone1" : "FPhone2");
  }
  eNotes = new velmor::DbMemo(Shader1);
  eNotes->setObjectName("eNotes");
  eNotes->bind(&dm->dsname, "FNotes");
  // Tab always moves on from the notes, unlike the main window's memos, where an option decides.
  eNotes->setTabMovesOn([] { return true; });
  eCurrcust = new velmor::DbCheckBox(Shader1);
  eCurrcust->setObjectName("eCurrcust");
  eCurrcust->bind(&dm->dsname, "FCurrcust");
  // Ctrl+N and Ctrl+Del reach the Edit items from these fields too.
  for (QWidget* field : std::initializer_list<QWidget*>{ePhone1, ePhone2, eNotes, eCurrcust})
    field->installEventFilter(this);
  // Placing the fields must come after all of them exist, since labelOf and the ext placement read
  // geometry from other fields.
  placeFields();

  // The list shows From/To at 185 px and Company at 251 px. setCompanyHeading later rebuilds the
  // same pair.
  setColumns({nameColumn(), companyColumn("Company")});
  // Tab runs through the fields from top to bottom, then Close, then the list.
  setTabChain({eName, eCompany, eAdd1, eAdd2, eAdd3, ePhone1, eExt1, ePhone2, eExt2, eEmail, eNotes,
               eCurrcust, btnClose, cxGrid1});
  addImportExportMenu();

  bindHandlers(this, &Tfmnames::btnCloseClick, &Tfmnames::DBAdvNavigator1BtnInsert,
               &Tfmnames::DBAdvNavigator1BtnDelete, &Tfmnames::DBAdvNavigator1BtnInsert,
               &Tfmnames::DBAdvNavigator1BtnDelete, &Tfmnames::Help2Click, &Tfmnames::About1_OLD_OLDClick);
  // In the text fields, Enter goes through eNameKeyPress, which hands it to enterMovesOn.
  for (velmor::DbTextEdit* field : {eName, eCompany, eAdd1, eAdd2, eAdd3, eExt1, eExt2, eEmail})
    bindEnterKey(field, this, &Tfmnames::eNameKeyPress);
  // The mask edits take a key handler instead, but it reaches the same eNameKeyPress.
  for (velmor::DbMaskEdit* phone : {ePhone1, ePhone2})
    phone->setKeyHandler([this](QKeyEvent& key) { return eNameKeyPress(key); });
  bindShow(this, &Tfmnames::FormShow);

  // One settings file in the application's writable config folder is shared by import and export.
  setupsFile =
      QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)).filePath("callerspecs.ini");
}

// The fields under the list: one line each, Ext beside its phone, the three address
// lines under one label, the notes as wide as the list with their label above them.
void Tfmnames::placeFields() {
  // Worked through: the five text lines sit at 155, 177, 199, 221 and 243, the phones at 265 and
  // 287, and Email at 309. The Notes label sits at 331, the notes at 347 (57 high) and the
  // checkbox at 406.
  int top = kFirstRowTop;
  // The label sits at x 8 and is 72 px wide (82 − 8 − 2). Fields without a buddy label are placed
  // without one.
  const auto line = [&](QWidget* field, int width) {
    field->setGeometry(kFieldLeft, top, width, kRowHeight);
    if (QLabel* l = labelOf(Shader1, field)) l->setGeometry(kLabelLeft, top, kFieldLeft - kLabelLeft - 2, kRowHeight);
  };
  // Ext follows its phone: the phone's right edge is 82 + 120 − 1 = 201, so the label goes at 211
  // (26 wide) and the field at 239, 60 px wide.
  const auto besideWithLabel = [&](QWidget* field, QWidget* leftOf) {
    const int labelLeft = leftOf->geometry().right() + 10;
    if (QLabel* l = labelOf(Shader1, field)) l->setGeometry(labelLeft, top, 26, kRowHeight);
    field->setGeometry(labelLeft + 28, top, kExtWidth, kRowHeight);
  };
  const auto labelFor = [&](QWidget* field, const QString& text) {
    auto* l = new QLabel(text, Shader1);
    l->setBuddy(field);
    l->setGeometry(kLabelLeft, top, kFieldLeft - kLabelLeft - 2, kRowHeight);
  };
  for (QWidget* f : std::initializer_list<QWidget*>{eName, eCompany, eAdd1, eAdd2, eAdd3}) {
    line(f, kTextWidth);
    top += kRowStep;
  }
  // Each phone gets a new label, a 120 px field and its Ext beside it on the same line.
  for (auto [phone, ext, caption] : {std::tuple{ePhone1, eExt1, "Phone:"}, std::tuple{ePhone2, eExt2, "Phone 2:"}}) {
    labelFor(phone, caption);
    phone->setGeometry(kFieldLeft, top, kPhoneWidth, kRowHeight);
    besideWithLabel(ext, phone);
    top += kRowStep;
  }
  line(eEmail, kTextWidth);
  top += kRowStep;
  labelFor(eNotes, "Notes:");
  // The memo starts 16 px under its label and is as wide as the list, at the list's left margin.
  top += 16;
  eNotes->setGeometry(kMargin, top, cxGrid1->width(), kNotesHeight);
  top += kNotesHeight + 2;
  labelFor(eCurrcust, "Curr. Cust:");
  // The checkbox is 20 by 17 px, 3 px shorter than a text row.
  eCurrcust->setGeometry(kFieldLeft, top, 20, kRowHeight - 3);
}

void Tfmnames::addImportExportMenu() {
  // The Edit menu is found by its exact text "Edit" and must have a submenu. The two actions are
  // created inside this loop.
  for (QAction* menu : AdvMainMenu1->actions()) {
    if (menu->text() != "Edit" || !menu->menu()) continue;
    QMenu* edit = menu->menu();
    edit->addSeparator();
    QMenu* sub = edit->addMenu("Import/Export Callers");
    ImportNames1 = sub->addAction("Import Callers");
    ImportNames1->setObjectName("ImportNames1");
    ExportCallers1 = sub->addAction("Export Callers");
    ExportCallers1->setObjectName("ExportCallers1");
  }
  velmor::guardedConnect(ImportNames1, &QAction::triggered, this, [](Tfmnames* w, bool) { w->ImportNames1Click(); });
  velmor::guardedConnect(ExportCallers1, &QAction::triggered, this,
                         [](Tfmnames* w, bool) { w->ExportCallers1Click(); });
}

// Only the caption changes; the company column keeps its 251 px width.
void Tfmnames::setCompanyHeading(bool names) {
  lblCompanyName->setText(names ? "Name:" : "Company:");
  setColumns({nameColumn(), companyColumn(names ? "Name" : "Company")});
}

velmor::exchange::ImportSettings Tfmnames::importSettings() const {
  velmor::exchange::ImportSettings s;
  s.table = &dm->dbname;
  s.defaultFile = "Callers.txt";
  // Import reads tab-separated fields quoted with double quotes, CRLF records and ANSI text, and
  // keeps blank values.
  s.text.separator = '\t';
  s.text.qualifier = '"';
  s.text.recordSeparator = "\r\n";
  s.text.charset = velmor::exchange::Charset::Ansi;
  s.text.keepBlanks = true;
  s.formats = callerFileFormats();
  s.xmlTags = {"RECORDS", "RECORD", "ROW"};
  s.setupsFile = setupsFile;
  s.statusCaption = "Importing...";
  return s;
}

velmor::exchange::ExportSettings Tfmnames::exportSettings() const {
  velmor::exchange::ExportSettings s;
  s.table = &dm->dbname;
  // The nearest writable place to the root of the system drive is the home folder.
  s.defaultFile = QDir::home().filePath("Callers.TXT");
  s.text.separator = '\t';
  // Export writes fields with no quote character, no title line and no fixed widths, so each field
  // is separated by a tab only.
  s.text.qualifier = QChar();
  s.text.recordSeparator = "\r\n";
  s.text.titleLine = false;
  s.text.fixedWidth = false;
  s.text.charset = velmor::exchange::Charset::Ansi;
  s.formats = callerFileFormats();
  s.xmlTags = {"RECORDS", "RECORD", "ROW"};
  s.setupsFile = setupsFile;
  s.title = "Callers";
  // A caller is a person entry; its fields go to the standard attributes that hold them.
  // The extensions and the current-customer mark have none and stay out.
  s.ldif.baseDn = "ou=Callers";
  s.ldif.nameColumn = 0;  // FName
  // Three address lines all go to street and both phones to telephoneNumber, so one entry can
  // carry several values of those attributes.
  s.ldif.attributes = {{"FCompany", "o"},         {"FAddress1", "street"},        {"FAddress2", "street"},
                       {"FAddress3", "street"},   {"FPhone1", "telephoneNumber"}, {"FPhone2", "telephoneNumber"},
                       {"Femail", "mail"},        {"FNotes", "description"}};
  return s;
}

void Tfmnames::btnCloseClick() { closePostingChanges(); }
void Tfmnames::DBAdvNavigator1BtnInsert() { insertRow(); }
void Tfmnames::DBAdvNavigator1BtnDelete() { deleteRow(); }
// Enter handling is left entirely to ListDialog's enterMovesOn.
bool Tfmnames::eNameKeyPress(QKeyEvent& key) { return enterMovesOn(key); }

// Both phone fields take the mask of the record's country; a country outside the five
// names leaves the mask as it was. The stored numbers are not rewritten.
void Tfmnames::FormShow() {
  // This reads the mask cursor's current row, not its first. Because the five names are distinct,
  // at most one mask is applied: "CANADA" gives CanadaMask, while "Canada" matches none and leaves
  // both masks unchanged.
  auto& masks = dm->dbmask;
  const QString country = masks.fieldByName("Country").asString();
  for (const auto& [name, field] : kMaskFields) {
    if (country != QLatin1String(name)) continue;
    const QString mask = masks.fieldByName(field).asString();
    ePhone1->setEditMask(mask);
    ePhone2->setEditMask(mask);
  }
}

void Tfmnames::ImportNames1Click() {
  // A new wizard built from freshly made settings runs modally on each click, and its result is
  // not used.
  velmor::exchange::ImportWizard wizard(importSettings(), this);
  wizard.exec();
}

void Tfmnames::ExportCallers1Click() {
  velmor::exchange::ExportWizard wizard(exportSettings(), this);
  wizard.exec();
}

void Tfmnames::Help2Click() { showHelp(); }
void Tfmnames::About1_OLD_OLDClick() { showAbout(); }
