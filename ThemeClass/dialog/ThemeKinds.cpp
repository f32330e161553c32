/*
 * Maps a window class name and style bits to a control kind, then maps that kind to a numbered
 * skin name and to the fixed list of skin keys it reads. Each SkinKey pairs a property text with
 * the ProfileFile that stores it, so one text can appear under several files. For example,
 * "(Back)" appears as both a colour key and an image key. The key tables are file-local arrays.
 * KeyListOf and DialogKeyList hand them out as pointer-and-count views, and CommonKeyOf recognises
 * the shared placement and visibility keys.
 */
#include "ThemeClass/dialog/ThemeKinds.h"

#include <cstdio>
#include <cstring>
#include <iterator>

namespace skin {

// Returns kKindNone for a null name or any class it does not recognise. The first five names must
// match exactly and case-sensitively. The last three only need to appear somewhere in the name.
int ClassifyControl(const char* className, uint32_t style) {
    if (!className) return kKindNone;
    if (std::strcmp(className, "Button") == 0) {
        // The masks are tested widest first, and a bit pattern that passes an earlier test never
        // reaches a later one. For example, style 0xF passes the mask-7 test and becomes a group.
        // Style 0xB fails that test but passes mask 3, so it becomes a check box. Only a style
        // with bits 0 and 3 set and bit 1 clear becomes a radio button.
        if ((style & 7) == 7) return kKindGroup;
        if ((style & 3) == 3) return kKindCheck;
        if ((style & 9) == 9) return kKindRadio;
        return kKindButton;
    }
    if (std::strcmp(className, "Static") == 0) return (style & 7) == 7 ? kKindPicture : kKindStatic;
    if (std::strcmp(className, "Edit") == 0) return kKindEdit;
    if (std::strcmp(className, "ListBox") == 0) return kKindListBox;
    if (std::strcmp(className, "ComboBox") == 0) return kKindCombo;
    // These are substring searches, so any class name containing "_progress" matches. A name
    // containing both "_progress" and "_trackbar" is classified by the earlier test.
    if (std::strstr(className, "_progress")) return kKindProgress;
    if (std::strstr(className, "_trackbar")) return kKindSlider;
    if (std::strstr(className, "SysListView32")) return kKindListCtrl;
    return kKindNone;
}

// Returns a printf pattern taking one int, or an empty string when the kind is out of range.
const char* SkinNameFormat(int kind) {
    // Indexed directly by kind, so entry order must follow the kind numbering. Entry 0 has no
    // pattern.
    static const char* const kFormats[] = {
        "",         "Static%d",  "Group%d", "Btn%d",      "Check%d",    "Radio%d",
        "Edit%d",   "ListBox%d", "Combo%d", "Progress%d", "ListCtrl%d", "Slider%d",
        "Scroll%d", "Picture%d", "Grid%d",  "Menu%d",
    };
    // Guards the array index. The upper bound depends on kLastKind, which must not exceed the last
    // entry of the table.
    if (kind < 0 || kind > kLastKind) return "";
    return kFormats[kind];
}

// Builds a name from the kind's pattern. For example, the "Btn%d" pattern with countBefore 3 gives
// "Btn3". A kind with an empty pattern yields an empty string.
std::string MakeSkinName(int kind, int countBefore) {
    const char* fmt = SkinNameFormat(kind);
    if (!*fmt) return std::string();
    char buf[48];
    // snprintf truncates anything past 47 characters, but an int plus these short patterns stays
    // far below that.
    std::snprintf(buf, sizeof buf, fmt, countBefore);
    return buf;
}

namespace {

// One-letter aliases that keep the key tables below compact. Each table entry names the
// ProfileFile its property is read from.
constexpr ProfileFile P = ProfileFile::Pos;
constexpr ProfileFile C = ProfileFile::Color;
constexpr ProfileFile T = ProfileFile::Text;
constexpr ProfileFile I = ProfileFile::Image;
constexpr ProfileFile V = ProfileFile::Value;

// Keys that many kinds read, written once: the placement, tip and
// visibility every kind has, and the common colour and font keys.
constexpr SkinKey kPos{"(Pos)", P};
constexpr SkinKey kToolTip{"(ToolTip)", T};
constexpr SkinKey kVisible{"(Visible)", V};
constexpr SkinKey kBackColor{"(Back)", C};
constexpr SkinKey kOutline{"(Outline)", C};
constexpr SkinKey kOutlineLT{"(OutlineLT)", C};
constexpr SkinKey kOutlineRB{"(OutlineRB)", C};
constexpr SkinKey kFont{"(Font)", C};
constexpr SkinKey kFontSize{"(FontSize)", V};
constexpr SkinKey kFontBold{"(FontBold)", V};
constexpr SkinKey kOutlineThick{"(OutlineThick)", V};

// kToolTip must remain the first entry, because the group box list is built by skipping exactly
// one entry from the front of this array.
const SkinKey kStatic[] = {
    kToolTip,
    kPos,
    {"(CaptionArea)", P},
    {"(Caption)", T},
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(Shadow)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(BackDrawType)", V},
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    {"(EdgeRoundValue)", V},
    kOutlineThick,
    kVisible,
    {"(Back)", I},
};

const SkinKey kButton[] = {
    kPos,
    {"(CaptionArea)", P},
    {"(Caption)", T},
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(FontHover)", C},
    {"(FontPressed)", C},
    {"(FontDisabled)", C},
    {"(Shadow)", C},
    {"(ShadowHover)", C},
    {"(ShadowPressed)", C},
    {"(ShadowDisabled)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(BackDrawType)", V},
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    {"(BackImageBlockCount)", V},
    {"(EdgeRoundValue)", V},
    kOutlineThick,
    kVisible,
    {"(Back)", I},
};

// The check box's list serves the radio button too.
const SkinKey kCheck[] = {
    kPos,
    {"(CaptionArea)", P},
    {"(Caption)", T},
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(FontHover)", C},
    {"(FontPressed)", C},
    {"(FontDisabled)", C},
    {"(Shadow)", C},
    {"(ShadowHover)", C},
    {"(ShadowPressed)", C},
    {"(ShadowDisabled)", C},
    {"(Mark)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(BackDrawType)", V},
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    {"(BackImageBlockCount)", V},
    {"(EdgeRoundValue)", V},
    kOutlineThick,
    {"(Check)", V},
    {"(PushLike)", V},
    {"(MarkDrawType)", V},
    kVisible,
    {"(Back)", I},
    {"(Mark)", I},
};

// Edit fields read only placement, text, tip, outline, font and visibility. They have no image or
// draw-type keys.
const SkinKey kEdit[] = {
    kPos,       {"(Text)", T}, kToolTip,  kBackColor, kOutline,      kOutlineLT,
    kOutlineRB, kFont,         kFontSize, kFontBold,  kOutlineThick, kVisible,
};

const SkinKey kListBox[] = {
    kPos,
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(FontState1)", C},
    {"(FontState2)", C},
    {"(FontState3)", C},
    {"(SelectFont)", C},
    {"(SelectBack)", C},
    {"(NormalBack)", C},
    {"(Normal1Back)", C},
    {"(Normal2Back)", C},
    {"(Frame)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(ItemHeight)", V},
    {"(LeftGap)", V},
    {"(RightGap)", V},
    kOutlineThick,
    {"(VScroll)", V},
    kVisible,
};

const SkinKey kCombo[] = {
    kPos,
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(SelectFont)", C},
    {"(SelectBack)", C},
    {"(NormalBack)", C},
    {"(Normal1Back)", C},
    {"(Normal2Back)", C},
    {"(Frame)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(ItemHeight)", V},
    {"(LeftGap)", V},
    {"(RightGap)", V},
    kOutlineThick,
    {"(ListBoxHeight)", V},
    kVisible,
    {"(Button)", I},
};

// The "(Pos)" entry here is a value key in the value file, distinct from kPos in the placement
// file. CommonKeyOf therefore does not report it as the placement key.
const SkinKey kProgress[] = {
    kPos,
    {"(Bar)", C},
    {"(Bar1)", C},
    {"(Bar2)", C},
    {"(Bar1Up)", C},
    {"(Bar1Down)", C},
    {"(Bar1Outline)", C},
    {"(Bar2Up)", C},
    {"(Bar2Down)", C},
    {"(Bar2Outline)", C},
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    kFont,
    {"(Shadow)", C},
    {"(TextUnit)", T},
    kToolTip,
    {"(ColorChangePercent)", V},
    {"(Gradient)", V},
    kOutlineThick,
    {"(RangeMin)", V},
    {"(RangeMax)", V},
    {"(Pos)", V},
    {"(DrawText)", V},
    kFontSize,
    kFontBold,
    kVisible,
};

const SkinKey kListCtrl[] = {
    kPos,
    kToolTip,
    kBackColor,
    {"(Frame)", C},
    {"(ItemFrame)", C},
    {"(HeadBack)", C},
    {"(HeadFont)", C},
    {"(HeadFrame)", C},
    kFont,
    {"(NormalFont)", C},
    {"(NormalBack)", C},
    {"(Normal1Font)", C},
    {"(Normal1Back)", C},
    {"(Normal2Font)", C},
    {"(Normal2Back)", C},
    {"(SelectBack)", C},
    {"(SelectFont)", C},
    {"(CheckBoxOn)", V},
    kFontSize,
    {"(HeadCheckBoxOn)", V},
    {"(ItemHeight)", V},
    {"(EditDblClk)", V},
    {"(SortType)", V},
    kVisible,
    {"(Check)", I},
    {"(CheckBox)", I},
};

const SkinKey kGrid[] = {
    kPos,
    kToolTip,
    {"(FixedFont)", C},
    {"(FixedBack)", C},
    {"(FixedFrame)", C},
    {"(FixedFrameLT)", C},
    {"(FixedFrameRB)", C},
    kFont,
    {"(NormalFont)", C},
    {"(NormalBack)", C},
    {"(Frame)", C},
    kBackColor,
    {"(RowCount)", V},
    {"(ColCount)", V},
    {"(FixedRowCount)", V},
    {"(FixedColCount)", V},
    {"(Editable)", V},
    {"(EditDblClk)", V},
    {"(SingleRowSelect)", V},
    {"(HeadSort)", V},
    {"(AlignFormat)", V},
    {"(CellHeight)", V},
    {"(CellWidth)", V},
    {"(ListMode)", V},
    kFontSize,
    kVisible,
    {"(Check)", I},
    {"(CheckBox)", I},
};

const SkinKey kSlider[] = {
    kPos,
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    {"(Vertical)", V},
    {"(BackDrawType)", V},
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    {"(EdgeRoundValue)", V},
    kOutlineThick,
    {"(AutoToolTip)", V},
    {"(BarImageBlockCount)", V},
    {"(RangeMin)", V},
    {"(RangeMax)", V},
    {"(Pos)", V},
    {"(PageUnit)", V},
    kVisible,
    {"(Back)", I},
    {"(Bar)", I},
};

const SkinKey kScroll[] = {
    kPos,
    kToolTip,
    kBackColor,
    kOutline,
    kOutlineLT,
    kOutlineRB,
    {"(Vertical)", V},
    {"(BackDrawType)", V},
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    {"(EdgeRoundValue)", V},
    kOutlineThick,
    {"(AutoToolTip)", V},
    {"(BarImageBlockCount)", V},
    {"(RangeMin)", V},
    {"(RangeMax)", V},
    {"(Pos)", V},
    {"(PageUnit)", V},
    {"(LineUnit)", V},
    {"(PrevImageBlockCount)", V},
    {"(NextImageBlockCount)", V},
    kVisible,
    {"(Back)", I},
    {"(Bar)", I},
    {"(Prev)", I},
    {"(Next)", I},
};

const SkinKey kPicture[] = {
    kPos,
    {"(CaptionArea)", P},
    {"(Caption)", T},
    kToolTip,
    kBackColor,
    kFont,
    {"(Shadow)", C},
    kFontSize,
    {"(AlignFormat)", V},
    kFontBold,
    {"(BackImageFillType)", V},
    {"(BackImageAlignFormat)", V},
    kVisible,
    {"(Back)", I},
};

// Unlike the other control lists, this one has no tip or visibility key.
const SkinKey kMenu[] = {
    kPos,
    kBackColor,
    kFont,
    {"(FontEnable)", C},
    {"(FontDisable)", C},
    {"(NormalBack)", C},
    {"(HoverBack)", C},
    {"(PressedBack)", C},
    kOutline,
    kOutlineLT,
    kOutlineRB,
    {"(BackThick)", V},
    kFontSize,
    {"(ItemHeight)", V},
    {"(ItemImageCount)", V},
    {"(LeftGap)", V},
    {"(RightGap)", V},
    kOutlineThick,
    {"(SeperateHeight)", V},
    {"(Transparent)", V},
    {"(Item)", I},
    {"(Seperate)", I},
};

// Dialog keys carry a "Dlg" prefix and are returned only by DialogKeyList, never by KeyListOf.
// "Dlg(Transparent)" and "Dlg(Back)" each appear twice, separated by their file.
const SkinKey kDialog[] = {
    {"Dlg(Child)", V},         {"Dlg(Pos)", P},
    {"Dlg(CaptionArea)", P},   {"Dlg(Caption)", T},
    {"Dlg(ToolTip)", T},       {"Dlg(Back)", C},
    {"Dlg(Font)", C},          {"Dlg(Shadow)", C},
    {"Dlg(Transparent)", C},   {"Dlg(AlignFormat)", V},
    {"Dlg(BackDrawType)", V},  {"Dlg(BackImageFillType)", V},
    {"Dlg(FontSize)", V},      {"Dlg(FontBold)", V},
    {"Dlg(Transparent)", V},   {"Dlg(Resize)", V},
    {"Dlg(MouseDragMove)", V}, {"Dlg(MinWidth)", V},
    {"Dlg(MinHeight)", V},     {"Dlg(MaxWidth)", V},
    {"Dlg(MaxHeight)", V},     {"Dlg(TransparentByColor)", V},
    {"Dlg(Back)", I},          {"Dlg(BackOnFocus)", I},
    {"Dlg(BackKillFocus)", I},
};

// Deduces the element count from the array type. The returned view cannot drift from the table
// length when entries are added or removed.
template <size_t N>
SkinKeyList ListOf(const SkinKey (&keys)[N]) {
    return SkinKeyList{keys, static_cast<int>(N)};
}

}  // namespace

// The returned views point into static arrays, so they stay valid for the whole program and must
// not be freed.
SkinKeyList KeyListOf(int kind) {
    switch (kind) {
        // The group case below depends on kStatic keeping kToolTip at index 0. With 20 label keys,
        // the group gets the 19 that follow it.
        case kKindStatic: return ListOf(kStatic);
        // The group box reads the label's keys but its tip.
        case kKindGroup: return SkinKeyList{kStatic + 1, static_cast<int>(std::size(kStatic)) - 1};
        case kKindButton: return ListOf(kButton);
        case kKindCheck:
        case kKindRadio: return ListOf(kCheck);
        case kKindEdit: return ListOf(kEdit);
        case kKindListBox: return ListOf(kListBox);
        case kKindCombo: return ListOf(kCombo);
        case kKindProgress: return ListOf(kProgress);
        case kKindListCtrl: return ListOf(kListCtrl);
        case kKindSlider: return ListOf(kSlider);
        case kKindScroll: return ListOf(kScroll);
        case kKindPicture: return ListOf(kPicture);
        case kKindGrid: return ListOf(kGrid);
        case kKindMenu: return ListOf(kMenu);
        // Unknown kinds, including kKindNone, get a default-constructed list.
        default: return SkinKeyList{};
    }
}

// Kept separate from KeyListOf because dialogs have no control kind.
SkinKeyList DialogKeyList() { return ListOf(kDialog); }

// Keys are matched by both file and property text, so a key with a null property is reported as
// None without comparing anything.
CommonKey CommonKeyOf(const SkinKey& key) {
    if (!key.property) return CommonKey::None;
    // Comparing against kPos and kVisible keeps each key's spelling in one place. For example,
    // {"(Pos)", V} fails the file check and returns None.
    if (key.file == kPos.file && std::strcmp(key.property, kPos.property) == 0)
        return CommonKey::Place;
    if (key.file == kVisible.file && std::strcmp(key.property, kVisible.property) == 0)
        return CommonKey::Visible;
    return CommonKey::None;
}

}  // namespace skin
