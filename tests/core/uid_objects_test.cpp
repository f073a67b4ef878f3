// Tests of the UID record base, its owning list, and the generic rows of typed arrays.
#include "core/uid_objects.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/log.h"
#include "core/uids.h"
#include "platform/system_info.h"
#include "support/test_services.h"

namespace tolk {
namespace {

using testing::CountLogLines;

// A descendant as the tables make them: its constructor sets the defaults,
// and it counts its destructions so that ownership can be checked.
struct TestRecord : TUIDObject {
  // The defaults differ from the zeros and empty strings of the base, so a test can tell which
  // constructor set them. Sorting by UID ignores SortValue, so several tests use it as a marker
  // that tells records with equal UIDs apart.
  explicit TestRecord(int32_t uid, int* destroyed = nullptr, int32_t sortValue = 0) : destroyed_(destroyed) {
    UID = uid;
    Kind = -1;
    Name = "InvalidString";
    SortValue = sortValue;
  }
  ~TestRecord() override {
    // A null counter turns the counting off, which lets a test count one group of records and
    // leave others out.
    if (destroyed_) ++*destroyed_;
  }
  int* destroyed_;
};

// Reads the UIDs in list order. Items are dereferenced without a check, which relies on the list
// refusing null items.
std::vector<int32_t> UidsOf(const TUIDObjectList& list) {
  std::vector<int32_t> uids;
  for (const auto& item : list) uids.push_back(item->UID);
  return uids;
}

class UidObjectsTest : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture object for each test, so each one gets its own scope. The
  // exact log counts below rely on no lines being left over from an earlier test.
  testing::ServiceScope services;
};

TEST_F(UidObjectsTest, BaseRecordStartsZeroFilled) {
  // A descendant that sets nothing still reads defined values.
  struct Bare : TUIDObject {};
  // Declared without braces on purpose of the check: empty braces could zero the members by
  // themselves, while this form shows that the zeros come from the base record's own
  // initialisation.
  Bare bare;
  EXPECT_EQ(bare.UID, 0);
  EXPECT_EQ(bare.Kind, 0);
  EXPECT_EQ(bare.Name, "");
  EXPECT_EQ(bare.Text, "");
  EXPECT_EQ(bare.SortValue, 0);
}

TEST_F(UidObjectsTest, AddKeepsOrderAndGetChecksItsIndex) {
  TUIDObjectList list;
  // Add returns the index of the new item. The UIDs are given out of order to show that Add
  // appends and does not sort.
  EXPECT_EQ(list.Add(std::make_unique<TestRecord>(20)), 0);
  EXPECT_EQ(list.Add(std::make_unique<TestRecord>(5)), 1);
  EXPECT_EQ(list.Add(std::make_unique<TestRecord>(12)), 2);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(UidsOf(list), (std::vector<int32_t>{20, 5, 12}));
  ASSERT_NE(list.Get(1), nullptr);
  EXPECT_EQ(list.Get(1)->UID, 5);
  EXPECT_EQ(list.Get(1)->Name, "InvalidString");
  // Index 3 equals Count and is the first one past the end. Bad indexes give null instead of
  // throwing.
  for (int32_t bad : {-1, 3, 1000, INT32_MIN}) EXPECT_EQ(list.Get(bad), nullptr) << bad;
  // Out-of-range Get is silent: the tables wrap it with their own messages.
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());
}

TEST_F(UidObjectsTest, NilItemIsRefused) {
  TUIDObjectList list;
  list.Add(std::make_unique<TestRecord>(1));
  // The refusal shows in three ways: the result is -1, the count stays at 1 and one line is
  // logged.
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(CountLogLines("TUIDObjectList.Add"), 1);
  EXPECT_FALSE(list.IsRedundant(2));  // would read the empty slot if it had been added
}

TEST_F(UidObjectsTest, ListOwnsAndFreesItsItems) {
  int destroyed = 0;
  {
    TUIDObjectList list;
    for (int32_t uid = 0; uid < 5; ++uid) list.Add(std::make_unique<TestRecord>(uid, &destroyed));
    // Delete takes an index, not a UID; here the two happen to agree. Later items move down by
    // one, so index 4 is out of range for the next call.
    list.Delete(1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(UidsOf(list), (std::vector<int32_t>{0, 2, 3, 4}));
    list.Delete(4);  // bad index: logged, nothing freed
    list.Delete(-1);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(CountLogLines("TUIDObjectList.Delete"), 2);
    list.Clear();
    // One record was freed by Delete and the remaining four by Clear, which makes five.
    EXPECT_EQ(destroyed, 5);
    EXPECT_EQ(list.Count(), 0);
    list.Add(std::make_unique<TestRecord>(9, &destroyed));
  }
  EXPECT_EQ(destroyed, 6);  // destroying the list frees what it still holds
}

// A UID that is not listed returns false and logs nothing. For a UID listed twice the answer is
// true with a single log line, not one for each match.
TEST_F(UidObjectsTest, IsRedundantReportsTheFirstDuplicateOnly) {
  TUIDObjectList list;
  EXPECT_FALSE(list.IsRedundant(7));
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());

  list.Add(std::make_unique<TestRecord>(3));
  list.Add(std::make_unique<TestRecord>(7));
  list.Add(std::make_unique<TestRecord>(7));
  EXPECT_FALSE(list.IsRedundant(4));
  EXPECT_TRUE(LogBuffers[ChannelMain].empty());

  EXPECT_TRUE(list.IsRedundant(7));
  // This must be an ASSERT: the next line reads element 0, so the test has to stop here if the log
  // is empty.
  ASSERT_EQ(LogBuffers[ChannelMain].size(), 1u);
  const std::string& line = LogBuffers[ChannelMain][0];
  EXPECT_NE(line.find("TUIDObjectList.IsRedundant on UID"), std::string::npos) << line;
  EXPECT_NE(line.find(" 7"), std::string::npos) << line;
  // An error under a debugger, a plain report otherwise.
  const char* tag = platform::DebuggerAttached() ? "[Error    ]" : "(Reporting)";
  // The expected tag is chosen at run time in the same way as the message level, so the test holds
  // both with and without a debugger attached.
  EXPECT_NE(line.find(tag), std::string::npos) << line;
}

TEST_F(UidObjectsTest, SortByUIDThenFastFind) {
  TUIDObjectList list;
  for (int32_t uid : {15, 3, 8, -1, 1000001}) list.Add(std::make_unique<TestRecord>(uid));
  // FastFind is a binary search, so the list must be sorted by UID first. The comparison is
  // signed, which puts -1 ahead of 3.
  list.Sort(CompareUID<TUIDObject>);
  EXPECT_EQ(UidsOf(list), (std::vector<int32_t>{-1, 3, 8, 15, 1000001}));
  EXPECT_EQ(list.FastFind(8), 2);
  EXPECT_EQ(list.FastFind(-1), 0);
  EXPECT_EQ(list.FastFind(1000001), 4);
  // A missing UID gives -1 whether it falls between two items, like 9 between 8 and 15, or below
  // all of them.
  EXPECT_EQ(list.FastFind(9), -1);
  EXPECT_EQ(list.FastFind(INT32_MIN), -1);
  EXPECT_EQ(TUIDObjectList().FastFind(8), -1);
}

TEST_F(UidObjectsTest, InsertByUIDKeepsTheListSortedAsASortWould) {
  // Each insertion lands where a stable sort by UID would have put it: equal
  // UIDs after the ones already there.
  TUIDObjectList inserted;
  // The reference list: it gets the same records through Add and is stable-sorted once at the end.
  TUIDObjectList sorted;
  int destroyed = 0;
  const int32_t uids[] = {15, 3, 8, -1, 1000001, 8, 0, 3};
  // The index each insertion must return at that moment. The second 8 meets -1, 3, 8, 15, 1000001
  // and lands at 3, just after the first 8. The last 3 meets -1, 0, 3, 8, 8, 15, 1000001 and also
  // lands at 3.
  const int32_t expectedIndex[] = {0, 0, 1, 0, 4, 3, 1, 3};
  for (size_t i = 0; i < std::size(uids); ++i) {
    EXPECT_EQ(inserted.InsertByUID(std::make_unique<TestRecord>(uids[i], &destroyed, static_cast<int32_t>(i))),
              expectedIndex[i])
        << uids[i];
    sorted.Add(std::make_unique<TestRecord>(uids[i], nullptr, static_cast<int32_t>(i)));
  }
  sorted.Sort(CompareUID<TUIDObject>);
  ASSERT_EQ(inserted.Count(), sorted.Count());
  for (int32_t i = 0; i < sorted.Count(); ++i) {
    EXPECT_EQ(inserted.Get(i)->UID, sorted.Get(i)->UID) << i;
    // Equal UIDs would hide a swapped pair, so the marker is compared too: it shows that the
    // earlier of two equal records still comes first.
    EXPECT_EQ(inserted.Get(i)->SortValue, sorted.Get(i)->SortValue) << i;
  }
  EXPECT_EQ(inserted.FastFind(1000001), inserted.Count() - 1);
  // A null item is refused with -1 and one log line, as in Add, and the list keeps its eight
  // records.
  EXPECT_EQ(inserted.InsertByUID(nullptr), -1);
  EXPECT_EQ(inserted.Count(), static_cast<int32_t>(std::size(uids)));
  EXPECT_EQ(CountLogLines("TUIDObjectList.InsertByUID"), 1);
  // Shifting the items to make room frees none of them; the list frees each once.
  EXPECT_EQ(destroyed, 0);
  inserted.Clear();
  EXPECT_EQ(destroyed, static_cast<int>(std::size(uids)));
}

// A batch inserted at once lands where inserting its items one by one would
// put them: equal UIDs after the ones already listed and in the batch's
// order; a batch out of order still does; null items are refused.
TEST_F(UidObjectsTest, InsertSortedByUIDMatchesInsertingOneByOne) {
  struct Case {
    std::vector<int32_t> listed;
    std::vector<int32_t> batch;
  };
  // Worked case: 3, 8, 8, 15 with the batch 8, 8, 9 becomes 3, 8, 8, 8, 8, 9, 15. The markers then
  // read 0, 1, 2, 100, 101, 102, 3, so the new 8s follow the listed ones in batch order. The empty
  // list and the empty batch are covered as well.
  const Case cases[] = {
      {{}, {1, 2, 3}},
      {{3, 8, 15}, {-1, 0, 20}},
      {{3, 8, 8, 15}, {8, 8, 9}},
      {{3, 8}, {}},
      {{-5, 4, 10}, {0, 2, 4, 11, 12}},
      {{3, 8}, {9, 1, 8}},  // out of order
  };
  for (const Case& c : cases) {
    TUIDObjectList batched;
    TUIDObjectList single;
    for (size_t i = 0; i < c.listed.size(); ++i) {
      batched.InsertByUID(std::make_unique<TestRecord>(c.listed[i], nullptr, static_cast<int32_t>(i)));
      single.InsertByUID(std::make_unique<TestRecord>(c.listed[i], nullptr, static_cast<int32_t>(i)));
    }
    int destroyed = 0;
    TUIDObjectList::Items batch;
    for (size_t i = 0; i < c.batch.size(); ++i) {
      // Listed records carry markers from 0 to 3, so starting the batch at 100 keeps the two
      // groups apart when their UIDs are equal.
      const int32_t order = 100 + static_cast<int32_t>(i);
      batch.push_back(std::make_unique<TestRecord>(c.batch[i], &destroyed, order));
      single.InsertByUID(std::make_unique<TestRecord>(c.batch[i], nullptr, order));
    }
    // The move hands the records over to the list; the batch vector must not be used for them
    // afterwards.
    batched.InsertSortedByUID(std::move(batch));
    ASSERT_EQ(batched.Count(), single.Count());
    for (int32_t i = 0; i < single.Count(); ++i) {
      EXPECT_EQ(batched.Get(i)->UID, single.Get(i)->UID) << i;
      EXPECT_EQ(batched.Get(i)->SortValue, single.Get(i)->SortValue) << i;
    }
    // Just the batch records given to this list carry the counter, so zero means that merging
    // moved them and freed none.
    EXPECT_EQ(destroyed, 0) << "the list owns the batch";
  }
  TUIDObjectList list;
  TUIDObjectList::Items withNull;
  withNull.push_back(std::make_unique<TestRecord>(4));
  withNull.push_back(nullptr);
  withNull.push_back(std::make_unique<TestRecord>(6));
  list.InsertSortedByUID(std::move(withNull));
  // A null in the middle is left out and logged, and the records on both sides of it are still
  // inserted.
  EXPECT_EQ(UidsOf(list), (std::vector<int32_t>{4, 6}));
  EXPECT_EQ(CountLogLines("TUIDObjectList.InsertSortedByUID"), 1);
}

TEST_F(UidObjectsTest, SortBySortValueKeepsTiesInTheirOrder) {
  TUIDObjectList list;
  // The UIDs 100 to 104 record the original positions. The two records with -2 come first as 101,
  // 104, then 103 with 0, then the two with 5 as 100, 102; an unstable sort could swap either
  // pair.
  const int32_t sortValues[] = {5, -2, 5, 0, -2};
  for (int32_t i = 0; i < 5; ++i) list.Add(std::make_unique<TestRecord>(100 + i, nullptr, sortValues[i]));
  list.Sort(CompareSortValue<TUIDObject>);
  EXPECT_EQ(UidsOf(list), (std::vector<int32_t>{101, 104, 103, 100, 102}));
}

TEST_F(UidObjectsTest, ClassGenArraysStartZeroed) {
  // The four counts give the number of strings, 32-bit integers, 64-bit integers and pointers, in
  // that order.
  TClassGen row(2, 3, 1, 4);
  EXPECT_EQ(row.Strs, (std::vector<std::string>{"", ""}));
  EXPECT_EQ(row.Ints, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(row.Int64s, (std::vector<int64_t>{0}));
  EXPECT_EQ(row.Ptrs, (std::vector<void*>(4, nullptr)));

  // A negative count gives an empty array and one log line, so -1 and -5 make two lines. The valid
  // count of 2 between them is still honoured.
  TClassGen negative(-1, 2, -5, 0);
  EXPECT_TRUE(negative.Strs.empty());
  EXPECT_EQ(negative.Ints.size(), 2u);
  EXPECT_TRUE(negative.Int64s.empty());
  EXPECT_EQ(CountLogLines("TClassGen.Create"), 2);
}

TEST_F(UidObjectsTest, ListGenAddsRowsAndChecksIndexes) {
  TListGen list;
  // A row without any cells is valid and takes an index like any other row.
  EXPECT_EQ(list.AddNew(0, 0, 0, 0), 0);
  TClassGen* empty = list.Get(0);
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->Strs.empty() && empty->Ints.empty() && empty->Int64s.empty() && empty->Ptrs.empty());
  EXPECT_EQ(list.AddNew(3, 1, 0, 0), 1);
  EXPECT_EQ(list.Add(std::make_unique<TClassGen>(0, 0, 2, 0)), 2);
  EXPECT_EQ(list.Add(nullptr), -1);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Get(1)->Strs.size(), 3u);
  EXPECT_EQ(list.Get(2)->Int64s.size(), 2u);
  EXPECT_EQ(list.Get(3), nullptr);
  EXPECT_EQ(list.Get(-1), nullptr);
  list.Delete(0);
  EXPECT_EQ(list.Count(), 2);
  // Deleting row 0 moves the row with three strings down to index 0.
  EXPECT_EQ(list.Get(0)->Strs.size(), 3u);
  // Two rows are left, so index 2 is out of range: this logs the one expected line, and the valid
  // deletion above logged none.
  list.Delete(2);
  EXPECT_EQ(CountLogLines("TListGen.Delete"), 1);
}

TEST_F(UidObjectsTest, ListGenDoesNotFreeWhatItsRowsPointAt) {
  int destroyed = 0;
  auto target = std::make_unique<TestRecord>(1, &destroyed);
  {
    TListGen list;
    const int32_t index = list.AddNew(0, 0, 0, 1);
    // Ptrs holds a raw, borrowed pointer. The record still belongs to target, so the list going
    // out of scope must not delete it; doing so would raise the counter here and free the record a
    // second time later.
    list.Get(index)->Ptrs[0] = target.get();
  }
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(target->UID, 1);
}

}  // namespace
}  // namespace tolk
