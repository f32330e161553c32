/*
 * Lays out the skinned list box's rows using only plain rectangles and counts. The row area and
 * the scroll strip are both cut from the client rectangle after the outline is taken off.
 * PlanListRows and ListHitTest both step down from the area's top in itemHeight steps, and the
 * slot k there shows item top + k. ListItemRect reverses that mapping for invalidation. The look
 * and wheel helpers pick colours and a new top row without touching any window.
 */
#include "ThemeClass/lists/ThemeListRows.h"

namespace skin {

namespace {

// Moves every side inward by d; a negative d grows the rectangle instead.
Rect Inset(const Rect& r, int d) { return Rect{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

}  // namespace

Rect ListRowArea(const Rect& client, int outline, bool stripShown) {
    Rect a = Inset(client, outline);
    // Only the right edge loses the strip: client {0,0,200,100} with outline 2 gives {2,2,198,98},
    // then {2,2,181,98}.
    if (stripShown) a.right -= kListStripWidth;
    return a;
}

Rect ListStripRect(const Rect& client, int outline) {
    return Rect{client.right - outline - kListStripWidth, client.top + outline,
                client.right - outline, client.bottom - outline};
}

bool ListRowsOverflow(int count, int itemHeight, const Rect& client, int outline) {
    const long long rows = static_cast<long long>(count) * itemHeight;
    return rows > Inset(client, outline).Height();
}

ListPaintPlan PlanListRows(const Rect& area, int leftGap, int rightGap, int top, int count,
                           int itemHeight) {
    ListPaintPlan plan;
    Rect row{area.left + leftGap, area.top, area.right - rightGap, area.top + itemHeight};
    // A height below 1 would never leave the area.
    if (itemHeight > 0) {
        // A negative top starts at item 0. The loop ends at count, or once a row's top reaches the
        // bottom, so the last row may extend past area.bottom.
        for (int i = top < 0 ? 0 : top; i < count && row.top < area.bottom; ++i) {
            plan.rows.push_back(ListRow{i, row});
            row.top += itemHeight;
            row.bottom += itemHeight;
        }
    }
    // When no row is added (height below 1, or top at or past count), row is still at area.top, so
    // below covers the whole gapped area.
    if (row.top < area.bottom) plan.below = Rect{row.left, row.top, row.right, area.bottom};
    return plan;
}

int ListHitTest(const Rect& area, int top, int count, int itemHeight, int x, int y) {
    if (itemHeight < 1 || x < area.left || x >= area.right || y < area.top || y >= area.bottom)
        return -1;
    // k counts screen slots from the area's top: with area.top 10, itemHeight 20 and y 35, slot 1
    // is hit, which is item top + 1.
    for (int k = 0; k < count; ++k) {
        const long long rowTop =
            static_cast<long long>(area.top) + static_cast<long long>(k) * itemHeight;
        if (rowTop >= area.bottom) break;
        if (y >= rowTop && y < rowTop + itemHeight) {
            const long long hit = static_cast<long long>(top) + k;
            // A slot past the last item gives -1, not an index.
            return hit < count ? static_cast<int>(hit) : -1;
        }
    }
    return -1;
}

Rect ListItemRect(const Rect& area, int top, int count, int itemHeight, int index) {
    if (index < top || index >= count) return Rect{};
    // Example: area.top 0, top 5, index 7, itemHeight 20 gives y 40. An index far below the view
    // gets a rectangle below area.bottom.
    const int y = area.top + (index - top) * itemHeight;
    return Rect{area.left, y, area.right, y + itemHeight};
}

ListBoxRowLook ListRowLook(const ListBoxColors& c, int index, int selection, uintptr_t itemData) {
    if (index == selection) return ListBoxRowLook{c.selectBack, c.selectText};
    ListBoxRowLook look;
    // Parity follows the item index, not the screen slot, so a row's back colour stays with its
    // item while scrolling.
    look.back = index % 2 == 0 ? c.back1 : c.back2;
    look.text = itemData == 0 ? c.state1 : itemData == 1 ? c.state2 : c.state3;
    return look;
}

bool ListWheelTop(int top, int delta, int* newTop) {
    // Only one exact notch scrolls. Multi-notch or fine-grained deltas return false and leave
    // *newTop unwritten.
    if (delta == -120) {
        *newTop = top + 1;
        return true;
    }
    if (delta == 120 && top - 1 >= 0) {
        *newTop = top - 1;
        return true;
    }
    return false;
}

}  // namespace skin
