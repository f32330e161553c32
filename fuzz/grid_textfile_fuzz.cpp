// The grid's text file reader on arbitrary bytes: the file is split into
// lines of fields, the grid rebuilt from them, written out again, and the
// written file read back must rebuild the same grid.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "ThemeClass/grid/ThemeGridTextFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    // A copy of exactly the file's size, so a read past it is caught.
    std::unique_ptr<char[]> bytes(new char[size ? size : 1]);
    if (size) std::memcpy(bytes.get(), data, size);
    const auto lines = GridParseTextFile(bytes.get(), size);
    for (const auto& line : lines) {
        if (line.empty()) __builtin_trap();
        for (const CString& field : line)
            if (std::memchr(static_cast<LPCTSTR>(field), ',', field.GetLength())) __builtin_trap();
    }
    // A grid of a few hundred cells at most, for the rebuild.
    size_t cells = 0;
    for (const auto& line : lines) cells += line.size();
    if (cells > 4096 || (!lines.empty() && lines[0].size() > 64)) return 0;

    CThemeGridModel grid;
    GridBuildFromText(grid, lines);
    if (lines.empty()) {
        if (grid.GetRowCount() != 0 || grid.GetColumnCount() != 0) __builtin_trap();
        return 0;
    }
    const std::string file = GridFormatTextFile(grid);
    CThemeGridModel again;
    GridBuildFromText(again, GridParseTextFile(file.data(), file.size()));
    if (again.GetColumnCount() != grid.GetColumnCount()) __builtin_trap();
    if (grid.GetColumnCount() > 0) {
        if (again.GetRowCount() != grid.GetRowCount()) __builtin_trap();
        if (GridFormatTextFile(again) != file) __builtin_trap();
    }
    return 0;
}
