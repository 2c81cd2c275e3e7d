/*
 * Checks velrak::ExpandNameList against tables of notation strings. Small helpers build the longer
 * expected lists with plain loops, so an error in the expander can't also creep into the expected
 * values. One test compares whole lists, one checks only the count, the stored size and the last
 * name of long lists, and one requires std::invalid_argument with a message that quotes the faulty
 * item. To cover a new form or error, add a row; the loops below the tables need no change.
 */
#include "base/name_list_notation.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using velrak::ExpandNameList;
using Names = std::vector<std::string>;

// prefix + n + suffix for n = from, from + step, ..., to: built independently of the expander.
Names Numbered(const std::string& prefix, int from, int to, int step = 1, const std::string& suffix = "") {
  // The end is inclusive but is not forced: 0 to 5 by 2 gives 0, 2, 4. The step must be positive
  // or the loop does not advance, and a start above the end gives an empty list.
  Names names;
  for (int n = from; n <= to; n += step) names.push_back(prefix + std::to_string(n) + suffix);
  return names;
}

// Joins the parts in the order given and keeps duplicates and empty names, since the tests compare
// order and repetition too.
Names Concat(std::initializer_list<Names> parts) {
  Names all;
  for (const Names& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Byte length of a name list as stored: UTF-16, every name with its own NUL.
std::size_t StoredBytes(const Names& names) {
  // "com0" takes (4 + 1) * 2 = 10 bytes and the empty name takes 2, while a list without names
  // takes 0. size() counts chars, so the result holds for ASCII names, where one char is one
  // UTF-16 unit.
  std::size_t bytes = 0;
  for (const std::string& name : names) bytes += (name.size() + 1) * 2;
  return bytes;
}

struct ExpandCase {
  const char* notation;
  Names expected;
};

TEST(NameListNotation, ExpandsEveryForm) {
  Names spdt16;
  // The number is the outer loop, so all terminals of one number come before the next number: nc0,
  // no0, com0, nc1 and so on, 48 names in all.
  for (int n = 0; n <= 15; ++n) {
    for (const char* terminal : {"nc", "no", "com"}) spdt16.push_back(terminal + std::to_string(n));
  }
  Names spdt4;
  // Same nesting with the terminals in another order, com0, nc0, no0, which shows that the order
  // written inside the parentheses decides, not a fixed one.
  for (int n = 0; n <= 3; ++n) {
    for (const char* terminal : {"com", "nc", "no"}) spdt4.push_back(terminal + std::to_string(n));
  }
  // Each row is compared as a whole vector, so a wrong order, a lost duplicate or a dropped empty
  // name fails it. The 9..10 row crosses from one digit to two and expects no padding: ch9, com9,
  // ch10, com10.
  const ExpandCase cases[] = {
      {"com0", {"com0"}},
      {"cjtemp", {"cjtemp"}},
      {"com0, cjtemp", {"com0", "cjtemp"}},
      {"ch0..ch127", Numbered("ch", 0, 127)},
      {"b0r0..b0r3", {"b0r0", "b0r1", "b0r2", "b0r3"}},
      {"ch0A..ch3A", {"ch0A", "ch1A", "ch2A", "ch3A"}},
      {"com0..com12 step 4", {"com0", "com4", "com8", "com12"}},
      {"ch0..ch14 step 2", {"ch0", "ch2", "ch4", "ch6", "ch8", "ch10", "ch12", "ch14"}},
      {"(ncN, noN, comN) for N = 0..15", spdt16},
      {"(comN, ncN, noN) for N = 0..3", spdt4},
      {"(chN) for N = 0..6 step 2", {"ch0", "ch2", "ch4", "ch6"}},
      {"(chN, comN) for N = 9..10", {"ch9", "com9", "ch10", "com10"}},
      // A group item may itself be a run or the empty name.
      {"(bNr0..bNr1, '') for N = 1..2", {"b1r0", "b1r1", "", "b2r0", "b2r1", ""}},
      // A leading digit that is not the varying number.
      {"1wref0..1wref3", {"1wref0", "1wref1", "1wref2", "1wref3"}},
      // Irregular names stand for themselves, including digits inside and text after the number.
      {"com, com1plus, d3d9, c0c1c2c3d0d1", {"com", "com1plus", "d3d9", "c0c1c2c3d0d1"}},
      {"com0plus..com2plus", {"com0plus", "com1plus", "com2plus"}},
      {"b1r0, b1r2, b2r0, b2r2, com0, com2", {"b1r0", "b1r2", "b2r0", "b2r2", "com0", "com2"}},
      // A run of one name.
      {"ch5..ch5", {"ch5"}},
      // Order is the notation's own: commons before channels, banks one after the other.
      {"com, ch1..ch6", Concat({{"com"}, Numbered("ch", 1, 6)})},
      {"comA, ch1A..ch6A, comB, ch1B..ch6B",
       Concat({{"comA"}, Numbered("ch", 1, 6, 1, "A"), {"comB"}, Numbered("ch", 1, 6, 1, "B")})},
      {"ch0..ch63, com0..com12 step 4", Concat({Numbered("ch", 0, 63), {"com0", "com4", "com8", "com12"}})},
      {"b0r0..b0r3, b0c0..b0c15, b1r0..b1r3, b1c0..b1c15",
       Concat(
           {Numbered("b0r", 0, 3), Numbered("b0c", 0, 15), Numbered("b1r", 0, 3), Numbered("b1c", 0, 15)})},
      // Blanks around items and between words do not matter.
      {"  ch0..ch2  step 2 ,com0\t", {"ch0", "ch2", "com0"}},
  };
  for (const ExpandCase& c : cases) {
    EXPECT_EQ(ExpandNameList(c.notation), c.expected) << c.notation;
  }
}

TEST(NameListNotation, EmptyListDiffersFromOneEmptyName) {
  EXPECT_TRUE(ExpandNameList("empty").empty());
  EXPECT_EQ(ExpandNameList("''"), Names{""});
  // The single empty name still stores its terminator: (0 + 1) * 2 = 2 bytes.
  EXPECT_EQ(StoredBytes(ExpandNameList("''")), 2u);
  // The extra parentheses are needed because the preprocessor does not treat braces as grouping
  // and would split the macro's arguments at the commas.
  EXPECT_EQ(ExpandNameList("com0, '', com1"), (Names{"com0", "", "com1"}));
}

// For lists too long to spell out. The count catches missing or extra names, the byte total
// catches names of the wrong length, and the last name pins the end of the list.
struct CatalogueListCase {
  const char* notation;
  std::size_t count;
  std::size_t bytes;
  const char* last;
};

// Whole catalogue lists whose name counts and stored byte lengths the catalogue states.
TEST(NameListNotation, CatalogueListsHaveTheirStatedLengths) {
  // Traced for the second row: ch0 to ch8 are five names of 8 bytes, ch10 to ch14 three of 10, and
  // com0 one of 10, so 40 + 30 + 10 = 80 bytes in 9 names.
  const CatalogueListCase cases[] = {
      {"ch0..ch127, 1wref0..1wref3, pcom1..pcom7 step 2, com0..com7", 144, 1500, "com7"},
      {"ch0..ch14 step 2, com0", 9, 80, "com0"},
      {"b1r0, b1r2, b2r0, b2r2, b3r0, b3r2, b4r0, b4r2, com0, com2", 10, 100, "com2"},
      {"r0, r2, com0, com2", 4, 32, "com2"},
      {"ch0..ch31, com0..com3, a0b0, a1b1, a2b2, a3b3, a4b4, a5b5, a6b6, a7b7, a8b8, a9b9, a10b10, a11b11, "
       "a12b12, a13b13, a14b14, a15b15, a16b16, a17b17, a18b18, a19b19, a20b20, a21b21, a22b22, a23b23, "
       "a24b24, a25b25, a26b26, a27b27, a28b28, a29b29, a30b30, a31b31, b0b1, b2b3, b4b5, b6b7, b8b9, "
       "b10b11, b12b13, b14b15, b16b17, b18b19, b20b21, b22b23, b24b25, b26b27, b28b29, b30b31, b0b1c0, "
       "b2b3c1, b4b5c2, b6b7c3, b8b9c4, b10b11c5, b12b13c6, b14b15c7, b16b17c8, b18b19c9, b20b21c10, "
       "b22b23c11, b24b25c12, b26b27c13, b28b29c14, b30b31c15, c0c1, c2c3, c4c5, c6c7, c8c9, c10c11, "
       "c12c13, c14c15, c0c1c2c3d0d1, c4c5c6c7d4d5, c8c9c10c11d6d7, c12c13c14c15d10d11, d0d1, d1d2, d2d3, "
       "d2d3d4, d4d5, d3d9, d6d7, d7d8, d8d9, d8d9d10, d10d11",
       123, 1568, "d10d11"},
  };
  for (const CatalogueListCase& c : cases) {
    const Names names = ExpandNameList(c.notation);
    // Must be an ASSERT: back() below is undefined on an empty vector. A mismatch ends the whole
    // test, so later rows are not run.
    ASSERT_EQ(names.size(), c.count) << c.notation;
    EXPECT_EQ(StoredBytes(names), c.bytes) << c.notation;
    EXPECT_EQ(names.back(), c.last) << c.notation;
  }
}

struct MalformedCase {
  const char* notation;
  const char* named;  // the item that the message must name (an empty item: the list around it)
};

TEST(NameListNotation, RejectsMalformedNotation) {
  // The message must quote the whole faulty item, not the part at fault, and for an empty item the
  // list around it. A step has to land on the end: 0..5 step 2 passes 4 and 6 but never 5, so it
  // is refused rather than cut short. The word "empty" is valid only as the entire notation, not
  // as one item among others.
  const MalformedCase cases[] = {
      // parentheses
      {"(chN, comN for N = 0..3", "(chN, comN for N = 0..3"},
      {"ch0, comN) for N = 0..3", "comN) for N = 0..3"},
      {"((chN)) for N = 0..1", "((chN)) for N = 0..1"},
      {"x(chN) for N = 0..1", "x(chN) for N = 0..1"},
      {"() for N = 0..1", "() for N = 0..1"},
      // runs
      {"ch0, ch0..cx3", "ch0..cx3"},
      {"ch0A..ch3B", "ch0A..ch3B"},
      {"b0r0..b1r3", "b0r0..b1r3"},
      {"com0, ch3..ch0", "ch3..ch0"},
      {"ch..ch3", "ch..ch3"},
      {"ch01..ch03", "ch01..ch03"},
      {"ch0...ch3", "ch0...ch3"},
      {"ch0..ch1..ch2", "ch0..ch1..ch2"},
      {"ch0 ..ch3", "ch0 ..ch3"},
      {"..ch3", "..ch3"},
      {"ch0..ch3 ch5", "ch0..ch3 ch5"},
      // steps
      {"ch0..ch6 step 0", "ch0..ch6 step 0"},
      {"ch0..ch6 step two", "ch0..ch6 step two"},
      {"ch0..ch6 step -2", "ch0..ch6 step -2"},
      {"ch0..ch6 step", "ch0..ch6 step"},
      {"ch0..ch6 step 2 step 2", "ch0..ch6 step 2 step 2"},
      {"ch0..ch5 step 2", "ch0..ch5 step 2"},
      {"ch0..ch6 by 2", "ch0..ch6 by 2"},
      // groups
      {"(chN, comN)", "(chN, comN)"},
      {"(chN) for M = 0..3", "(chN) for M = 0..3"},
      {"(chN) for N 0..3", "(chN) for N 0..3"},
      {"(chN) for N = 0", "(chN) for N = 0"},
      {"(chN) for N = 3..0", "(chN) for N = 3..0"},
      {"(chN) for N = 0..3 step 0", "(chN) for N = 0..3 step 0"},
      {"(chN) for N = 0..4 step 3", "(chN) for N = 0..4 step 3"},
      {"(chN) for N = a..3", "(chN) for N = a..3"},
      {"(chN, , comN) for N = 0..1", "(chN, , comN) for N = 0..1"},
      // items and names
      {"ch0, , com0", "ch0, , com0"},
      {"ch0,", "ch0,"},
      {",ch0", ",ch0"},
      {"", "blank"},
      {"   ", "blank"},
      {"com0 com1", "com0 com1"},
      {"com0, empty", "empty"},
      {"'x'", "'x'"},
      {"'", "'"},
      {"ch-0", "ch-0"},
  };
  for (const MalformedCase& c : cases) {
    // A normal return is the failure here; it is recorded and the loop goes on to the next row.
    // Only std::invalid_argument is caught, so another exception type leaves the loop and fails
    // the test.
    try {
      const Names names = ExpandNameList(c.notation);
      ADD_FAILURE() << "accepted \"" << c.notation << "\" as " << names.size() << " names";
    } catch (const std::invalid_argument& e) {
      const std::string message = e.what();
      // Searches for a substring, so the message may be reworded freely as long as it still
      // contains the item.
      EXPECT_NE(message.find(c.named), std::string::npos) << "\"" << c.notation << "\": " << message;
    }
  }
}

}  // namespace
