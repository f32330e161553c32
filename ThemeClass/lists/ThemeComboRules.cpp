/*
 * Plain-integer rules for the skinned and in-place combo boxes: layout and drop placement, image
 * sizing, key handling and cell sizing. ComboDropState is a two-flag machine whose methods update
 * timerRunning and listShown and return the action the window must carry out. A button click
 * starts the timer, the tick shows the list, and a selection or a loss of focus hides it.
 */
#include "ThemeClass/lists/ThemeComboRules.h"

namespace skin {

bool ComboFitListHeight(int windowHeight, int stripHeight, int* listHeight) {
    // Example: a window 120 high with a 20 strip gives a list 100 high. A window 50 high gives 30,
    // raised to 49, and so does a window shorter than the strip.
    if (windowHeight == stripHeight) return false;
    const int h = windowHeight - stripHeight;
    *listHeight = h < kComboMinListHeight ? kComboMinListHeight : h;
    return true;
}

ComboLayout LayoutCombo(const Rect& strip, int outline, int buttonWidth) {
    const Rect in{strip.left + outline, strip.top + outline, strip.right - outline,
                  strip.bottom - outline};
    ComboLayout l;
    // The edit's right edge is the button's left edge.
    l.edit = Rect{in.left, in.top + 2, in.right - buttonWidth, in.bottom};
    l.button = Rect{in.right - buttonWidth, in.top, in.right, in.bottom};
    return l;
}

Rect ComboDropRect(const Rect& w, int stripHeight, int listHeight, int screenHeight) {
    const int h = listHeight < kComboMinListHeight ? kComboMinListHeight : listHeight;
    Rect r{w.left, w.top + stripHeight, w.right, w.top + stripHeight + h};
    // Example: a window top of 700, strip 20 and list 100 end at 820. On a 768 screen the list
    // moves to 600..700, right above the combo.
    if (r.bottom > screenHeight) {
        r.bottom = w.top;
        r.top = r.bottom - h;
    }
    return r;
}

uint32_t ComboAlignFromStyle(uint32_t align, uint32_t style) {
    // The center bit is tested first, so a style with both bits set centers.
    if (style & 1) return align | kAlignCenter;
    if (style & 2) return align | kAlignRight;
    return align;
}

ComboButtonSize ComboSizeFromImage(int imageWidth, int imageHeight, int frames, int outline) {
    ComboButtonSize s;
    // Frame counts below 1 count as 1. Example: an image 84 by 18 with 4 frames and outline 1
    // gives a button 21 wide and a strip 20 high.
    s.buttonWidth = imageWidth / (frames < 1 ? 1 : frames);
    s.stripHeight = imageHeight + 2 * outline;
    return s;
}

DropAction ComboDropState::OnButton(bool hasList) {
    if (!hasList) return DropAction::kNone;
    if (listShown) {
        listShown = false;
        return DropAction::kClose;
    }
    // A click while the timer is already running starts it again rather than opening.
    timerRunning = true;
    return DropAction::kStartTimer;
}

DropAction ComboDropState::OnTimer() {
    // A tick with no timer running changes nothing.
    if (!timerRunning) return DropAction::kNone;
    timerRunning = false;
    listShown = true;
    return DropAction::kOpen;
}

DropAction ComboDropState::OnListLostFocus(bool mouseOverButton) {
    if (mouseOverButton || !listShown) return DropAction::kNone;
    listShown = false;
    return DropAction::kClose;
}

DropAction ComboDropState::OnComboLostFocus(bool toButton) {
    if (toButton || !listShown) return DropAction::kNone;
    listShown = false;
    return DropAction::kClose;
}

DropAction ComboDropState::OnSelect() {
    listShown = false;
    return DropAction::kClose;
}

ComboFirstKeyAction ComboFirstKey(unsigned key) {
    if (key == 1 || key == 13) return ComboFirstKeyAction::kCaretEnd;
    if (key == 8) return ComboFirstKeyAction::kCaretEndBackspace;
    // This range also covers 0x23 and 0x24, which ComboIsNavKey does not.
    if (key >= 0x21 && key <= 0x28) return ComboFirstKeyAction::kSelectAll;
    return ComboFirstKeyAction::kSelectAllType;
}

bool ComboIsNavKey(unsigned vk) { return vk == 0x21 || vk == 0x22 || (vk >= 0x25 && vk <= 0x28); }

ComboKeyUpResult ComboKeyUp(unsigned vk, bool skipFirstEnter) {
    ComboKeyUpResult r;
    // Only Tab (9), Enter (13) and Escape (27) are handled; any other key returns all flags false.
    if (vk != 9 && vk != 13 && vk != 27) return r;
    r.handled = true;
    r.restoreText = vk == 27;
    // A skipped Enter is handled and clears the skip but does not end the edit.
    if (vk == 13 && skipFirstEnter) {
        r.clearSkip = true;
        return r;
    }
    r.end = true;
    return r;
}

ComboCellGeometry ComboCellRect(const Rect& cell, int dropLines, int cyHScroll, int widestItem,
                                int cxVScroll, int spaceWidth) {
    ComboCellGeometry g;
    g.window = cell;
    const int h = cell.Height();
    // Example: a cell 100 by 20 with 5 drop lines and a 17-pixel scroll bar grows 117 at the
    // bottom. A widest item of 150 with a 17 bar and spaces of 4 gives 175, so the window is
    // widened to 175.
    g.window.bottom += dropLines * h + cyHScroll;
    g.dropWidth = widestItem + cxVScroll + 2 * spaceWidth;
    if (g.dropWidth > cell.Width()) g.window.right = g.window.left + g.dropWidth;
    return g;
}

}  // namespace skin
