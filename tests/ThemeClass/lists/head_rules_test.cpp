/*
 * Uses GoogleTest to fix the rules of the skin list header: how two sort keys compare, how a
 * header's sort type moves between ascending and descending, what row order a column sort gives,
 * and how a grid of header cells with merged blocks maps to pixel rectangles and visibility. Most
 * tests are tables of cases, each run through one call, with the case name streamed into the
 * failure message. The sort tests check SortOrder against CompareKeys and against a local pairwise
 * exchange sort. State carries between cases only where the test says so: the remembered column in
 * SortDirectionUpdate and the HeaderCells grid in CellGridRowsAndColumns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "ThemeClass/lists/HeadRules.h"

using skin::HeaderCells;
using skin::Rect;

namespace {

// Builds a Rect field by field from left, top, right and bottom, so a table row can give a
// rectangle in one expression.
Rect R(int l, int t, int r, int b) {
    Rect x;
    x.left = l;
    x.top = t;
    x.right = r;
    x.bottom = b;
    return x;
}

}  // namespace

TEST(HeadRules, CompareKeys) {
    struct Case {
        const char* name;
        const char* a;
        const char* b;
        // Sort type: 1 and 3 ascend, 2 and 4 descend, as the cases show; 0 and 9 never exchange.
        int type;
        // 1 means the pair should be exchanged, placing a after b; 0 means it stays.
        int want;
    };
    // A key counts as a number only when, after trimming spaces, it reads exactly as an int
    // prints. So '-3' against '-12' gives 1 because -3 > -12, while '012' against '0111' gives 1
    // by byte order at the third character. When only one side is a number, both compare as text.
    // Equal keys exchange when ascending and stay when descending, which the sort tests rely on to
    // find ties.
    const Case cases[] = {
        {"numbers: 10 after 9, ascending exchanges", "10", "9", 1, 1},
        {"numbers: 9 before 10, ascending keeps", "9", "10", 1, 0},
        {"numbers: 9 before 10, descending exchanges", "9", "10", 2, 1},
        {"number against text compares as text", "10", "abc", 1, 0},
        {"text against number compares as text", "abc", "9", 1, 1},
        {"negative numbers", "-3", "2", 1, 0},
        {"negative against negative", "-3", "-12", 1, 1},
        {"a leading zero is text: '012' before '9'", "012", "9", 1, 0},
        {"a leading zero is text: '012' after '0111'", "012", "0111", 1, 1},
        {"a plus sign is text: '+5' before '3'", "+5", "3", 1, 0},
        {"a decimal point is text: '1.5' before '10'", "1.5", "10", 1, 0},
        {"minus zero is text", "-0", "-1", 1, 0},
        {"beyond int is text: '10000000000' before '9'", "10000000000", "9", 3, 0},
        {"int limits compare as numbers", "-2147483648", "2147483647", 1, 0},
        {"spaces are trimmed before the number test", "  10 ", " 9", 1, 1},
        {"empty key is text and before everything", "", "0", 1, 0},
        {"equal keys exchange when ascending", "b", "b", 1, 1},
        {"equal keys stay when descending", "b", "b", 2, 0},
        {"equal numbers exchange when ascending (toggle type)", "7", "7", 3, 1},
        {"equal numbers stay when descending (toggle type)", "7", "7", 4, 0},
        {"case-sensitive: upper case first", "B", "a", 1, 0},
        {"bytes above 0x7F sort after ASCII", "\xB0\xA1", "z", 1, 1},
        {"type 0 never exchanges", "b", "a", 0, 0},
        {"unknown type never exchanges", "b", "a", 9, 0},
    };
    // Each case is one CompareKeys call; the name goes into the failure message so the failing row
    // can be found.
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::CompareKeys(c.a, c.b, c.type)) << c.name;
}

TEST(HeadRules, SortDirectionUpdate) {
    struct Step {
        const char* name;
        int type;
        int column;
        int wantType;
        int wantLast;
    };
    // One header's life: the remembered column carries from row to row.
    const Step steps[] = {
        {"ascending stays", 1, 0, 1, -1},
        {"descending stays", 2, 0, 2, -1},
        {"first toggle sort of column 0 starts ascending", 3, 0, 3, 0},
        {"the same column again turns descending", 3, 0, 4, 0},
        {"and back", 4, 0, 3, 0},
        {"another column restarts ascending", 4, 2, 3, 2},
        {"column -1 (beyond the columns) is a column too", 3, -1, 3, -1},
        {"type 0 stays", 0, 5, 0, -1},
    };
    // last is the remembered column and starts at -1. It lives outside the loop, so each step sees
    // what the step before left, and the order of the table matters.
    int last = -1;
    for (const Step& s : steps) {
        // Only the toggle types 3 and 4 write the column to last: a new column gives 3, and the
        // same column flips between 3 and 4. Types 1, 2 and 0 leave last alone, so the first
        // toggle step meets -1 and column 0 counts as new; later, last is 2, so column -1 is new
        // too.
        EXPECT_EQ(s.wantType, skin::NextSortType(s.type, &last, s.column)) << s.name;
        EXPECT_EQ(s.wantLast, last) << s.name;
    }
}

// The sort's order in cases: one position's original row each. Ties keep
// the list order in both directions (an EVENT clip beside its INFINITE
// clip: the card keeps times to 2 s).
TEST(HeadRules, SortOrder) {
    using V = std::vector<int>;
    using K = std::vector<std::string>;
    struct Case {
        const char* name;
        K keys;
        int type;
        V want;  // original row at each position
    };
    const K dates = {"2024/03/15 - 09:31:00", "2024/03/15 - 09:30:00", "2024/03/15 - 09:31:00",
                     "2024/03/15 - 09:29:00", "2024/03/15 - 09:31:00"};
    // In the first case 9 and 10 compare as numbers, while 'abc' compares as text against each;
    // '1' and '9' are bytes below 'a', so 'abc' lands last.
    const Case cases[] = {
        {"10, 9, abc ascending: numbers among themselves, text after",
         {"10", "9", "abc"},
         1,
         V{1, 0, 2}},
        {"10, 9, abc descending", {"10", "9", "abc"}, 2, V{2, 0, 1}},
        {"dates ascending", {"2024/01/02", "2023/12/31", "2024/01/01"}, 1, V{1, 2, 0}},
        {"dates with a tie ascending: the tied rows in list order", dates, 1, V{3, 1, 0, 2, 4}},
        {"dates with a tie descending: the tied rows in list order", dates, 2, V{0, 2, 4, 1, 3}},
        {"the toggled types as the plain ones", dates, 3, V{3, 1, 0, 2, 4}},
        {"descending toggled", dates, 4, V{0, 2, 4, 1, 3}},
        {"reversed keys ascending", {"e", "d", "c", "b", "a"}, 1, V{4, 3, 2, 1, 0}},
        {"sorted keys descending", {"1", "2", "3", "4"}, 2, V{3, 2, 1, 0}},
        {"numbers with ties, and spaces trimmed",
         {"5", " 3", "5 ", "-1", "3"},
         1,
         V{3, 1, 4, 0, 2}},
        {"numbers with ties descending", {"5", " 3", "5 ", "-1", "3"}, 2, V{0, 2, 1, 4, 3}},
        {"all keys empty under ascending keep their order", {"", "", ""}, 1, V{0, 1, 2}},
        {"all keys empty under descending keep their order", {"", "", ""}, 2, V{0, 1, 2}},
        {"all keys equal", {"x", "x", "x", "x"}, 1, V{0, 1, 2, 3}},
        {"numbers beside texts with ties",
         {"b", "10", "9", "b", "10", "1a"},
         1,
         V{5, 2, 1, 4, 0, 3}},
        {"type 0 keeps the order", {"c", "b", "a"}, 0, V{0, 1, 2}},
        {"an unknown type keeps the order", {"c", "b", "a"}, 7, V{0, 1, 2}},
        {"one row", {"x"}, 1, V{0}},
        {"no rows", {}, 1, V{}},
    };
    // SortOrder returns, for each position, the index of the row placed there; no rows give an
    // empty vector.
    for (const Case& c : cases) EXPECT_EQ(c.want, skin::SortOrder(c.keys, c.type)) << c.name;
}

// The pairwise exchange the header once sorted by: where keys are of one
// kind and distinct its result is the one order there is, which the sort
// keeps.
static std::vector<int> PairwiseExchange(const std::vector<std::string>& keys, int type) {
    // Each slot i is compared with every later slot j and swapped whenever CompareKeys asks. The
    // key copy moves with the indices, so later comparisons see the key now in slot i. Swapping
    // across a distance can reorder equal keys, so this is only a reference where keys are
    // distinct.
    std::vector<int> order(keys.size());
    std::vector<std::string> key = keys;
    for (size_t i = 0; i < keys.size(); ++i) order[i] = static_cast<int>(i);
    for (size_t i = 0; i + 1 < keys.size(); ++i)
        for (size_t j = i + 1; j < keys.size(); ++j)
            if (skin::CompareKeys(key[i], key[j], type) == 1) {
                std::swap(order[i], order[j]);
                std::swap(key[i], key[j]);
            }
    return order;
}

// On random keys of every mix: the result is a permutation; neighbours of
// one kind are in order, and tied neighbours in list order; a number and a
// text side by side are in the order their texts give; and on keys of one
// kind without ties the result is the pairwise exchange's.
TEST(HeadRules, SortOrderOnRandomKeys) {
    // A fixed seed draws the same keys on every run, so a failure repeats.
    std::mt19937 rng(20261214);
    // The pool mixes numbers, text that looks numeric ('1a', '007'), a padded number, an empty key
    // and a value one past int's maximum.
    const char* pool[] = {"10", "9", "1a", "abc", "", "007", " 12 ", "12", "-3", "2147483648", "x"};
    // Follows the number rule of the CompareKeys cases: trim spaces, print atoi's value back and
    // require the same text. ' 12 ' trims to '12' and prints '12', so it is a number; '007' prints
    // '7' and stays text. An empty key is refused outright.
    auto isInt = [](const std::string& k) {
        std::string t = k;
        // For an all-space key, find_first_not_of gives npos and this erase empties the string;
        // find_last_not_of then gives npos, and npos + 1 wraps to 0, so the next erase removes
        // nothing.
        t.erase(0, t.find_first_not_of(' '));
        t.erase(t.find_last_not_of(' ') + 1);
        char buf[16];
        std::snprintf(buf, sizeof buf, "%d", std::atoi(t.c_str()));
        return !t.empty() && t == buf;
    };
    for (int round = 0; round < 400; ++round) {
        // n runs from 0 to 59, so empty and one-row inputs come up too.
        const int n = static_cast<int>(rng() % 60);
        const int kind = round % 4;
        std::vector<std::string> keys;
        for (int i = 0; i < n; ++i) {
            char buf[32];
            if (kind == 0) {  // dates, some shared
                // Month and day repeat with i, and the five-digit tail has only 50 values, so some
                // whole keys repeat.
                std::snprintf(buf, sizeof buf, "2026/%02d/%02d %05d", 1 + i % 12, 1 + i % 28,
                              static_cast<int>(rng() % 50));
                keys.push_back(buf);
            } else if (kind == 1) {  // numbers, some repeated
                keys.push_back(std::to_string(static_cast<int>(rng() % 30) - 10));
            } else if (kind == 2) {  // distinct numbers
                keys.push_back(std::to_string(i * 3 - 50));
            } else {  // anything
                keys.push_back(pool[rng() % (sizeof pool / sizeof pool[0])]);
            }
        }
        // Shuffling keeps generation order from hiding mistakes, such as the distinct numbers
        // arriving already ascending.
        std::shuffle(keys.begin(), keys.end(), rng);
        for (int type = 0; type <= 4; ++type) {
            SCOPED_TRACE("round " + std::to_string(round) + " type " + std::to_string(type));
            const std::vector<int> order = skin::SortOrder(keys, type);
            // Sorted, the order must read exactly 0 to n-1, so each row appears once and none is
            // lost or doubled.
            std::vector<int> seen = order;
            std::sort(seen.begin(), seen.end());
            for (int i = 0; i < n; ++i) ASSERT_EQ(seen[static_cast<size_t>(i)], i);
            if (type == 0) {
                for (int i = 0; i < n; ++i) ASSERT_EQ(order[static_cast<size_t>(i)], i);
                continue;
            }
            bool oneKindDistinct = true;
            for (int i = 0; i + 1 < n; ++i) {
                const int a = order[static_cast<size_t>(i)], b = order[static_cast<size_t>(i) + 1];
                const std::string &ka = keys[static_cast<size_t>(a)],
                                  &kb = keys[static_cast<size_t>(b)];
                // Neither before the other: a tie, kept in list order.
                // Otherwise the pair is no exchange.
                if (skin::CompareKeys(ka, kb, 1) == 1 && skin::CompareKeys(kb, ka, 1) == 1) {
                    ASSERT_LT(a, b) << "tie of " << ka << " out of list order";
                    oneKindDistinct = false;
                } else {
                    // For any pair that is not a tie, the current type must not want the
                    // neighbours exchanged; types 3 and 4 are held to this just as 1 and 2 are.
                    ASSERT_EQ(skin::CompareKeys(ka, kb, type), 0) << ka << " before " << kb;
                }
            }
            // A key of the other kind clears the flag; with n = 0 the loop never reads keys[0].
            for (const std::string& k : keys) oneKindDistinct &= isInt(k) == isInt(keys[0]);
            if (oneKindDistinct) {
                // With one kind and no ties, only one order satisfies every neighbour check, so
                // the exchange sort must reach the same order.
                ASSERT_EQ(PairwiseExchange(keys, type), order);
            }
        }
    }
}

// The size of a card that filled the list: a sort of 40,000 rows that share
// their times in pairs, every tie in list order.
TEST(HeadRules, SortOrderOfACardOfSharedTimes) {
    std::vector<std::string> keys;
    for (int i = 0; i < 40000; ++i) {
        char buf[32];
        // i = 0 and i = 1 both give m = 19999, so rows 0 and 1 share a key, and m falls as i
        // rises.
        const int m = (39999 - i) / 2;  // newest first, each time twice
        // m stays below 40320 and m / 1440 stays below 28, so no field wraps: distinct m give
        // distinct zero-padded keys whose byte order follows m.
        std::snprintf(buf, sizeof buf, "2024/%02d/%02d - %02d:%02d:00", 1 + m / 40320 % 12,
                      1 + m / 1440 % 28, m / 60 % 24, m % 60);
        keys.push_back(buf);
    }
    for (int type : {1, 2}) {
        const std::vector<int> order = skin::SortOrder(keys, type);
        for (size_t i = 0; i + 1 < order.size(); ++i) {
            const std::string &a = keys[static_cast<size_t>(order[i])],
                              &b = keys[static_cast<size_t>(order[i + 1])];
            // Plain string comparison fits here because no key is numeric, so CompareKeys would
            // compare them as text too.
            ASSERT_TRUE(type == 1 ? a <= b : a >= b) << i;
            if (a == b) {
                ASSERT_LT(order[i], order[i + 1]) << i;
            }
        }
    }
}

TEST(HeadRules, CellGridRowsAndColumns) {
    HeaderCells cells;
    // A fresh grid already reports one row.
    EXPECT_EQ(1, cells.Rows());
    cells.InsertColumn(0);
    cells.InsertColumn(1);
    cells.InsertColumn(5);  // past the end: appended
    EXPECT_EQ(3, cells.Columns(0));
    EXPECT_TRUE(cells.SetText(0, 2, "c"));

    // Rows added later get a cell for every column, so they can be named.
    cells.SetRows(3);
    EXPECT_EQ(3, cells.Rows());
    struct Case {
        const char* name;
        int row, col;
        bool wantSet;
    };
    const Case cases[] = {
        {"new row 1", 1, 0, true},         {"new row 2, last column", 2, 2, true},
        {"past the columns", 2, 3, false}, {"past the rows", 3, 0, false},
        {"negative row", -1, 0, false},    {"negative column", 0, -1, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.wantSet, cells.SetText(c.row, c.col, c.name)) << c.name;
        // A refused SetText stores nothing, and reading outside the grid gives an empty string.
        EXPECT_EQ(c.wantSet ? std::string(c.name) : std::string(), cells.Text(c.row, c.col))
            << c.name;
    }

    // No rows would leave the painter dividing by zero: refused.
    cells.SetRows(0);
    EXPECT_EQ(3, cells.Rows());
    cells.SetRows(-4);
    EXPECT_EQ(3, cells.Rows());
    // Shrinking to one row drops rows 1 and 2 but keeps row 0's cells.
    cells.SetRows(1);
    EXPECT_EQ(1, cells.Rows());
    EXPECT_EQ("c", cells.Text(0, 2)) << "row 0 keeps its cells";

    // Deleting column 1 shifts 'c' from column 2 down to column 1.
    cells.DeleteColumn(1);
    EXPECT_EQ(2, cells.Columns(0));
    EXPECT_EQ("c", cells.Text(0, 1));
    cells.DeleteColumn(7);
    EXPECT_EQ(2, cells.Columns(0)) << "a column no row has";
}

TEST(HeadRules, MergedCells) {
    HeaderCells cells;
    for (int c = 0; c < 3; ++c) cells.InsertColumn(c);
    cells.SetRows(2);
    // Merge takes top row, left column, bottom row and right column, all inclusive; in a two-row
    // grid, row 2 is outside.
    EXPECT_FALSE(cells.Merge(0, 0, 2, 1)) << "bottom-right corner outside the grid";
    EXPECT_FALSE(cells.Merge(1, 1, 0, 0)) << "corners out of order";
    ASSERT_TRUE(cells.Merge(0, 0, 0, 1));
    struct Case {
        const char* name;
        int row, col;
        int wantKind, wantRows, wantCols;
    };
    // Span returns the cell's kind and writes how many rows and columns the block reaches beyond
    // its origin. The origin of a one-row, two-column block reports 0 and 1; covered, plain and
    // outside cells report 0 and 0.
    const Case cases[] = {
        {"origin", 0, 0, skin::kSpanOrigin, 0, 1},
        {"covered right of it", 0, 1, skin::kSpanCovered, 0, 0},
        {"plain after the block", 0, 2, skin::kSpanPlain, 0, 0},
        {"row below stays plain", 1, 0, skin::kSpanPlain, 0, 0},
        {"outside the grid", 5, 5, skin::kSpanPlain, 0, 0},
    };
    for (const Case& c : cases) {
        int rows = -1, cols = -1;
        EXPECT_EQ(c.wantKind, cells.Span(c.row, c.col, &rows, &cols)) << c.name;
        EXPECT_EQ(c.wantRows, rows) << c.name;
        EXPECT_EQ(c.wantCols, cols) << c.name;
    }
    ASSERT_TRUE(cells.Merge(0, 2, 1, 2));
    // RawSpan gives the stored span word; these two values fix the encoding of a two-row block's
    // origin and of the cell it covers.
    EXPECT_EQ(0x10100u, cells.RawSpan(0, 2));
    EXPECT_EQ(0x20000u, cells.RawSpan(1, 2));
}

TEST(HeadRules, CellRectangles) {
    // Three columns of 100, 60 and 40 pixels in a header 40 pixels high.
    const std::vector<Rect> items = {R(0, 0, 100, 40), R(100, 0, 160, 40), R(160, 0, 200, 40)};
    struct Case {
        const char* name;
        int rows, row, col;
        uint32_t span;
        bool wantOk;
        Rect want;
    };
    // Row height is the header height divided by the row count, rounded down: 40 / 3 = 13, so row
    // 2 runs from 26 to 39 and the bottom pixel row is left out. A span stretches the rectangle to
    // the right edge of its last column, clamped to the last item: MakeOriginSpan(0, 5) from
    // column 1 ends at 200. MakeOriginSpan(1, 0) in a two-row header covers all 40 pixels.
    const Case cases[] = {
        {"one row", 1, 0, 1, 0, true, R(100, 0, 160, 40)},
        {"top of two rows", 2, 0, 0, 0, true, R(0, 0, 100, 20)},
        {"bottom of two rows", 2, 1, 2, 0, true, R(160, 20, 200, 40)},
        {"three rows round down", 3, 2, 0, 0, true, R(0, 26, 100, 39)},
        {"merge over two columns", 2, 0, 0, skin::MakeOriginSpan(0, 1), true, R(0, 0, 160, 20)},
        {"merge over both rows", 2, 0, 2, skin::MakeOriginSpan(1, 0), true, R(160, 0, 200, 40)},
        {"merge past the last column stops there", 1, 0, 1, skin::MakeOriginSpan(0, 5), true,
         R(100, 0, 200, 40)},
        {"covered cell has no rectangle", 2, 0, 1, skin::kSpanCoveredValue, false, Rect()},
        {"column past the header", 1, 0, 3, 0, false, Rect()},
        {"no rows does not divide by zero", 0, 0, 0, 0, false, Rect()},
    };
    for (const Case& c : cases) {
        Rect got;
        EXPECT_EQ(c.wantOk, skin::HeaderCellRect(items, c.rows, c.row, c.col, c.span, &got))
            << c.name;
        if (c.wantOk) {
            // got is only compared where a rectangle is expected; after a refusal its contents are
            // not checked.
            EXPECT_TRUE(c.want == got) << c.name;
        }
    }
}

TEST(HeadRules, VisibilityAndLines) {
    struct Case {
        const char* name;
        Rect cell;
        int scroll, width;
        bool want;
    };
    // A cell counts as visible while its right edge is at or past scroll and its left edge at or
    // before scroll + width; both bounds are inclusive, as the edge cases show.
    const Case cases[] = {
        {"inside", R(0, 0, 100, 20), 0, 300, true},
        {"scrolled past", R(0, 0, 100, 20), 101, 300, false},
        {"right edge at the scroll position", R(0, 0, 100, 20), 100, 300, true},
        {"right of the window", R(400, 0, 500, 20), 0, 300, false},
        {"left edge at the window's right", R(300, 0, 400, 20), 0, 300, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.want, skin::HeaderCellVisible(c.cell, c.scroll, c.width)) << c.name;
    // The line count is the number of newlines plus one, so an empty string is one line and two
    // newlines make three.
    EXPECT_EQ(1, skin::CountTextLines(""));
    EXPECT_EQ(2, skin::CountTextLines("a\nb"));
    EXPECT_EQ(3, skin::CountTextLines("\n\n"));
}
