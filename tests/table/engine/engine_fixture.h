/*
 * Each engine test gets its own folder under the system temporary path. The folder is made in
 * SetUp and deleted with everything in it in TearDown, so no table outlives its test. The helpers
 * build every path from that folder, create tables from one fixed seven-field definition, append
 * records shaped to it, and read or write whole files as raw bytes so tests can damage them.
 * Helper failures are reported with EXPECT and give back a null or zero result, so the test keeps
 * running after them.
 */
#pragma once
// Shared fixture of the engine tests: a fresh folder per test and small table verbs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "table/table.h"

namespace velmor::table::testing {

class EngineTest : public ::testing::Test {
 public:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmor-engine-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in pattern in place, so pattern holds the created folder's real
    // name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string path(const std::string& file) const { return dir_ + "/" + file; }

  // A small table with one field of every type and two index tags.
  static TableDef sampleDef() {
    return TableDef{{{"Name", FieldType::Character, 20},
                     {"Number", FieldType::Integer},
                     {"Seq", FieldType::AutoInc},
                     {"Flag", FieldType::Logical},
                     {"Day", FieldType::Date},
                     {"At", FieldType::Time},
                     {"Notes", FieldType::Memo}},
                    {{"BYNAME", {"Name"}}, {"BYNUMBER", {"Number", "Seq"}}}};
  }

  std::unique_ptr<Table> createAndOpen(const std::string& file, const TableDef& def) {
    Status s = Table::create(path(file), def);
    EXPECT_TRUE(s) << s.message();
    auto t = Table::open(path(file));
    EXPECT_TRUE(t) << t.status().message();
    return t ? std::move(*t) : nullptr;
  }

  static Record row(std::string name, int32_t number, std::string notes = {}) {
    // Seq is given an empty Value so the table fills it by autoincrement. Empty notes become an
    // empty Value instead of an empty memo text.
    return Record{Value(std::move(name)), Value(number), Value(), Value(false), Value(Date{700000}),
                  Value(Time{1000}), notes.empty() ? Value() : Value(std::move(notes))};
  }

  static RowId mustAppend(Table& t, const Record& r) {
    auto id = t.append(r);
    EXPECT_TRUE(id) << id.status().message();
    // Returns 0 when the append fails, after the failure has been recorded.
    return id ? *id : 0;
  }

  // Rows in the order of an index tag (or stored order for -1), as the named field's texts.
  static std::vector<std::string> walk(Table& t, int tag, int field = 0) {
    std::vector<std::string> out;
    for (auto r = t.first(tag); r; r = t.next(tag, *r)) {
      auto rec = t.read(*r);
      // A row that cannot be read is recorded as its error message in angle brackets, so a
      // comparison of walks shows the failure.
      out.push_back(rec ? (*rec)[field].text() : "<" + rec.status().message() + ">");
      // The cap stops an index whose chain never ends from hanging the test.
      if (out.size() > 100000) break;
    }
    return out;
  }

  std::vector<char> readFile(const std::string& file) const {
    std::ifstream in(path(file), std::ios::binary);
    return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void writeFile(const std::string& file, const std::vector<char>& bytes) const {
    std::ofstream out(path(file), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  std::string dir_;
};

}  // namespace velmor::table::testing
