// A damaged row reaches the user as an error naming the file and the row: the moves,
// counts and refreshes that meet it raise it instead of showing a view without it.
#include <gtest/gtest.h>

#include <functional>

#include "core/errors.h"
#include "datafolder.h"
#include "filedamage.h"

namespace velmor::data::testing {
namespace {

using velmor::testing::damageText;

TEST(DamagedRow, EveryOperationThatMeetsItRaisesTheDamagedFileError) {
  struct Case {
    const char* what;
    QString filter;
    std::function<void(TableComponent&)> run;
  };
  const Case cases[] = {
      {"walk forward", {}, [](TableComponent& t) { for (t.first(); !t.eof(); t.next()) {} }},
      {"walk backward", {}, [](TableComponent& t) { for (t.last(); !t.bof(); t.prior()) {} }},
      {"count under a filter", "DStatus <> 'x'", [](TableComponent& t) { t.recordCount(); }},
      {"a seek onto it", {}, [](TableComponent& t) { t.seek({20}); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DataFolder folder;
    folder.addCall(10, "Open", "C", "alice");
    folder.addCall(20, "Open", "C", "Bob");  // row 1
    folder.addCall(30, "Open", "C", "Carol");
    damageText(folder.file("calls.adt"), "Bob");
    auto calls = folder.calls("dbcalls", "DCNUMBER", c.filter);
    try {
      calls->open();
      c.run(*calls);
      ADD_FAILURE() << "no error";
    } catch (const DamagedFileError& e) {
      EXPECT_EQ(e.text(), "dbcalls: calls.adt: row 1 is damaged");
    }
    EXPECT_TRUE(calls->isActive());
  }
}

}  // namespace
}  // namespace velmor::data::testing
