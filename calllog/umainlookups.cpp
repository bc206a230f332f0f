// The lookups behind the main window's call fields:
//  - the area lookup: the name of the area that the stored phone number's area code
//    belongs to, shown in lblarea beside the number;
//  - the Regarding lookup: a Regarding text that the list does not hold is offered for
//    adding to regs.adt;
//  - the caller lookup: a listed From/To name fills in the call's company, phone and
//    extension; a new name is offered for the callers list (the question, then the
//    callers window on the new caller), or added without a question from Ext and
//    Regarding when the system options say so.
// The handlers keep no state of their own: everything lives in the tables, the fields
// and the Question answer. They run inside focus changes, and the focus moves they make
// run the others at once (a fill-in from the list moves to Ext, which runs eNameExit).
#include <QLineEdit>
#include <utility>

#include "core/nextcontrol.h"
#include "udm.h"
#include "umain.h"
#include "unames.h"
#include "uquestion.h"
#include "widgets/dbedits.h"
#include "widgets/dblookupcombo.h"
#include "widgets/dbmemo.h"

namespace {

bool systemOption(const char* name) {
  dm->dbsys.first();
  return dm->dbsys.fieldByName(name).asBoolean();
}

// The preset answer of a question: "No" when the option asks for it, "Yes" otherwise.
QString presetAnswer(const char* defaultNoOption) {
  return systemOption(defaultNoOption) ? QStringLiteral("No") : QStringLiteral("Yes");
}

// ---- area lookup

// How many leading characters of a phone number form its area code, by the country of
// the phone mask record, compared exactly; none for any other country.
int areaCodeLength(const QString& country) {
  static const std::pair<const char*, int> lengths[] = {
      {"USA", 3}, {"CANADA", 3}, {"AUSTRALIA", 2}, {"UK", 3}, {"OTHER", 3}};
  for (const auto& [name, length] : lengths) {
    if (country == QLatin1String(name)) return length;
  }
  return 0;
}

// "( area )" for the current call's stored number, or "" when no area code matches.
// The seek ignores letter case and leaves the table where it was on no match; only the
// code of the row it then stands on decides, compared exactly.
QString areaOfCurrentCall() {
  auto& calls = dm->dbcalls;
  // The phone field changes as soon as the calls table opens, which the upgrade's test
  // open does before the mask and area tables are open: no area is known until all
  // three are (nor after they close).
  if (!calls.isActive() || !dm->dbmask.isActive() || !dm->dbareac.isActive()) return {};
  const QString phone = calls.fieldByName("DPhone1").asString();
  dm->dbmask.first();
  const QString code = phone.left(areaCodeLength(dm->dbmask.fieldByName("Country").asString()));
  auto& areas = dm->dbareac;
  areas.seek({code});
  if (areas.isEmpty() || areas.fieldByName("Aac").asString() != code) return {};
  return QStringLiteral("( ") + areas.fieldByName("acarea").asString() + QStringLiteral(" )");
}

// ---- caller lookup

// The caller seek: seeks the callers table for `name` (a pending caller is settled
// first, as every move does). The caller is listed only when the table then stands on
// a row holding exactly that name, letter case included. The index orders names
// without regard to case, so names that differ only in case lie together: the one
// spelled exactly so is looked for among them, or a name added once in another case
// would never be found and would be added again at every pass.
bool isListedCaller(const QString& name) {
  auto& callers = dm->dbname;
  const bool found = callers.seek({name});
  if (callers.isEmpty()) return false;
  if (!found) return callers.fieldByName("FName").asString() == name;
  for (; !callers.eof(); callers.next()) {
    const QString stored = callers.fieldByName("FName").asString();
    if (stored == name) return true;
    if (stored.compare(name, Qt::CaseInsensitive) != 0) break;
  }
  callers.seek({name});  // back on the first of them
  return false;
}

// The From/To text as the callers table keeps a name: without trailing blanks, so that
// such blanks neither hide a listed caller nor add one again at every pass.
QString typedCallerName(const velmor::DbLookupCombo& field) {
  return dm->dbname.fieldByName("FName").storedForm(field.shownText());
}

// The call takes the current caller's company, phone and extension. The call is put
// into editing first, so the values are kept also on a stored call that was only
// passed through.
void copyCallerIntoCall() {
  auto& calls = dm->dbcalls;
  auto& callers = dm->dbname;
  calls.edit();
  calls.fieldByName("DCompany").setAsString(callers.fieldByName("FCompany").asString());
  calls.fieldByName("DPhone1").setAsString(callers.fieldByName("FPhone1").asString());
  calls.fieldByName("DExt1").setAsString(callers.fieldByName("FExt1").asString());
}

}  // namespace

// ---- area lookup: as the number changes (typed, or another call shown) and when the
// phone field is left. The label follows the stored number, not the editor's text.

void Tfmmain::ePhonePropertiesChange() { lblarea->setText(areaOfCurrentCall()); }

void Tfmmain::ePhoneExit() { ePhonePropertiesChange(); }

// ---- Regarding lookup: the list editor reports a confirmed text it does not hold
// (letter case ignored), before the field takes it. On "Yes" the text is stored in the
// list at once, independently of the call, which is posted later as usual; on any
// other answer the text stays in the call only.

void Tfmmain::eRegardsPropertiesNewLookupDisplayText(const QString&) {
  if (!fmquestion->ask(presetAnswer("qopt11"))) return;
  auto& texts = dm->dbregs;
  texts.append();
  texts.fieldByName("RRegarding").setAsString(eRegards->shownText());
  texts.post();
  velmor::focusControl(eDetails);
}

// ---- caller lookup

// From/To left: a listed caller is filled in; a new name is asked about unless the
// options add new names from Ext and Regarding. On "Yes" the callers window opens on
// the new caller; when it closes on that caller, the call takes its values.
void Tfmmain::eNameExit() {
  const QString name = typedCallerName(*eName);
  if (isListedCaller(name)) {
    copyCallerIntoCall();
    velmor::focusControl(eExt);
    return;
  }
  if (name.isEmpty() || systemOption("qopt03")) return;
  if (!fmquestion->ask(presetAnswer("qopt10"))) return;  // asked again at the next exit

  auto& callers = dm->dbname;
  callers.insert();
  callers.fieldByName("FName").setAsString(name);
  // The window's Close posts the caller; any other closing leaves it pending, and the
  // next caller seek settles it.
  fmnames->showModal();
  if (callers.fieldByName("FName").asString() != name) return;  // renamed, dropped or another chosen
  copyCallerIntoCall();
  velmor::focusControl(eRegards);
}

// The list closed, with or without a choice: a listed caller is filled in at once (the
// move to Ext then runs eNameExit, which finds the same caller). The caret goes to the
// start of the field in every case.
void Tfmmain::eNamePropertiesCloseUp() {
  if (isListedCaller(typedCallerName(*eName))) {
    copyCallerIntoCall();
    velmor::focusControl(eExt);
  }
  if (QLineEdit* edit = eName->lineEdit()) {
    edit->deselect();
    edit->setCursorPosition(0);
  }
}

// Ext left, or Regarding entered: every run settles a pending caller through the seek;
// with the option set, a new From/To name is added with what Company, Phone and Ext
// show, and stored at once. The call and the focus stay as they are.
void Tfmmain::eExtExit() {
  const QString name = typedCallerName(*eName);
  if (isListedCaller(name) || name.isEmpty() || !systemOption("qopt03")) return;
  auto& callers = dm->dbname;
  callers.insert();
  callers.fieldByName("FName").setAsString(name);
  callers.fieldByName("FCompany").setAsString(eCompany->text());
  callers.fieldByName("FPhone1").setAsString(ePhone->value());
  callers.fieldByName("FExt1").setAsString(eExt->text());
  callers.post();
}
