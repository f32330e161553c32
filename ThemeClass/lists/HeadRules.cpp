/*
 * Implements the header cell grid, cell placement and sort rules declared in the header.
 * HeaderCells keeps a vector of rows, each a vector of HeaderCell, and every accessor goes through
 * Has, so reads outside the grid give empty text or span 0 and writes return false. Merge stamps a
 * packed span word into the cells, which Span and HeaderCellRect unpack with the SpanKind and
 * SpanExtra helpers. Sorting prepares each key once (trimmed, then tested as a canonical int), and
 * SortOrder sorts numbers and texts apart before merging them.
 */
#include "ThemeClass/lists/HeadRules.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace skin {

// ---- cell spans

uint32_t MakeOriginSpan(int extraRows, int extraColumns) {
    // Each count is masked to 8 bits; Merge rejects larger extents before calling. Example:
    // MakeOriginSpan(1, 2) gives 0x10000 | 0x100 | 0x02 = 0x10102.
    return 0x10000u | (static_cast<uint32_t>(extraRows & 0xFF) << 8) |
           static_cast<uint32_t>(extraColumns & 0xFF);
}

// For 0x10102 the kind is 1 (origin), with 1 extra row and 2 extra columns; 0x20000 gives kind 2
// with both counts 0.
int SpanKind(uint32_t span) { return static_cast<int>((span >> 16) & 0xFF); }
int SpanExtraRows(uint32_t span) { return static_cast<int>((span >> 8) & 0xFF); }
int SpanExtraColumns(uint32_t span) { return static_cast<int>(span & 0xFF); }

int HeaderCells::Columns(int row) const {
    if (row < 0 || row >= Rows()) return 0;
    return static_cast<int>(rows_[row].size());
}

bool HeaderCells::Has(int row, int col) const {
    return row >= 0 && row < Rows() && col >= 0 && col < Columns(row);
}

void HeaderCells::SetRows(int rows) {
    if (rows < 1) return;
    // Growing gives each new row row 0's width; shrinking drops the bottom rows with their cells.
    const size_t columns = rows_.empty() ? 0 : rows_[0].size();
    rows_.resize(static_cast<size_t>(rows), std::vector<HeaderCell>(columns));
}

void HeaderCells::InsertColumn(int col) {
    if (col < 0) return;
    for (std::vector<HeaderCell>& row : rows_) {
        const size_t at =
            static_cast<size_t>(col) < row.size() ? static_cast<size_t>(col) : row.size();
        row.insert(row.begin() + static_cast<std::ptrdiff_t>(at), HeaderCell());
    }
}

void HeaderCells::DeleteColumn(int col) {
    if (col < 0) return;
    // Rows shorter than col + 1 are left as they are.
    for (std::vector<HeaderCell>& row : rows_)
        if (static_cast<size_t>(col) < row.size())
            row.erase(row.begin() + static_cast<std::ptrdiff_t>(col));
}

bool HeaderCells::SetText(int row, int col, const std::string& text) {
    if (!Has(row, col)) return false;
    rows_[row][col].text = text;
    return true;
}

std::string HeaderCells::Text(int row, int col) const {
    return Has(row, col) ? rows_[row][col].text : std::string();
}

bool HeaderCells::Merge(int row1, int col1, int row2, int col2) {
    if (!Has(row2, col2) || !Has(row1, col1) || row1 > row2 || col1 > col2) return false;
    // Keeps both extents within the 8 bits each count has in the span word.
    if (row2 - row1 > 0xFF || col2 - col1 > 0xFF) return false;
    // Every cell of the block, an earlier block's origin included, is overwritten as covered; the
    // origin is written afterwards so it is not left covered.
    for (int r = row1; r <= row2; ++r)
        for (int c = col1; c <= col2; ++c)
            if (Has(r, c)) rows_[r][c].span = kSpanCoveredValue;
    rows_[row1][col1].span = MakeOriginSpan(row2 - row1, col2 - col1);
    return true;
}

// Either out pointer may be null and is then skipped.
int HeaderCells::Span(int row, int col, int* extraRows, int* extraColumns) const {
    const uint32_t span = RawSpan(row, col);
    if (extraRows) *extraRows = SpanExtraRows(span);
    if (extraColumns) *extraColumns = SpanExtraColumns(span);
    return SpanKind(span);
}

uint32_t HeaderCells::RawSpan(int row, int col) const {
    return Has(row, col) ? rows_[row][col].span : 0;
}

bool HeaderCellRect(const std::vector<Rect>& itemRects, int rows, int row, int col, uint32_t span,
                    Rect* out) {
    if (rows < 1 || col < 0 || static_cast<size_t>(col) >= itemRects.size()) return false;
    const int kind = SpanKind(span);
    if (kind == kSpanCovered) return false;
    const int extraRows = kind == kSpanOrigin ? SpanExtraRows(span) : 0;
    const int extraColumns = kind == kSpanOrigin ? SpanExtraColumns(span) : 0;
    const Rect& item = itemRects[static_cast<size_t>(col)];
    // Integer division: a column 41 high with 2 rows gives rows 20 high. The top is counted from
    // 0, not from item.top.
    const int rowHeight = item.Height() / rows;
    Rect r = item;
    r.top = rowHeight * row;
    r.bottom = r.top + rowHeight * (extraRows + 1);
    // Extra columns past the last item rectangle are dropped, so a block at the right edge is
    // drawn narrower.
    for (int c = col + 1; c <= col + extraColumns && static_cast<size_t>(c) < itemRects.size(); ++c)
        r.right += itemRects[static_cast<size_t>(c)].Width();
    *out = r;
    return true;
}

bool HeaderCellVisible(const Rect& cell, int scrollPos, int clientWidth) {
    // The sum is taken in long long so a large scrollPos plus clientWidth cannot overflow int.
    // Example: a cell from 100 to 200 is hidden at scrollPos 250, or at scrollPos 0 with width 80;
    // touching edges count as visible.
    return !(scrollPos > cell.right || static_cast<long long>(scrollPos) + clientWidth < cell.left);
}

int CountTextLines(const std::string& text) {
    int n = 1;
    // An empty string still counts as 1 line.
    for (char ch : text) n += ch == '\n';
    return n;
}

// ---- sorting

namespace {

std::string TrimSpace(const std::string& s) {
    const char* const ws = " \t\r\n";
    const size_t first = s.find_first_not_of(ws);
    if (first == std::string::npos) return std::string();
    const size_t last = s.find_last_not_of(ws);
    return s.substr(first, last - first + 1);
}

// The key's value when the key is exactly the "%d" text of an int.
bool AsCanonicalInt(const std::string& key, int* value) {
    if (key.empty()) return false;
    errno = 0;
    char* end = nullptr;
    // errno is cleared first because strtoll sets it only on failure and ERANGE must not be left
    // over from an earlier call.
    const long long v = std::strtoll(key.c_str(), &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    char buf[16];
    // Printing the value back and comparing it with the key rejects leading zeros, a plus sign and
    // trailing characters. "-2147483648" needs 12 bytes, so 16 is enough.
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(v));
    if (key != buf) return false;
    *value = static_cast<int>(v);
    return true;
}

}  // namespace

namespace {

// A key as the comparison sees it, worked out once per row.
struct PreparedKey {
    std::string text;
    bool isInt = false;
    int value = 0;
};

PreparedKey Prepare(const std::string& key) {
    PreparedKey k;
    k.text = TrimSpace(key);
    k.isInt = AsCanonicalInt(k.text, &k.value);
    return k;
}

int ComparePrepared(const PreparedKey& a, const PreparedKey& b, int sortType) {
    // Byte order for texts, as the code page stores them.
    const bool before = a.isInt && b.isInt ? a.value < b.value : a.text.compare(b.text) < 0;
    switch (sortType) {
        case kSortAscending:
        // Equal keys also answer 1 under ascending types and 0 under descending ones. Example: "5"
        // and "5" give 1 for type 1 and 0 for type 2.
        case kSortToggleUp: return before ? 0 : 1;
        case kSortDescending:
        case kSortToggleDown: return before ? 1 : 0;
        default: return 0;
    }
}

}  // namespace

int CompareKeys(const std::string& a, const std::string& b, int sortType) {
    return ComparePrepared(Prepare(a), Prepare(b), sortType);
}

int NextSortType(int sortType, int* lastColumn, int column) {
    if (sortType != kSortToggleUp && sortType != kSortToggleDown) return sortType;
    // Example: with lastColumn 2, a toggled-up sort of column 2 turns down; a sort of column 3
    // stores 3 and goes up again.
    if (column == *lastColumn) return sortType == kSortToggleUp ? kSortToggleDown : kSortToggleUp;
    *lastColumn = column;
    return kSortToggleUp;
}

std::vector<int> SortOrder(const std::vector<std::string>& keys, int sortType) {
    const size_t n = keys.size();
    std::vector<int> order(n);
    for (size_t i = 0; i < n; ++i) order[i] = static_cast<int>(i);
    const bool ascending = sortType == kSortAscending || sortType == kSortToggleUp;
    const bool descending = sortType == kSortDescending || sortType == kSortToggleDown;
    if (!ascending && !descending) return order;
    std::vector<PreparedKey> key(n);
    std::vector<int> numbers, texts;
    for (size_t i = 0; i < n; ++i) {
        // Each key is trimmed and parsed once here, not in every comparison.
        key[i] = Prepare(keys[i]);
        (key[i].isInt ? numbers : texts).push_back(static_cast<int>(i));
    }
    // Row a goes before row b: the key comparison, turned for descending.
    const auto first = [&](int a, int b) {
        // Descending swaps the operands instead of negating the result. Equal keys then still
        // compare false both ways, so the stable sort keeps them in list order.
        const PreparedKey& x = key[static_cast<size_t>(ascending ? a : b)];
        const PreparedKey& y = key[static_cast<size_t>(ascending ? b : a)];
        return x.isInt && y.isInt ? x.value < y.value : x.text.compare(y.text) < 0;
    };
    // Within one kind the comparison is an order: a stable sort of each.
    std::stable_sort(numbers.begin(), numbers.end(), first);
    std::stable_sort(texts.begin(), texts.end(), first);
    // A number and a text never compare equal (a text that reads as a
    // number is one), so the merge takes whichever of the two goes first.
    size_t i = 0, j = 0, k = 0;
    // A text goes first only when it is strictly before the number. Example: ascending keys "10",
    // "1a", "9" sort the numbers to 9 (row 2) then 10 (row 0). "1a" is before "9" as text, so the
    // order is 1, 2, 0.
    while (i < numbers.size() && j < texts.size())
        order[k++] = first(texts[j], numbers[i]) ? texts[j++] : numbers[i++];
    while (i < numbers.size()) order[k++] = numbers[i++];
    while (j < texts.size()) order[k++] = texts[j++];
    return order;
}

}  // namespace skin
