// The grid's paste text on arbitrary bytes, as another program may put on
// the clipboard: no terminating zero, any line ends and separators. The
// first byte picks the start cell; the text is split, pasted into a grid
// with a fixed row and column, copied back and split again.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ThemeClass/grid/ThemeGridClip.h"

namespace {

bool HoldsSeparator(const CString& s) {
    for (int i = 0; i < s.GetLength(); ++i) {
        const char ch = static_cast<LPCTSTR>(s)[i];
        if (ch == '\t' || ch == ',' || ch == '\n' || ch == '\0') return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 << 16) return 0;
    // A copy of exactly the block's size, so a read past it is caught.
    const size_t n = size - 1;
    std::unique_ptr<char[]> text(new char[n ? n : 1]);
    std::memcpy(text.get(), data + 1, n);
    const GridPasteLines lines = GridSplitPasteText(text.get(), n);
    for (const auto& line : lines)
        for (const CString& field : line)
            if (HoldsSeparator(field)) __builtin_trap();

    CThemeGridView grid;
    grid.InitCounts(6, 5, 1, 1);
    grid.SetEditable(TRUE);
    const CThemeGridCellId start(data[0] % 6, (data[0] / 6) % 5);
    int notices = 0;
    const BOOL pasted =
        GridPasteFields(grid, start, lines, [&notices](int, int, int) { ++notices; });
    const bool startEditable = grid.IsCellEditable(start.row, start.col) != FALSE;
    if ((pasted != FALSE) != startEditable) __builtin_trap();
    if (notices % 2 != 0) __builtin_trap();

    grid.SelectRange(0, 0, 5, 4);
    const std::string block = GridCopyBlock(grid, CThemeGridCellRange(0, 0, 5, 4));
    if (block.empty() || block.back() != '\0') __builtin_trap();
    if (std::memchr(block.data(), 0, block.size()) != block.data() + block.size() - 1)
        __builtin_trap();
    const GridPasteLines again = GridSplitPasteText(block.data(), block.size());
    if (again.size() > 6) __builtin_trap();
    GridCutCells(grid, nullptr);
    for (UINT command : {UINT(GRID_CMD_COPY), UINT(GRID_CMD_CUT), UINT(GRID_CMD_PASTE),
                         UINT(GRID_CMD_SELECT_ALL), 0u})
        GridEditCommandEnabled(grid, command, TRUE);
    return 0;
}
