/*
 * Holds a grid's table with no window behind it. Each row is a heap vector of heap cells owned
 * through m_RowData, alongside row heights, column widths, per-column drop-down lists, check-box
 * columns and header groups; the count, insert and delete methods keep these, the focus id and the
 * selected-cell map in step, then call OnTableChanged. Answers that need a window come from
 * MeasureText, GetClientSize and GetSystemColor, which here give zero sizes and a fixed colour
 * scheme, so fit and stretch results rest on a derived class supplying them. Selection is kept
 * twice, as a cell bit and a map entry, and SetItemState and ClearSelectedCells change both
 * together.
 */
#include "ThemeClass/grid/ThemeGridModel.h"

#include <algorithm>
#include <cstring>

namespace {

// The classic scheme, for a build without system colours.
COLORREF ClassicColor(int index) {
    // Any index other than the five listed, known or not, falls through to white.
    switch (index) {
        case GRID_SYSCOLOR_WINDOWTEXT: return RGB(0, 0, 0);
        case GRID_SYSCOLOR_BTNFACE: return RGB(192, 192, 192);
        case GRID_SYSCOLOR_BTNSHADOW: return RGB(128, 128, 128);
        case GRID_SYSCOLOR_BTNHIGHLIGHT: return RGB(255, 255, 255);
        case GRID_SYSCOLOR_3DDKSHADOW: return RGB(0, 0, 0);
        default: return RGB(255, 255, 255);
    }
}

}  // namespace

// Calls made during construction resolve to this class's own versions, so the colours set here
// come from ClassicColor even for a derived window.
CThemeGridModel::CThemeGridModel() { SetDefaultSkin(); }

CThemeGridModel::~CThemeGridModel() {
    // The hooks of a derived window are gone by now: only the table goes.
    for (CThemeGridComboList* l : m_ComboLists) delete l;
    m_ComboLists.clear();
    for (CThemeGridHeaderGroup* g : m_HeaderGroups) delete g;
    m_HeaderGroups.clear();
    // Cells are deleted directly, not through EmptyAndDelete, so no ClearCell or SetItemState runs
    // on an object that is being torn down.
    for (int r = 0; r < static_cast<int>(m_RowData.size()); ++r) {
        Row* row = m_RowData[r];
        if (!row) continue;
        for (CThemeGridCell* c : *row) delete c;
        delete row;
    }
    m_RowData.clear();
}

// Rows are sized before columns, so rows created here first get the old column count and
// SetColumnCount then widens or narrows every row. The fixed counts come last, and they can grow
// the table further when they exceed the counts just set.
void CThemeGridModel::InitCounts(int rows, int cols, int fixedRows, int fixedCols) {
    SetRowCount(rows);
    SetColumnCount(cols);
    SetFixedRowCount(fixedRows);
    SetFixedColumnCount(fixedCols);
    m_PrevSelectedCellMap.clear();
    SetDefaultSkin();
}

// Every colour except the cell background and grid-line colours goes through the GetSystemColor
// hook, so a derived class decides them; the grid background uses the button-shadow index.
void CThemeGridModel::SetDefaultSkin() {
    SetFontSize(12);
    m_crFixedTextColor = GetSystemColor(GRID_SYSCOLOR_WINDOWTEXT);
    m_crFixedBkColor = GetSystemColor(GRID_SYSCOLOR_BTNFACE);
    m_crFixedFrameLT = GetSystemColor(GRID_SYSCOLOR_BTNHIGHLIGHT);
    m_crFixedFrameRB = GetSystemColor(GRID_SYSCOLOR_3DDKSHADOW);
    m_crTextColor = GetSystemColor(GRID_SYSCOLOR_WINDOWTEXT);
    m_crTextBkColor = RGB(0xFF, 0xFF, 0xE0);
    m_crGridColor = RGB(0xC0, 0xC0, 0xC0);
    m_crBkColor = GetSystemColor(GRID_SYSCOLOR_BTNSHADOW);
}

// ---- hooks: plain answers without a window

SIZE CThemeGridModel::MeasureText(const CString&) const { return SIZE{0, 0}; }

// With the MeasureText here every cell measures 0 by 0, so the fit methods shrink lines to zero
// unless a derived class measures text.
SIZE CThemeGridModel::MeasureCell(int row, int col) const {
    return MeasureText(GetCellText(row, col));
}

// Reporting 0 by 0 makes the stretch methods squeeze every line toward 0 when there is no window.
SIZE CThemeGridModel::GetClientSize() const { return SIZE{0, 0}; }

COLORREF CThemeGridModel::GetSystemColor(int index) const { return ClassicColor(index); }

// ---- helpers

void CThemeGridModel::ResizeIntVector(std::vector<int>* v, int n, int value) {
    // New entries take value and a shrink drops entries from the end, so surviving lines keep
    // their sizes.
    v->resize(static_cast<size_t>(n), value);
}

// ClearCell runs first and only finds the cell through GetCell while it is still linked at (row,
// col), which is why every caller calls this before unlinking or erasing the pointer; only then
// does SetItemState drop the cell's selected-map entry.
void CThemeGridModel::EmptyAndDelete(CThemeGridCell* cell, int row, int col) {
    if (!cell) return;
    ClearCell(cell, row, col);
    delete cell;
}

void CThemeGridModel::ClearFocusCell() {
    // When the stored id names no cell, GetCell gives null and only the id is reset below.
    if (CThemeGridCell* c = GetCell(m_idCurrentCell.row, m_idCurrentCell.col))
        c->state &= ~GRID_STATE_FOCUSED;
    m_idCurrentCell = CThemeGridCellId();
}

void CThemeGridModel::SetFocusCellId(int row, int col) {
    // The old focus goes first, so an invalid target leaves the grid with no focus at all rather
    // than keeping the old cell.
    ClearFocusCell();
    if (!IsValid(row, col)) return;
    m_idCurrentCell = CThemeGridCellId(row, col);
    if (CThemeGridCell* c = GetCell(row, col)) c->state |= GRID_STATE_FOCUSED;
}

BOOL CThemeGridModel::IsCellSelected(int row, int col) const {
    // Reads the map, not the cell's bit; SetItemState keeps the two in agreement.
    return m_SelectedCellMap.count(SelectionKey(row, col)) != 0;
}

void CThemeGridModel::ClearSelectedCells() {
    // Each map entry's cell loses its selected bit before both maps are emptied, so no cell is
    // left marked selected without a map entry.
    for (const auto& e : m_SelectedCellMap)
        if (CThemeGridCell* c = GetCell(e.second.row, e.second.col))
            c->state &= ~GRID_STATE_SELECTED;
    m_SelectedCellMap.clear();
    m_PrevSelectedCellMap.clear();
}

// ---- counts

BOOL CThemeGridModel::SetRowCount(int n) {
    // A negative count is refused, and an unchanged count returns at once without calling
    // OnTableChanged.
    if (n < 0) return FALSE;
    if (n == m_nRows) return TRUE;
    // Header rows can't outnumber rows, so the fixed count is cut down with the table.
    if (m_nFixedRows > n) m_nFixedRows = n;
    if (m_idCurrentCell.row >= n) ClearFocusCell();
    const int old = m_nRows;
    // Rows are removed from the last one down while m_RowData still holds them, so EmptyAndDelete
    // can find each cell and drop its selection entry.
    for (int r = old - 1; r >= n; --r) {
        Row* row = m_RowData[r];
        if (row)
            for (int c = 0; c < static_cast<int>(row->size()); ++c) {
                EmptyAndDelete((*row)[c], r, c);
                (*row)[c] = nullptr;
            }
        delete row;
        m_RowData[r] = nullptr;
    }
    m_RowData.resize(static_cast<size_t>(n), nullptr);
    // Added rows take the default height; on a shrink the surplus heights go.
    ResizeIntVector(&m_arRowHeights, n, m_nDefRowHeight);
    // The count is raised before the new rows are built, so CreateCell is called with row numbers
    // that are already in range.
    m_nRows = n;
    for (int r = old; r < n; ++r) {
        Row* row = new Row(static_cast<size_t>(m_nCols), nullptr);
        m_RowData[r] = row;
        for (int c = 0; c < m_nCols; ++c) (*row)[c] = CreateCell(r, c);
    }
    // Only new body rows get the check-box image 0: growing from 2 to 5 rows with 1 fixed row sets
    // rows 2 to 4, and with 3 fixed rows only rows 3 and 4.
    for (int col : m_arCheckBoxColumns)
        for (int r = std::max(old, m_nFixedRows); r < n; ++r)
            if (CThemeGridCell* c = GetCell(r, col)) c->image = 0;
    OnTableChanged();
    return TRUE;
}

BOOL CThemeGridModel::SetColumnCount(int n) {
    if (n < 0) return FALSE;
    if (n == m_nCols) return TRUE;
    // Every column's drop-down list is replaced by a new empty one, so items set earlier are
    // dropped even for columns that remain.
    for (CThemeGridComboList* l : m_ComboLists) delete l;
    m_ComboLists.assign(static_cast<size_t>(n), nullptr);
    for (auto& l : m_ComboLists) l = new CThemeGridComboList;
    if (m_nFixedCols > n) m_nFixedCols = n;
    if (m_idCurrentCell.col >= n) ClearFocusCell();
    const int old = m_nCols;
    for (int r = 0; r < m_nRows; ++r) {
        Row* row = m_RowData[r];
        if (!row) continue;
        for (int c = old - 1; c >= n; --c) {
            // Rows can be shorter than the old count, so only slots that exist are emptied; the
            // row vectors themselves are resized further down.
            if (c < static_cast<int>(row->size())) {
                EmptyAndDelete((*row)[c], r, c);
                (*row)[c] = nullptr;
            }
        }
    }
    // Columns that no longer exist are no check-box columns either.
    m_arCheckBoxColumns.erase(std::remove_if(m_arCheckBoxColumns.begin(), m_arCheckBoxColumns.end(),
                                             [n](int c) { return c >= n; }),
                              m_arCheckBoxColumns.end());
    // New columns take the default width; on a shrink the surplus widths go.
    ResizeIntVector(&m_arColWidths, n, m_nDefColWidth);
    m_nCols = n;
    for (int r = 0; r < m_nRows; ++r) {
        Row* row = m_RowData[r];
        if (!row) continue;
        // This one resize both trims the slots emptied above and opens null slots that the next
        // line fills with fresh cells.
        row->resize(static_cast<size_t>(n), nullptr);
        for (int c = old; c < n; ++c) (*row)[c] = CreateCell(r, c);
    }
    OnTableChanged();
    return TRUE;
}

BOOL CThemeGridModel::SetFixedRowCount(int n) {
    if (n < 0) return FALSE;
    // Only a count above the row count changes the table; a smaller one just marks more of the
    // existing rows as headers.
    if (n > m_nRows) {
        // The rows made here are header rows from the start, so a check-box
        // column gives them no check box.
        const int fixed = m_nFixedRows;
        m_nFixedRows = n;
        // The fixed count is raised before SetRowCount, so its check-box pass starts at the new
        // fixed count and skips every row made here.
        if (!SetRowCount(n)) {
            m_nFixedRows = fixed;
            return FALSE;
        }
    }
    // The focus can't stay on a row that is now a header row, so a focus inside the fixed range is
    // dropped.
    if (m_idCurrentCell.row >= 0 && m_idCurrentCell.row < n) ClearFocusCell();
    m_nFixedRows = n;
    return TRUE;
}

BOOL CThemeGridModel::SetFixedColumnCount(int n) {
    if (n < 0) return FALSE;
    // The table grows only when there are more fixed columns than columns; the check-box list
    // needs no guard here because SetColumnCount sets no check-box images.
    if (n > m_nCols && !SetColumnCount(n)) return FALSE;
    if (m_idCurrentCell.col >= 0 && m_idCurrentCell.col < n) ClearFocusCell();
    m_nFixedCols = n;
    return TRUE;
}

// ---- cells

CThemeGridCell* CThemeGridModel::GetCell(int row, int col) const {
    // Null comes back for an out-of-range id, a missing row, or a row shorter than col.
    if (!IsValid(row, col)) return nullptr;
    const Row* r = m_RowData[row];
    if (!r || col >= static_cast<int>(r->size())) return nullptr;
    return (*r)[col];
}

BOOL CThemeGridModel::SetCell(int row, int col, CThemeGridCell* cell) {
    // Stores the pointer as it is, without touching the old cell or the selected map; the delete
    // paths later delete whatever pointer the slot holds.
    if (!IsValid(row, col) || !m_RowData[row]) return FALSE;
    (*m_RowData[row])[col] = cell;
    return TRUE;
}

CThemeGridCell* CThemeGridModel::CreateCell(int, int) {
    // New cells start with the grid's default format and font; the row and column are not used
    // here.
    CThemeGridCell* c = new CThemeGridCell;
    c->format = m_nDefCellFormat;
    c->font = m_Logfont;
    return c;
}

void CThemeGridModel::ClearCell(CThemeGridCell* cell, int row, int col) {
    if (!cell) return;
    // A cell still in the table goes through SetItemState so its selected-map entry goes too; an
    // unlinked cell only has its bits zeroed. Colours, image, data and font are kept.
    if (GetCell(row, col) == cell)
        SetItemState(row, col, 0);
    else
        cell->state = 0;
    cell->text.Empty();
}

// ---- item access

CString CThemeGridModel::GetCellText(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    // A missing cell reads as an empty string.
    return c ? c->text : CString();
}

BOOL CThemeGridModel::SetItem(const CThemeGridItem* item) {
    // Only fields whose bit is set in mask are written, so a mask of GRID_ITEM_TEXT alone changes
    // nothing but the text; a missing cell makes the whole call fail.
    if (!item) return FALSE;
    CThemeGridCell* c = GetCell(item->row, item->column);
    if (!c) return FALSE;
    if (item->mask & GRID_ITEM_TEXT) c->text = item->text;
    if (item->mask & GRID_ITEM_PARAM) c->userData = item->userData;
    if (item->mask & GRID_ITEM_IMAGE) c->image = item->image;
    // Through SetItemState, so the selected map stays in step with the bit.
    if (item->mask & GRID_ITEM_STATE) SetItemState(item->row, item->column, item->state);
    if (item->mask & GRID_ITEM_FORMAT) c->format = item->format;
    if (item->mask & GRID_ITEM_BKCOLOR) c->backColor = item->backColor;
    if (item->mask & GRID_ITEM_TEXTCOLOR) c->textColor = item->textColor;
    if (item->mask & GRID_ITEM_FONT) c->font = item->font;
    return TRUE;
}

BOOL CThemeGridModel::GetItem(CThemeGridItem* item) const {
    // Like SetItem, only the fields named by mask are filled, and a missing cell leaves item
    // untouched and returns FALSE.
    if (!item) return FALSE;
    const CThemeGridCell* c = GetCell(item->row, item->column);
    if (!c) return FALSE;
    if (item->mask & GRID_ITEM_TEXT) item->text = GetCellText(item->row, item->column);
    if (item->mask & GRID_ITEM_PARAM) item->userData = c->userData;
    if (item->mask & GRID_ITEM_IMAGE) item->image = c->image;
    if (item->mask & GRID_ITEM_STATE) item->state = c->state;
    if (item->mask & GRID_ITEM_FORMAT) item->format = c->format;
    if (item->mask & GRID_ITEM_BKCOLOR) item->backColor = c->backColor;
    if (item->mask & GRID_ITEM_TEXTCOLOR) item->textColor = c->textColor;
    if (item->mask & GRID_ITEM_FONT) item->font = c->font;
    return TRUE;
}

BOOL CThemeGridModel::SetItemText(int row, int col, LPCTSTR text) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    // A null text stores an empty string.
    c->text = text ? text : "";
    return TRUE;
}

BOOL CThemeGridModel::SetItemData(int row, int col, LPARAM data) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    c->userData = data;
    return TRUE;
}

LPARAM CThemeGridModel::GetItemData(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    return c ? c->userData : 0;
}

BOOL CThemeGridModel::SetItemImage(int row, int col, int image) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    c->image = image;
    return TRUE;
}

int CThemeGridModel::GetItemImage(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    // A missing cell reports image -1, unlike the other getters, which report 0.
    return c ? c->image : -1;
}

BOOL CThemeGridModel::SetItemState(int row, int col, UINT state) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    // Only a change of the selected bit touches the map: setting it on a cell not yet selected
    // adds the key, clearing it removes the key, and any other change of state leaves the map
    // alone.
    const bool was = (c->state & GRID_STATE_SELECTED) != 0;
    const bool now = (state & GRID_STATE_SELECTED) != 0;
    if (!was && now) m_SelectedCellMap[SelectionKey(row, col)] = CThemeGridCellId(row, col);
    if (was && !now) m_SelectedCellMap.erase(SelectionKey(row, col));
    c->state = state;
    return TRUE;
}

UINT CThemeGridModel::GetItemState(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    return c ? c->state : 0;
}

BOOL CThemeGridModel::SetItemFormat(int row, int col, UINT format) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    c->format = format;
    return TRUE;
}

UINT CThemeGridModel::GetItemFormat(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    return c ? c->format : 0;
}

BOOL CThemeGridModel::SetItemBackColor(int row, int col, COLORREF color) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    c->backColor = color;
    return TRUE;
}

COLORREF CThemeGridModel::GetItemBackColor(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    return c ? c->backColor : 0;
}

BOOL CThemeGridModel::SetItemTextColor(int row, int col, COLORREF color) {
    CThemeGridCell* c = GetCell(row, col);
    if (!c) return FALSE;
    c->textColor = color;
    return TRUE;
}

COLORREF CThemeGridModel::GetItemTextColor(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    return c ? c->textColor : 0;
}

BOOL CThemeGridModel::SetItemFont(int row, int col, const LOGFONTA* font) {
    CThemeGridCell* c = GetCell(row, col);
    // A null font is refused, as is a missing cell.
    if (!c || !font) return FALSE;
    c->font = *font;
    return TRUE;
}

const LOGFONTA* CThemeGridModel::GetItemFont(int row, int col) const {
    const CThemeGridCell* c = GetCell(row, col);
    // A missing cell answers with the grid's own font, so the pointer is never null.
    return c ? &c->font : &m_Logfont;
}

// ---- rows and columns

int CThemeGridModel::InsertColumn(LPCTSTR heading, UINT format, int column) {
    // column may run from -1 to the column count; -1 appends, so in a grid of 4 columns both -1
    // and 4 give column 4.
    if (column < -1 || column > m_nCols) return -1;
    if (column == -1) column = m_nCols;
    // Selection keys name row and column, and those positions shift below, so the selection is
    // dropped first.
    ClearSelectedCells();
    // A grid with no rows gets one so the heading has a row 0 to go in.
    if (m_nRows == 0 && !SetRowCount(1)) return -1;
    // The width slot starts at 0 and is set from the heading's measured width further down.
    m_arColWidths.insert(m_arColWidths.begin() + column, 0);
    for (int r = 0; r < m_nRows; ++r) {
        Row* row = m_RowData[r];
        if (row) row->insert(row->begin() + column, nullptr);
    }
    // The count goes up before cells are created, so CreateCell gets an in-range column.
    m_nCols++;
    for (int r = 0; r < m_nRows; ++r)
        if (m_RowData[r]) (*m_RowData[r])[column] = CreateCell(r, column);
    // The per-column lists, check-box columns and header groups move with
    // their columns.
    m_ComboLists.insert(m_ComboLists.begin() + std::min<size_t>(column, m_ComboLists.size()),
                        new CThemeGridComboList);
    // Check-box columns and group members at or right of the new column move one step right, so
    // inserting at 2 turns a check-box column 3 into 4.
    for (int& c : m_arCheckBoxColumns)
        if (c >= column) ++c;
    for (CThemeGridHeaderGroup* g : m_HeaderGroups)
        for (UINT& c : g->m_Columns)
            if (static_cast<int>(c) >= column) ++c;
    SetItemText(0, column, heading);
    // The format is set in every row, header rows included, while the heading text goes only into
    // row 0.
    for (int r = 0; r < m_nRows; ++r) SetItemFormat(r, column, format);
    m_arColWidths[column] = MeasureText(CString(heading ? heading : "")).cx;
    // A focus at or right of the new column moves with its cell.
    if (m_idCurrentCell.col >= column) m_idCurrentCell.col++;
    OnTableChanged();
    return column;
}

int CThemeGridModel::InsertRow(LPCTSTR heading, int row) {
    // Same rule as InsertColumn: -1 or the row count appends.
    if (row < -1 || row > m_nRows) return -1;
    if (row == -1) row = m_nRows;
    ClearSelectedCells();
    // A grid with no columns gets one so the heading has a column 0 to go in.
    if (m_nCols == 0 && !SetColumnCount(1)) return -1;
    m_arRowHeights.insert(m_arRowHeights.begin() + row, 0);
    Row* data = new Row(static_cast<size_t>(m_nCols), nullptr);
    m_RowData.insert(m_RowData.begin() + row, data);
    m_nRows++;
    for (int c = 0; c < m_nCols; ++c) (*data)[c] = CreateCell(row, c);
    SetItemText(row, 0, heading);
    // The new row's height is the heading's measured height, 0 with the MeasureText here.
    m_arRowHeights[row] = MeasureText(CString(heading ? heading : "")).cy;
    // m_nFixedRows is left as it is, so a row inserted among the header rows pushes the last
    // header row into the body.
    if (m_idCurrentCell.row >= row) m_idCurrentCell.row++;
    OnTableChanged();
    return row;
}

BOOL CThemeGridModel::DeleteColumn(int column) {
    // Only an existing column can be deleted; otherwise nothing changes.
    if (column < 0 || column >= m_nCols) return FALSE;
    ClearSelectedCells();
    for (int r = 0; r < m_nRows; ++r) {
        Row* row = m_RowData[r];
        if (!row) continue;
        EmptyAndDelete((*row)[column], r, column);
        row->erase(row->begin() + column);
    }
    m_arColWidths.erase(m_arColWidths.begin() + column);
    m_nCols--;
    // Losing a header column shrinks the fixed count by one.
    if (column < m_nFixedCols) m_nFixedCols--;
    // A focus on the deleted column is dropped, and one to its right moves one left.
    if (m_idCurrentCell.col == column)
        m_idCurrentCell = CThemeGridCellId();
    else if (m_idCurrentCell.col > column)
        m_idCurrentCell.col--;
    // The drop-down list can be missing for this column, so it is only removed when it exists.
    if (column < static_cast<int>(m_ComboLists.size())) {
        delete m_ComboLists[column];
        m_ComboLists.erase(m_ComboLists.begin() + column);
    }
    m_arCheckBoxColumns.erase(
        std::remove(m_arCheckBoxColumns.begin(), m_arCheckBoxColumns.end(), column),
        m_arCheckBoxColumns.end());
    // Check-box columns right of the deleted one move left, so deleting 2 makes a check-box column
    // 5 into 4.
    for (int& c : m_arCheckBoxColumns)
        if (c > column) --c;
    // i advances only when the group is kept, since erasing a group moves the next one into slot
    // i.
    for (size_t i = 0; i < m_HeaderGroups.size();) {
        CThemeGridHeaderGroup* g = m_HeaderGroups[i];
        auto& cols = g->m_Columns;
        cols.erase(std::remove(cols.begin(), cols.end(), static_cast<UINT>(column)), cols.end());
        for (UINT& c : cols)
            if (static_cast<int>(c) > column) --c;
        // A group's count follows its column list, and a group left with no columns is deleted.
        g->m_nCount = static_cast<int>(cols.size());
        if (cols.empty()) {
            delete g;
            m_HeaderGroups.erase(m_HeaderGroups.begin() + i);
        } else {
            ++i;
        }
    }
    OnTableChanged();
    return TRUE;
}

BOOL CThemeGridModel::DeleteRow(int row) {
    if (row < 0 || row >= m_nRows) return FALSE;
    ClearSelectedCells();
    Row* data = m_RowData[row];
    if (data) {
        for (int c = 0; c < static_cast<int>(data->size()); ++c) EmptyAndDelete((*data)[c], row, c);
        delete data;
    }
    // The row's pointer and height slot are erased, so later rows shift up by one.
    m_RowData.erase(m_RowData.begin() + row);
    m_arRowHeights.erase(m_arRowHeights.begin() + row);
    m_nRows--;
    // Losing a header row shrinks the fixed count by one.
    if (row < m_nFixedRows) m_nFixedRows--;
    // A focus on the deleted row is dropped, and one below it moves up one.
    if (m_idCurrentCell.row == row)
        m_idCurrentCell = CThemeGridCellId();
    else if (m_idCurrentCell.row > row)
        m_idCurrentCell.row--;
    OnTableChanged();
    return TRUE;
}

BOOL CThemeGridModel::DeleteBodyRows() {
    // Working from the last row back keeps the remaining row numbers valid during the loop; header
    // rows stay, and OnTableChanged runs once per deleted row.
    for (int r = m_nRows - 1; r >= m_nFixedRows; --r) DeleteRow(r);
    return TRUE;
}

BOOL CThemeGridModel::DeleteAllItems() {
    // The selection and focus are cleared while the cells still exist, before anything is freed.
    ClearSelectedCells();
    ClearFocusCell();
    for (CThemeGridComboList* l : m_ComboLists) delete l;
    m_ComboLists.clear();
    for (CThemeGridHeaderGroup* g : m_HeaderGroups) delete g;
    m_HeaderGroups.clear();
    m_arColWidths.clear();
    m_arRowHeights.clear();
    for (int r = 0; r < static_cast<int>(m_RowData.size()); ++r) {
        Row* row = m_RowData[r];
        if (!row) continue;
        for (int c = 0; c < static_cast<int>(row->size()); ++c) EmptyAndDelete((*row)[c], r, c);
        delete row;
    }
    m_RowData.clear();
    // Counts reach zero only after every row is freed, and OnTableChanged then runs once.
    m_nRows = m_nCols = m_nFixedRows = m_nFixedCols = 0;
    m_idCurrentCell = CThemeGridCellId();
    OnTableChanged();
    return TRUE;
}

// ---- sizes

int CThemeGridModel::GetRowHeight(int row) const {
    // Out-of-range rows have height 0, and the column getter below works the same way.
    return row >= 0 && row < m_nRows ? m_arRowHeights[row] : 0;
}

int CThemeGridModel::GetColumnWidth(int col) const {
    return col >= 0 && col < m_nCols ? m_arColWidths[col] : 0;
}

BOOL CThemeGridModel::SetRowHeight(int row, int height) {
    // Negative sizes are refused, as are lines out of range.
    if (row < 0 || row >= m_nRows || height < 0) return FALSE;
    m_arRowHeights[row] = height;
    return TRUE;
}

BOOL CThemeGridModel::SetColumnWidth(int col, int width) {
    if (col < 0 || col >= m_nCols || width < 0) return FALSE;
    m_arColWidths[col] = width;
    return TRUE;
}

int CThemeGridModel::GetFixedRowHeight() const {
    // Header height is the sum of the first m_nFixedRows heights.
    int h = 0;
    for (int r = 0; r < m_nFixedRows; ++r) h += GetRowHeight(r);
    return h;
}

int CThemeGridModel::GetFixedColumnWidth() const {
    int w = 0;
    for (int c = 0; c < m_nFixedCols; ++c) w += GetColumnWidth(c);
    return w;
}

long CThemeGridModel::GetTotalHeight() const {
    long h = 0;
    // Every height entry is summed, which matches the row count because the count methods resize
    // this vector with it.
    for (int v : m_arRowHeights) h += v;
    return h;
}

long CThemeGridModel::GetTotalWidth() const {
    long w = 0;
    for (int v : m_arColWidths) w += v;
    return w;
}

void CThemeGridModel::SetDefaultRowHeight(int height) {
    // Every existing row takes the new height, not only rows added later.
    m_nDefRowHeight = height;
    for (int& h : m_arRowHeights) h = height;
}

void CThemeGridModel::SetDefaultColumnWidth(int width) {
    // Every existing column takes the new width too.
    m_nDefColWidth = width;
    for (int& w : m_arColWidths) w = width;
}

BOOL CThemeGridModel::FitColumnToText(int col) {
    if (col < 0 || col >= m_nCols) return FALSE;
    int w = 0;
    // Width becomes the widest cell in the column, header rows included: cells measuring 40, 65
    // and 30 give 65.
    for (int r = 0; r < m_nRows; ++r) w = std::max<int>(w, MeasureCell(r, col).cx);
    m_arColWidths[col] = w;
    OnTableChanged();
    return TRUE;
}

BOOL CThemeGridModel::FitRowToText(int row) {
    if (row < 0 || row >= m_nRows) return FALSE;
    int h = 0;
    // Height becomes the tallest cell in the row, header columns included.
    for (int c = 0; c < m_nCols; ++c) h = std::max<int>(h, MeasureCell(row, c).cy);
    m_arRowHeights[row] = h;
    OnTableChanged();
    return TRUE;
}

void CThemeGridModel::FitColumnsToText() {
    for (int c = 0; c < m_nCols; ++c) FitColumnToText(c);
}

void CThemeGridModel::FitRowsToText() {
    for (int r = 0; r < m_nRows; ++r) FitRowToText(r);
}

void CThemeGridModel::FitToText() {
    // Both size arrays are zeroed first, so one pass over all cells leaves each line at its
    // largest measured cell.
    std::fill(m_arColWidths.begin(), m_arColWidths.end(), 0);
    std::fill(m_arRowHeights.begin(), m_arRowHeights.end(), 0);
    for (int r = 0; r < m_nRows; ++r)
        for (int c = 0; c < m_nCols; ++c) {
            SIZE s = MeasureCell(r, c);
            m_arColWidths[c] = std::max<int>(m_arColWidths[c], s.cx);
            m_arRowHeights[r] = std::max<int>(m_arRowHeights[r], s.cy);
        }
    OnTableChanged();
    InvalidateAll();
}

// Spreads space - total over the lines: each gets the truncated share, and
// the first |d| mod n one pixel more (d > 0) or less (d <= 0). No line goes
// below 0.
void CThemeGridModel::StretchLines(std::vector<int>* sizes, long space) {
    const long n = static_cast<long>(sizes->size());
    if (n == 0) return;
    long total = 0;
    for (int v : *sizes) total += v;
    const long d = space - total;
    // Division truncates toward zero: sizes 10, 10, 10 with space 35 give d 5, share 1, rest 2, so
    // 12, 12, 11; with space 25, d is -5, share -1 and rest 2, giving 8, 8, 9.
    const long share = d / n;
    const long rest = (d < 0 ? -d : d) % n;
    for (long i = 0; i < n; ++i) {
        long v = (*sizes)[i] + share;
        if (i < rest) v += d > 0 ? 1 : -1;
        (*sizes)[i] = v < 0 ? 0 : static_cast<int>(v);
    }
}

void CThemeGridModel::StretchColumnsToWindow() {
    // An empty grid has nothing to stretch and returns at once.
    if (m_nCols == 0) return;
    StretchLines(&m_arColWidths, GetClientSize().cx);
    if (m_bAllowDraw) InvalidateAll();
}

void CThemeGridModel::StretchRowsToWindow() {
    if (m_nRows == 0) return;
    StretchLines(&m_arRowHeights, GetClientSize().cy);
    if (m_bAllowDraw) InvalidateAll();
}

void CThemeGridModel::StretchToWindow() {
    // Columns are stretched a second time after the rows, so they follow the client width as
    // GetClientSize reports it after the row pass.
    StretchColumnsToWindow();
    StretchRowsToWindow();
    StretchColumnsToWindow();
}

void CThemeGridModel::StretchColumnToWindow(int col) {
    if (col < 0 || col >= m_nCols) return;
    // The one column takes the whole gap between client and total width: client 500, total 420 and
    // width 80 give 160; a negative result is clamped to 0.
    const long v = m_arColWidths[col] + (GetClientSize().cx - GetTotalWidth());
    m_arColWidths[col] = v < 0 ? 0 : static_cast<int>(v);
    if (m_bAllowDraw) InvalidateAll();
}

// ---- check-box columns

void CThemeGridModel::SetCheckBoxColumn(int col) {
    // Negative and repeated columns are ignored; a column past the end is still recorded, but
    // GetCell finds no cells for it, and a later SetColumnCount drops it.
    if (col < 0 || IsCheckBoxColumn(col)) return;
    m_arCheckBoxColumns.push_back(col);
    // Body rows only: their image is set to 0 and each is redrawn, while header rows keep their
    // images.
    for (int r = m_nFixedRows; r < m_nRows; ++r)
        if (CThemeGridCell* c = GetCell(r, col)) {
            c->image = 0;
            RedrawCell(r, col);
        }
}

BOOL CThemeGridModel::IsCheckBoxColumn(int col) const {
    return std::find(m_arCheckBoxColumns.begin(), m_arCheckBoxColumns.end(), col) !=
           m_arCheckBoxColumns.end();
}

// ---- drop-down items

void CThemeGridModel::SetColumnComboItems(int col, const LPCTSTR* items, int count) {
    if (col < 0 || col >= static_cast<int>(m_ComboLists.size()) || count < 0) return;
    CThemeGridComboList* l = m_ComboLists[col];
    // Items are appended to any the list already holds, yet the count is set to this call's count:
    // a list of 2 given 3 more holds 5 items with m_nCount 3.
    for (int i = 0; i < count; ++i) l->m_Items.push_back(CString(items[i] ? items[i] : ""));
    l->m_nCount = count;
}

void CThemeGridModel::SetColumnComboItems(int col, LPCTSTR text) {
    if (col < 0 || col >= static_cast<int>(m_ComboLists.size()) || !text) return;
    CThemeGridComboList* l = m_ComboLists[col];
    int pieces = 0;
    const char* p = text;
    // Splits on newline: "a\nb" gives 2 items, "a\n\nb" gives 3 with an empty one between, a
    // trailing newline adds nothing, and an empty text gives 0.
    while (*p) {
        const char* nl = std::strchr(p, '\n');
        const size_t len = nl ? static_cast<size_t>(nl - p) : std::strlen(p);
        l->m_Items.push_back(CString(p, static_cast<int>(len)));
        ++pieces;
        if (!nl) break;
        p = nl + 1;
    }
    l->m_nCount = pieces;
}

BOOL CThemeGridModel::GetColumnComboItems(int col, std::vector<CString>* items) const {
    if (!items || col < 0 || col >= static_cast<int>(m_ComboLists.size())) return FALSE;
    const CThemeGridComboList* l = m_ComboLists[col];
    // A list whose count is 0 or less reports no items even if m_Items holds some; otherwise all
    // of m_Items is copied.
    if (l->m_nCount <= 0) return FALSE;
    *items = l->m_Items;
    return TRUE;
}

// ---- header groups

void CThemeGridModel::AddHeaderGroup(const UINT* columns, int count, LPCTSTR caption) {
    // A null or empty column list makes no group; the column numbers are stored unchecked.
    if (!columns || count <= 0) return;
    CThemeGridHeaderGroup* g = new CThemeGridHeaderGroup;
    g->m_nCount = count;
    g->m_Columns.assign(columns, columns + count);
    g->m_strCaption = caption ? caption : "";
    m_HeaderGroups.push_back(g);
}

BOOL CThemeGridModel::FindHeaderGroup(int col, int* position, CString* caption, int* first,
                                      int* last) const {
    for (const CThemeGridHeaderGroup* g : m_HeaderGroups) {
        const auto& cols = g->m_Columns;
        for (size_t i = 0; i < cols.size(); ++i) {
            if (static_cast<int>(cols[i]) != col) continue;
            // The first group holding col wins. position is col's index in the group, or -1 when
            // it is the last member: for group 2, 3, 4, col 3 gives 1 and col 4 gives -1, with
            // first 2 and last 4 taken from the stored order.
            if (position) *position = i + 1 == cols.size() ? -1 : static_cast<int>(i);
            if (caption) *caption = g->m_strCaption;
            if (first) *first = static_cast<int>(cols.front());
            if (last) *last = static_cast<int>(cols.back());
            return TRUE;
        }
    }
    return FALSE;
}

// ---- target cell

void CThemeGridModel::SetTargetCellText(LPCTSTR text) {
    // A target with a negative row or column changes nothing, and the cell is redrawn only when
    // the text was stored.
    if (m_idTarget.row < 0 || m_idTarget.col < 0) return;
    if (SetItemText(m_idTarget.row, m_idTarget.col, text))
        RedrawCell(m_idTarget.row, m_idTarget.col);
}

void CThemeGridModel::SetTargetCellData(LPARAM data) {
    if (m_idTarget.row < 0 || m_idTarget.col < 0) return;
    if (SetItemData(m_idTarget.row, m_idTarget.col, data))
        RedrawCell(m_idTarget.row, m_idTarget.col);
}

BOOL CThemeGridModel::GetFocusCellRowCol(int* row, int* col) const {
    // A focus with a negative part counts as no focus, and the out-parameters are then left
    // untouched.
    if (m_idCurrentCell.row < 0 || m_idCurrentCell.col < 0) return FALSE;
    if (row) *row = m_idCurrentCell.row;
    if (col) *col = m_idCurrentCell.col;
    return TRUE;
}

// ---- modified flags

void CThemeGridModel::SetModified(BOOL modified, int row, int col) {
    // Row 0 or column 0 means the whole grid, so cells in the first row or column can't be flagged
    // one by one.
    if (row > 0 && col > 0) {
        if (CThemeGridCell* c = GetCell(row, col)) {
            if (modified) {
                c->state |= GRID_STATE_MODIFIED;
                // Marking one cell also marks the grid, while clearing one cell leaves the grid
                // flag alone.
                m_bModified = TRUE;
            } else {
                c->state &= ~GRID_STATE_MODIFIED;
            }
        }
    } else {
        m_bModified = modified;
    }
    // Whenever the grid flag ends up FALSE, every cell loses its modified bit, so clearing the
    // grid clears all cells.
    if (!m_bModified)
        for (Row* r : m_RowData)
            if (r)
                for (CThemeGridCell* c : *r)
                    if (c) c->state &= ~GRID_STATE_MODIFIED;
}

BOOL CThemeGridModel::GetModified(int row, int col) const {
    // Same rule as SetModified: row 0 or column 0 reads the grid-wide flag.
    if (row > 0 && col > 0) return (GetItemState(row, col) & GRID_STATE_MODIFIED) != 0;
    return m_bModified;
}

BOOL CThemeGridModel::IsCellEditable(int row, int col) const {
    // A cell is editable only when the grid is and the cell isn't read-only; a missing cell reads
    // state 0, so it follows the grid flag.
    return m_bEditable && !(GetItemState(row, col) & GRID_STATE_READONLY);
}
