// The data source: what bound editors are told and what they are asked for.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "core/errors.h"
#include "datafolder.h"
#include "dataset/datasource.h"

namespace velmor::data::testing {
namespace {

// An editor that holds typed text until it is asked for it.
class FakeEditor : public DataLink {
 public:
  // The editor registers with the source on construction and unregisters on destruction, so it
  // must be destroyed before its source. Editors local to a test are.
  FakeEditor(DataSource& source, QString field) : source_(source), field_(std::move(field)) { source_.addLink(this); }
  ~FakeEditor() override { source_.removeLink(this); }
  // The text is kept only when source_.edit() succeeds, which depends on autoEdit. The field is
  // not touched until updateData runs.
  void type(const QString& text) {
    if (source_.edit()) pending_ = text;
  }
  // handOvers counts every request, even one with nothing pending. Pending text is written to the
  // field once and then cleared.
  void updateData() override {
    ++handOvers;
    if (pending_) source_.dataSet()->fieldByName(field_).setAsString(*pending_);
    pending_.reset();
  }
  int handOvers = 0;

 private:
  DataSource& source_;
  QString field_;
  std::optional<QString> pending_;
};

class DataSourceTest : public ::testing::Test {
 protected:
  // The source is attached before open, so it sees the component from its first state change. Two
  // rows are stored, numbered 1 and 2.
  void SetUp() override {
    folder.addCall(1);
    folder.addCall(2);
    calls = folder.calls();
    source = std::make_unique<DataSource>(calls.get());
    calls->open();
  }
  DataFolder folder;
  std::unique_ptr<TableComponent> calls;
  std::unique_ptr<DataSource> source;
};

TEST_F(DataSourceTest, TypingPutsTheRowIntoEditingOnlyWithAutoEdit) {
  FakeEditor editor(*source, "DName");
  source->setAutoEdit(false);
  editor.type("x");
  EXPECT_EQ(calls->state(), TableComponent::State::Browse);
  source->setAutoEdit(true);
  editor.type("x");
  EXPECT_EQ(calls->state(), TableComponent::State::Edit);
  EXPECT_FALSE(calls->modified()) << "the text is still in the editor";
}

// The event reads the typed text, which shows that editors hand over their text before
// onUpdateData runs.
TEST_F(DataSourceTest, EditorsHandOverTheirTextBeforeThePostAndTheUpdateDataEvent) {
  FakeEditor editor(*source, "DName");
  QString seenByEvent;
  source->setOnUpdateData([&](DataSource& s) { seenByEvent = s.dataSet()->fieldByName("DName").asString(); });
  editor.type("typed");
  calls->post();
  EXPECT_EQ(seenByEvent, "typed");
  EXPECT_EQ(folder.storedCalls("DName").first(), "typed");
}

TEST_F(DataSourceTest, HandOverAloneSetsTheModifiedFlagWithoutTheEvent) {
  FakeEditor editor(*source, "DName");
  int events = 0;
  source->setOnUpdateData([&](DataSource&) { ++events; });
  source->handOverPendingText();  // browsing: nobody is asked
  EXPECT_EQ(editor.handOvers, 0);
  editor.type("typed");
  source->handOverPendingText();
  EXPECT_EQ(editor.handOvers, 1);
  EXPECT_TRUE(calls->modified());
  EXPECT_EQ(events, 0);
}

// Moving to the next row posts the pending text. The edited row is number 1, which is first in
// DCNUMBER order.
TEST_F(DataSourceTest, EditorTextIsPostedWhenItsRowIsLeft) {
  FakeEditor editor(*source, "DName");
  editor.type("left behind");
  calls->next();
  EXPECT_EQ(folder.storedCalls("DName").first(), "left behind");
}

// The steps run in order on one component, so "assign" relies on the "edit" before it. Each line
// gives the expected signal counts; for example, post gives one stateChanged and one
// dataSetChanged.
TEST_F(DataSourceTest, SignalsTellEditorsWhatChanged) {
  QSignalSpy state(source.get(), &DataSource::stateChanged);
  QSignalSpy data(source.get(), &DataSource::dataSetChanged);
  QSignalSpy moved(source.get(), &DataSource::rowMoved);
  QSignalSpy field(source.get(), &DataSource::fieldChanged);
  struct Step {
    const char* name;
    std::function<void(TableComponent&)> run;
    int state, data, moved, field;
  };
  const Step steps[] = {
      {"next", [](TableComponent& t) { t.next(); }, 0, 0, 1, 0},
      {"edit", [](TableComponent& t) { t.edit(); }, 1, 0, 0, 0},
      {"assign", [](TableComponent& t) { t.fieldByName("DName").setAsString("n"); }, 0, 0, 0, 1},
      {"post", [](TableComponent& t) { t.post(); }, 1, 1, 0, 0},
      {"filter", [](TableComponent& t) { t.setFilter("Dcnumber = 1"); }, 0, 1, 0, 0},
      {"refresh", [](TableComponent& t) { t.refresh(); }, 0, 1, 0, 0},
      {"close", [](TableComponent& t) { t.close(); }, 1, 1, 0, 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    state.clear();
    data.clear();
    moved.clear();
    field.clear();
    s.run(*calls);
    EXPECT_EQ(state.count(), s.state);
    EXPECT_EQ(data.count(), s.data);
    EXPECT_EQ(moved.count(), s.moved);
    EXPECT_EQ(field.count(), s.field);
  }
}

// A default-constructed source has no data set and cannot start an edit.
TEST_F(DataSourceTest, SourceWithoutOrWithAClosedComponentIsInactive) {
  DataSource empty;
  EXPECT_EQ(empty.state(), TableComponent::State::Inactive);
  EXPECT_FALSE(empty.edit());
  calls->close();
  EXPECT_EQ(source->state(), TableComponent::State::Inactive);
  EXPECT_FALSE(source->edit());
}

// Destroying the component clears the source's pointer instead of leaving it dangling.
TEST_F(DataSourceTest, ComponentDestroyedBeforeItsSourceLeavesTheSourceEmpty) {
  calls.reset();
  EXPECT_EQ(source->dataSet(), nullptr);
  EXPECT_EQ(source->state(), TableComponent::State::Inactive);
}

}  // namespace
}  // namespace velmor::data::testing
