// The client's date format and the program's short date format that follows it.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/errors.h"
#include "dataset/settings.h"

using velmor::data::ClientSettings;

namespace {

// Puts the program's one settings object back to month first after each test.
class DateFormatTest : public testing::Test {
 protected:
  // The later tests in this file start from month first: the refusal test expects "MM/dd/ccyy" to
  // survive, so a day-first format left behind by an earlier test would break them.
  void TearDown() override { ClientSettings::instance().setDateFormat("MM/dd/ccyy"); }
  // A reference, so each test and TearDown act on the same object.
  ClientSettings& settings = ClientSettings::instance();
};

TEST_F(DateFormatTest, StartsMonthFirst) {
  // The client format writes the century and year as "ccyy"; the short format keeps the same order
  // and writes it "yyyy".
  EXPECT_EQ(settings.dateFormat(), "MM/dd/ccyy");
  EXPECT_EQ(settings.shortDateFormat(), "MM/dd/yyyy");
  EXPECT_EQ(settings.dateSeparator(), QChar('/'));
  EXPECT_EQ(settings.dateOrder(), velmor::table::DateOrder::MonthFirst);
}

TEST_F(DateFormatTest, ShortDateFormatFollowsEverySwitch) {
  struct Case {
    const char* format;
    const char* shortFormat;
    const char* april8;
    velmor::table::DateOrder order;
  };
  // The third case spells month and century in other letter cases ("mm", "CCYY") and still gives
  // "dd/MM/yyyy" with day-first order.
  const Case cases[] = {
      {"dd/MM/ccyy", "dd/MM/yyyy", "08/04/2016", velmor::table::DateOrder::DayFirst},
      {"MM/dd/ccyy", "MM/dd/yyyy", "04/08/2016", velmor::table::DateOrder::MonthFirst},
      {"dd/mm/CCYY", "dd/MM/yyyy", "08/04/2016", velmor::table::DateOrder::DayFirst},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    settings.setDateFormat(c.format);
    EXPECT_EQ(settings.shortDateFormat(), c.shortFormat);
    EXPECT_EQ(settings.dateOrder(), c.order);
    // April 8 tells the orders apart: 08/04/2016 day first, 04/08/2016 month first. parseDate must
    // read back exactly the text formatDate wrote.
    EXPECT_EQ(settings.formatDate(QDate(2016, 4, 8)), c.april8);
    EXPECT_EQ(settings.parseDate(c.april8), QDate(2016, 4, 8));
  }
}

TEST_F(DateFormatTest, SwitchIsAnnouncedOnlyWhenTheOrderChanges) {
  QSignalSpy spy(&settings, &ClientSettings::dateFormatChanged);
  // Setting the format already in force emits nothing; switching to day first emits
  // dateFormatChanged once.
  settings.setDateFormat("MM/dd/ccyy");
  EXPECT_EQ(spy.count(), 0);
  settings.setDateFormat("dd/MM/ccyy");
  EXPECT_EQ(spy.count(), 1);
}

TEST_F(DateFormatTest, OtherFormatsAreRefusedAndTheOldOneStays) {
  // An empty text, year-first order, a two-digit year and a dot separator each throw
  // DatabaseError, and after each refusal the format is still the one before it.
  for (const char* bad : {"", "yyyy-MM-dd", "MM/dd/yy", "dd.MM.ccyy"}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(settings.setDateFormat(bad), velmor::DatabaseError);
    EXPECT_EQ(settings.dateFormat(), "MM/dd/ccyy");
  }
}

TEST_F(DateFormatTest, ParsesDateTextsInTheFormatsOrder) {
  struct Case {
    const char* text;
    QDate monthFirst;
    QDate dayFirst;
  };
  // Each text is read under both orders. Single-digit parts and surrounding spaces are accepted,
  // and a part over 12 fits only one order. 2015 has no February 29 but 2016 has. A short year,
  // another separator or a stray letter gives an invalid QDate.
  const Case cases[] = {
      {"04/08/2016", QDate(2016, 4, 8), QDate(2016, 8, 4)},
      {"4/8/2016", QDate(2016, 4, 8), QDate(2016, 8, 4)},
      {" 12/31/1999 ", QDate(1999, 12, 31), QDate()},
      {"31/12/1999", QDate(), QDate(1999, 12, 31)},
      {"02/29/2015", QDate(), QDate()},  // no such day
      {"02/29/2016", QDate(2016, 2, 29), QDate()},
      {"04/08/16", QDate(), QDate()},    // the year has four digits
      {"04-08-2016", QDate(), QDate()},
      {"", QDate(), QDate()},
      {"a4/08/2016", QDate(), QDate()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    settings.setDateFormat("MM/dd/ccyy");
    EXPECT_EQ(settings.parseDate(c.text), c.monthFirst);
    settings.setDateFormat("dd/MM/ccyy");
    EXPECT_EQ(settings.parseDate(c.text), c.dayFirst);
  }
  // An invalid date formats to an empty string.
  EXPECT_EQ(settings.formatDate(QDate()), "");
}

}  // namespace
