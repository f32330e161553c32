// Stream headers: VOS/VOL, user data, VOP, video packet, H.263 picture and GOB.
#include "codecs/video/m4v_internal.h"
#include "codecs/video/m4v_tables.h"

// Counts the bits needed to hold v, giving 0 for 0; for example 29 (binary 11101) gives 5. The
// parsers use it to size fields from res - 1 and mbCount - 1.
int M4vBitLength(uint32_t v) {
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Messages go to the optional callback; with a null print they are dropped.
static void Say(Mp4vDecPrintFn print, const char* text) {
    if (print) print(text);
}

// Next start code at or after the byte boundary; the reader is left after
// its 32 bits. -1 when the data ends first.
int M4vFindStartCode(VBits* b) {
    // Aligning first means start codes are only matched from a byte boundary.
    VbAlign(b);
    // The window starts as all ones, so the first bytes read cannot form a 00 00 01 prefix
    // together with leftover zero bits.
    uint32_t window = 0xFFFFFFFFu;
    while (VbUnread(b) >= 8) {
        window = window << 8 | VbGet(b, 8);
        // A match is 00 00 01 followed by one code byte; that byte (0..255) is returned with the
        // reader just past it.
        if ((window & 0xFFFFFF00u) == 0x00000100u) return int(window & 0xFF);
    }
    return -1;
}

// Scans raw bytes without a reader for a 00 00 01 2x VOL start code. Null data or fewer than 4
// bytes gives 0, and i + 4 <= size keeps each read of data[i + 3] inside the buffer.
int M4vHasVolStartCode(const uint8_t* data, uint32_t size) {
    if (!data) return 0;
    for (uint32_t i = 0; i + 4 <= size; ++i)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && (data[i + 3] & 0xF0) == 0x20)
            return 1;
    return 0;
}

// Reads up to 64 bytes into zigzag positions. A zero byte ends the list, and the remaining
// positions repeat the last value; for example 8, 16, 0 sets position 0 to 8 and positions 1 to 63
// to 16. A zero as the first byte returns -1 and leaves m untouched.
static int ReadMatrix(VBits* b, uint8_t* m) {
    int last = 0, i = 0;
    for (; i < 64; ++i) {
        int v = int(VbGet(b, 8));
        if (v == 0) break;
        m[kScanZigzag[i]] = uint8_t(v);
        last = v;
    }
    if (i == 0) return -1;
    for (; i < 64; ++i) m[kScanZigzag[i]] = uint8_t(last);
    return 0;
}

// Packs the complexity estimation header into one word. Bit 24 marks it present and bits 22-23
// hold the method. Each group's enable bits follow: shape at 16-21, texture set 1 at 12-15,
// texture set 2 at 8-11, motion at 2-7 and version 2 at 0-1. A group stays zero when its disable
// flag is 1, and methods 2 and 3 store only the method. M4vParseVopHeader reads these same
// positions.
static void ReadComplexity(VBits* b, StreamHeader* h) {
    uint32_t f = 1u << 24;
    uint32_t method = VbGet(b, 2);
    f |= method << 22;
    if (method < 2) {
        if (!VbGet1(b)) f |= VbGet(b, 6) << 16;           // shape set
        if (!VbGet1(b)) f |= VbGet(b, 4) << 12;           // texture set 1
        VbSkip(b, 1);                                     // marker
        if (!VbGet1(b)) f |= VbGet(b, 4) << 8;            // texture set 2
        if (!VbGet1(b)) f |= VbGet(b, 6) << 2;            // motion set
        VbSkip(b, 1);                                     // marker
        if (method == 1 && !VbGet1(b)) f |= VbGet(b, 2);  // version 2 set
    }
    h->complexity = f;
}

// Expects the reader just after a VOL start code. All fields go into locals and tmp, and h is
// written only after every check has passed, so any -1 return leaves h unchanged.
int M4vParseVolHeader(VBits* b, StreamHeader* h, Mp4vDecPrintFn print) {
    // Skips random_accessible_vol (1 bit) and video_object_type_indication (8 bits).
    VbSkip(b, 9);
    int verid = 1;
    // The layer identifier brings a 4-bit version and a 3-bit priority.
    if (VbGet1(b)) {
        verid = int(VbGet(b, 4));
        VbSkip(b, 3);
    }
    // Aspect ratio code 15 is followed by an explicit 8-bit width and 8-bit height.
    if (VbGet(b, 4) == 15) VbSkip(b, 16);
    // VOL control parameters are chroma format and low delay (3 bits), then optionally the 79 bits
    // of VBV parameters with their markers.
    if (VbGet1(b)) {
        VbSkip(b, 3);
        if (VbGet1(b)) VbSkip(b, 79);
    }
    if (VbGet(b, 2) != 0) {
        Say(print, "NOT SUPPORTED : Arbitrary Shape\n");
        return -1;
    }
    VbSkip(b, 1);
    int res = int(VbGet(b, 16));
    if (res == 0) {
        Say(print, "ERROR : vop_time_increment_resolution is 0\n");
        return -1;
    }
    // Width of vop_time_increment: resolution 30 gives 29, so 5 bits. Resolution 1 gives 0 bits,
    // which is raised to 1.
    int timeBits = M4vBitLength(uint32_t(res - 1));
    if (timeBits < 1) timeBits = 1;
    // A marker, then fixed_vop_rate, which carries a fixed increment of timeBits bits when set.
    VbSkip(b, 1);
    if (VbGet1(b)) VbSkip(b, timeBits);
    VbSkip(b, 1);
    int width = int(VbGet(b, 13));
    VbSkip(b, 1);
    int height = int(VbGet(b, 13));
    VbSkip(b, 1);
    // Bit-for-bit, obmc_disable must be 1 to continue.
    int interlaced = int(VbGet1(b));
    if (!VbGet1(b)) {
        Say(print, "NOT SUPPORTED : OBMC\n");
        return -1;
    }
    // sprite_enable is 1 bit for version 1 and 2 bits otherwise. Only 0 and 2 (GMC) are accepted.
    int sprite = int(VbGet(b, verid == 1 ? 1 : 2));
    int points = 0, accuracy = 0, brightness = 0;
    if (sprite != 0 && sprite != 2) {
        Say(print, "NOT SUPPORTED : sprite_enable\n");
        return -1;
    }
    if (sprite == 2) {
        points = int(VbGet(b, 6));
        if (points > 3) {
            Say(print, "ERROR : GMC points > 3");
            return -1;
        }
        accuracy = int(VbGet(b, 2));
        brightness = int(VbGet1(b));
    }
    if (VbGet1(b)) {
        Say(print, "NOT SUPPORTED : Not 8bit\n");
        return -1;
    }
    // The default matrices stay in place unless quant_type is set and the matching load flag is 1.
    int quantType = int(VbGet1(b));
    uint8_t intraM[64], interM[64];
    memcpy(intraM, kDefaultIntraMatrix, 64);
    memcpy(interM, kDefaultInterMatrix, 64);
    if (quantType) {
        if (VbGet1(b)) {
            // A loaded intra matrix must also have 8 as its first entry.
            if (ReadMatrix(b, intraM) < 0 || intraM[0] != 8) {
                Say(print, "ERROR : intra quant matrix\n");
                return -1;
            }
        }
        if (VbGet1(b)) {
            if (ReadMatrix(b, interM) < 0) {
                Say(print, "ERROR : inter quant matrix\n");
                return -1;
            }
        }
    }
    int quarter = verid != 1 ? int(VbGet1(b)) : 0;
    // Complexity is staged in a copy and defaults to 0 when complexity_estimation_disable is 1.
    StreamHeader tmp = *h;
    tmp.complexity = 0;
    if (!VbGet1(b)) ReadComplexity(b, &tmp);
    VbSkip(b, 1);  // resync_marker_disable
    int dp = int(VbGet1(b));
    int rvlc = 0;
    if (dp) {
        if (interlaced) {
            Say(print, "Error : DP+Interlaced is forbidden\n");
            return -1;
        }
        // reversible_vlc exists only with data partitioning.
        rvlc = int(VbGet1(b));
    }
    // Version 1 streams have neither the NewPred flag nor the reduced resolution flag.
    if (verid != 1) {
        if (VbGet1(b)) {
            Say(print, "NOT SUPPORTED : NewPred\n");
            return -1;
        }
        if (VbGet1(b)) {
            Say(print, "NOT SUPPORTED : reduced resolution vop\n");
            return -1;
        }
    }
    if (VbGet1(b)) {
        Say(print, "NOT SUPPORTED : scalability\n");
        return -1;
    }
    h->complexity = tmp.complexity;
    h->timeRes = res;
    h->timeBits = timeBits;
    h->width = width;
    h->height = height;
    h->interlaced = interlaced;
    h->spriteEnable = sprite;
    h->warpPoints = points;
    h->warpAccuracy = accuracy;
    h->brightnessChange = brightness;
    h->quantType = quantType;
    memcpy(h->intraMatrix, intraM, 64);
    memcpy(h->interMatrix, interM, 64);
    h->quarterSample = quarter;
    h->dataPartitioned = dp;
    h->reversibleVlc = rvlc;
    return 0;
}

// Reads a run of digits from *pos and advances *pos past all of them. The value stops growing once
// it reaches 100000000, so it cannot overflow int. No digits gives -1 and leaves *pos unchanged.
// Needs a terminating non-digit.
static int ReadDecimal(const char* s, int* pos) {
    int v = 0, digits = 0;
    while (s[*pos] >= '0' && s[*pos] <= '9') {
        if (v < 100000000) v = v * 10 + (s[*pos] - '0');
        ++*pos;
        ++digits;
    }
    return digits ? v : -1;
}

void M4vParseUserData(VBits* b, StreamHeader* h) {
    char text[31];
    int n = 0;
    VbAlign(b);
    while (n < 30 && VbUnread(b) >= 24 && VbShow(b, 24) != 1) text[n++] = char(VbGet(b, 8));
    // The terminator stops ReadDecimal and strncmp within the copied text.
    text[n] = 0;
    int xvid = -1, divxBuild = -1, packed = 0;
    if (n >= 4 && memcmp(text, "XviD", 4) == 0) {
        int p = 4;
        xvid = ReadDecimal(text, &p);
    } else if (n >= 4 && memcmp(text, "DivX", 4) == 0) {
        int p = 4;
        int version = ReadDecimal(text, &p);
        if (version >= 0) {
            if (strncmp(text + p, "Build", 5) == 0)
                p += 5;
            else if (text[p] == 'b')
                p += 1;
            else
                p = -1;
            if (p >= 0) {
                divxBuild = ReadDecimal(text, &p);
                if (divxBuild >= 0 && text[p] == 'p') packed = 1;
            }
        }
    }
    // The flags are only ever set here, never cleared, so they persist across later user data.
    if ((xvid >= 1 && xvid <= 12) || (divxBuild >= 1 && divxBuild <= 499)) h->workaround = 1;
    if (packed) h->packed = 1;
    if (n >= 4 && memcmp(text, "Lavc", 4) == 0) h->lavc = 1;
}

// Walks every start code until the data ends, returning 0. User data (0xB2) and VOL codes
// (0x20-0x2F) are parsed and later ones overwrite earlier ones. Other codes are passed over. The
// first VOL failure returns -1.
int M4vSearchVolHeaders(VBits* b, StreamHeader* h, Mp4vDecPrintFn print) {
    for (;;) {
        int code = M4vFindStartCode(b);
        if (code < 0) return 0;
        if (code == 0xB2) {
            M4vParseUserData(b, h);
        } else if (code >= 0x20 && code <= 0x2F) {
            if (M4vParseVolHeader(b, h, print) < 0) return -1;
        }
    }
}

// Indexed by the 3-bit intra_dc_vlc_thr. Entry 0 is 32, above any nonzero 5-bit quant, and entry 7
// is 0.
static const int kDcThrMap[8] = {32, 13, 15, 17, 19, 21, 23, 0};

// Sprite trajectory: du, dv of each warping point into warp (when given).
static void ReadSpriteTrajectory(VBits* b, const StreamHeader* h, int16_t (*warp)[2]) {
    static const uint16_t kDmvLen[][2] = {
        // dmv_length codes of ISO/IEC 14496-2 table V2-2: {code bits, code}
        {2, 0},  {3, 2},   {3, 3},   {3, 4},   {3, 5},     {3, 6},     {4, 14},   {5, 30},
        {6, 62}, {7, 126}, {8, 254}, {9, 510}, {10, 1022}, {11, 2046}, {12, 4094}};
    for (int i = 0; i < h->warpPoints; ++i) {
        for (int c = 0; c < 2; ++c) {
            int len = 0;
            // The first matching prefix gives the length. With no match, len stays 0, no bits are
            // taken and the value is 0.
            for (int k = 0; k < 15; ++k) {
                if (VbShow(b, kDmvLen[k][0]) == kDmvLen[k][1]) {
                    VbSkip(b, kDmvLen[k][0]);
                    len = k;
                    break;
                }
            }
            int v = 0;
            if (len) {
                v = int(VbGet(b, len));
                // A value whose top bit is 0 is negative: for len 3, bits 010 give 2 - 7 = -5,
                // while bits 110 give 6.
                if (!(v >> (len - 1))) v -= (1 << len) - 1;
            }
            // Each value is followed by a marker bit, which is always skipped.
            VbSkip(b, 1);
            // With warp null the trajectory is only consumed.
            if (warp) warp[i][c] = int16_t(v);
        }
    }
}

// Expects the reader just after a VOP start code. warp, when given, holds up to 3 points of two
// int16 each. Returns -1 on a zero quant, a zero fcode or over-read.
int M4vParseVopHeader(VBits* b, StreamHeader* h, int16_t (*warp)[2]) {
    int type = int(VbGet(b, 2));
    int mtb = 0;
    // Counts modulo_time_base ones, failing if the data runs out mid-run.
    while (VbGet1(b)) {
        ++mtb;
        if (VbUnread(b) <= 0) return -1;
    }
    VbSkip(b, 1);
    int inc = int(VbGet(b, h->timeBits));
    VbSkip(b, 1);
    h->codingType = type;
    h->moduloTimeBase = mtb;
    h->timeIncrement = inc;
    // When vop_coded is 0 nothing else follows, so only the timing fields are set.
    if (!VbGet1(b)) {
        h->notCoded = 1;
        return VbUnread(b) >= 0 ? 0 : -1;
    }
    h->notCoded = 0;
    // Only types 1 and 3 carry the rounding bit.
    h->rounding = (type == 1 || type == 3) ? int(VbGet1(b)) : 0;
    uint32_t cf = h->complexity;
    // Estimation bits are skipped only when a header was read with method 0 or 1.
    if ((cf & (1u << 24)) && ((cf >> 22) & 3) < 2) {
        // I-VOPs carry their own subset; P, B and S-VOPs every group that is on.
        int bitsCount = 0;
        // For I-VOPs: all shape bits, bits 12 and 15 of texture set 1, bits 9-11, 4 bits for bit
        // 8, and 8 for bit 1. For example texture set 1 = 0xF with nothing else skips 16 bits.
        if (type == 0) {
            bitsCount += 8 * __builtin_popcount((cf >> 16) & 0x3F);  // shape
            bitsCount += 8 * __builtin_popcount((cf >> 12) & 0x9);   // intra, not_coded
            bitsCount += 8 * __builtin_popcount((cf >> 9) & 0x7);    // dct_coefs..vlc_symbols
            bitsCount += 4 * ((cf >> 8) & 1);                        // vlc_bits
            bitsCount += 8 * ((cf >> 1) & 1);                        // sadct
        } else {
            bitsCount += 8 * __builtin_popcount((cf >> 16) & 0x3F);
            bitsCount += 8 * __builtin_popcount((cf >> 12) & 0xF);
            bitsCount += 8 * __builtin_popcount((cf >> 9) & 0x7);
            bitsCount += 4 * ((cf >> 8) & 1);
            bitsCount += 8 * __builtin_popcount((cf >> 2) & 0x3F);
            bitsCount += 8 * __builtin_popcount(cf & 0x3);
        }
        VbSkip(b, bitsCount);
    }
    h->intraDcThr = kDcThrMap[VbGet(b, 3)];
    if (h->interlaced) {
        h->topFieldFirst = int(VbGet1(b));
        h->altVertScan = int(VbGet1(b));
    } else {
        h->topFieldFirst = 0;
        h->altVertScan = 0;
    }
    // Only GMC S-VOPs carry a trajectory. Zeroing all 6 entries leaves points beyond warpPoints at
    // 0.
    if (h->spriteEnable == 2 && type == 3) {
        if (warp) memset(warp, 0, sizeof(int16_t) * 6);
        ReadSpriteTrajectory(b, h, warp);
        if (h->brightnessChange) {
            // brightness_change_factor: length code then value, not applied.
            if (!VbGet1(b))
                VbSkip(b, 5);
            else if (!VbGet1(b))
                VbSkip(b, 6);
            else if (!VbGet1(b))
                VbSkip(b, 7);
            else if (!VbGet1(b))
                VbSkip(b, 9);
            else
                VbSkip(b, 10);
        }
    }
    // A quant of 0 is invalid; fcode_forward follows for non-I types and fcode_backward for B.
    int q = int(VbGet(b, 5));
    if (q == 0) return -1;
    h->quant = q;
    if (type != 0) {
        h->fcodeFwd = int(VbGet(b, 3));
        if (h->fcodeFwd == 0) return -1;
    }
    if (type == 2) {
        h->fcodeBwd = int(VbGet(b, 3));
        if (h->fcodeBwd == 0) return -1;
    }
    // Resync marker length: 17 for I, 16 + fcode for P and S, and for B 16 plus the larger fcode
    // but at least 18. For example B with both fcodes 1 gives 18, and fcodes 3 and 1 give 19.
    if (type == 0)
        h->resyncLen = 17;
    else if (type == 2) {
        int f = h->fcodeFwd > h->fcodeBwd ? h->fcodeFwd : h->fcodeBwd;
        h->resyncLen = 16 + f < 18 ? 18 : 16 + f;
    } else
        h->resyncLen = 16 + h->fcodeFwd;
    // A negative unread count after the reads fails the header.
    return VbUnread(b) >= 0 ? 0 : -1;
}

// Returns 1 when a start code comes before any resync marker, -1 on data end or a bad field, and 0
// once a packet header is read. d is changed only on success.
int M4vParseVideoPacketHeader(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    StreamHeader* h = d->hdr;
    for (;;) {
        VbAlign(b);
        if (VbUnread(b) < 8) return -1;
        // The start code test comes first so the caller stops at the next header instead of
        // searching past it.
        if (VbUnread(b) >= 24 && VbShow(b, 24) == 1) return 1;
        if (VbUnread(b) >= h->resyncLen && VbShow(b, h->resyncLen) == 1) break;
        VbSkip(b, 8);
    }
    VbSkip(b, h->resyncLen);
    // The macroblock number's width comes from mbCount - 1; 99 macroblocks give 98, so 7 bits.
    int mbBits = M4vBitLength(uint32_t(d->mbCount - 1));
    if (mbBits < 1) mbBits = 1;
    int mbNum = int(VbGet(b, mbBits));
    // Packets must not go back before mbIndex or past the picture.
    if (mbNum < d->mbIndex || mbNum >= d->mbCount) return -1;
    int q = int(VbGet(b, 5));
    if (q == 0) return -1;
    // The header extension repeats the timing and type fields; they are read only to keep the
    // position.
    if (VbGet1(b)) {
        while (VbGet1(b))
            if (VbUnread(b) <= 0) return -1;
        VbSkip(b, 1);
        VbSkip(b, h->timeBits);
        VbSkip(b, 1);
        // vop_coding_type (2) and intra_dc_vlc_thr (3) are five bits together.
        int type = int(VbGet(b, 2));
        VbSkip(b, 3);
        if (h->spriteEnable == 2 && type == 3) ReadSpriteTrajectory(b, h, nullptr);
        if (type != 0) VbSkip(b, 3);
        if (type == 2) VbSkip(b, 3);
    }
    if (VbUnread(b) < 0) return -1;
    M4vConcealUpTo(d, mbNum);
    d->qp = q;
    return 0;
}

// Indexed by the 3-bit source format; the {0, 0} entries mark formats with no fixed size.
static const int kH263Sizes[8][2] = {{0, 0},     {128, 96},    {176, 144}, {352, 288},
                                     {704, 576}, {1408, 1152}, {0, 0},     {0, 0}};

// Looks for the 22-bit picture start code at byte boundaries, stepping a byte at a time.
static int FindPictureStart(VBits* b) {
    for (;;) {
        VbAlign(b);
        if (VbUnread(b) < 22) return -1;
        if (VbShow(b, 22) == 0x20) {
            VbSkip(b, 22);
            return 0;
        }
        VbSkip(b, 8);
    }
}

// Optional modes that the decoder does not decode make the picture
// unusable: refused with the message, as the standard's other extensions.
static int Unsupported(Mp4vDecPrintFn print) {
    Say(print, "Not supported H263 features\n");
    return -1;
}

// Mode changes are staged in m and copied back only on success. h->quant is written as soon as it
// is read, so a later failure can leave it changed.
int M4vParseH263PictureHeader(VBits* b, StreamHeader* h, H263Modes* modes, Mp4vDecPrintFn print) {
    if (FindPictureStart(b) < 0) return -1;
    H263Modes m = modes ? *modes : H263Modes{};
    int tr = int(VbGet(b, 8));
    VbSkip(b, 5);
    // Formats 1 to 5 are fixed sizes and 7 is the extended header; any other value fails.
    int fmt = int(VbGet(b, 3));
    int width = h->width, height = h->height;
    int type, rounding = 0;
    if (fmt >= 1 && fmt <= 5) {
        width = kH263Sizes[fmt][0];
        height = kH263Sizes[fmt][1];
        type = int(VbGet1(b));
        // Unrestricted vectors, arithmetic coding, advanced prediction,
        // PB-frames.
        uint32_t options = VbGet(b, 4);
        // Mask 5 covers arithmetic coding (4) and PB-frames (1).
        if (options & 5) return Unsupported(print);
        m.umv = (options & 8) ? 1 : 0;
        m.advancedPrediction = (options & 2) ? 1 : 0;
        m.customClock = 0;
        int q = int(VbGet(b, 5));
        if (q == 0) return -1;
        h->quant = q;
        if (VbGet1(b)) return Unsupported(print);
    } else if (fmt == 7) {
        // Only UFEP 1 carries the optional part; otherwise the modes from modes and the size in h
        // are kept.
        int ufep = int(VbGet(b, 3));
        int custom = 0;
        if (ufep == 1) {
            int f = int(VbGet(b, 3));
            m.customClock = int(VbGet1(b));
            m.umv = VbGet1(b) ? 2 : 0;
            m.advancedPrediction = 0;
            if (VbGet(b, 9) != 0) return Unsupported(print);
            VbSkip(b, 4);
            // Format 6 is a custom size read later. A table entry with width 0 fails.
            if (f == 6) {
                custom = 1;
            } else {
                width = kH263Sizes[f][0];
                height = kH263Sizes[f][1];
                if (width == 0) return -1;
            }
        }
        type = int(VbGet(b, 3));
        if (type > 1) return Unsupported(print);
        if (VbGet(b, 2) != 0) return Unsupported(print);
        rounding = int(VbGet1(b));
        VbSkip(b, 3);
        if (VbGet1(b)) return Unsupported(print);
        // Width is (n + 1) * 4 and height n * 4. For example fields 87 and 72 give 352 by 288, and
        // PAR 15 adds 16 bits.
        if (custom) {
            int par = int(VbGet(b, 4));
            width = (int(VbGet(b, 9)) + 1) * 4;
            VbSkip(b, 1);
            height = int(VbGet(b, 9)) * 4;
            if (par == 15) VbSkip(b, 16);
        }
        // The clock code (8 bits) comes only with UFEP 1. The 2 extra temporal reference bits are
        // skipped whenever the custom clock is on.
        if (m.customClock) {
            if (ufep == 1) VbSkip(b, 8);
            VbSkip(b, 2);
        }
        // The vector range indicator: 1 limited by the picture size, 01
        // unlimited. Either way each difference codes one value.
        if (ufep == 1 && m.umv && !VbGet1(b)) VbSkip(b, 1);
        int q = int(VbGet(b, 5));
        if (q == 0) return -1;
        h->quant = q;
    } else {
        return -1;
    }
    // Each 1 bit is followed by 8 spare bits, until a 0 bit ends the run.
    while (VbGet1(b)) {
        VbSkip(b, 8);
        if (VbUnread(b) <= 0) return -1;
    }
    // A format 7 header without UFEP 1 keeps h's size, so a still-zero size fails here.
    if (VbUnread(b) < 0 || width <= 0 || height <= 0) return -1;
    h->width = width;
    h->height = height;
    h->codingType = type;
    h->timeIncrement = tr;
    h->rounding = rounding;
    h->notCoded = 0;
    // MPEG-4 fields are set to the values H.263 implies.
    h->fcodeFwd = 1;
    h->quantType = 0;
    h->interlaced = 0;
    h->altVertScan = 0;
    m.format = fmt;
    if (modes) *modes = m;
    return 0;
}

// Searches bit by bit for a 17-bit GOB start. Returns 1 at a byte-aligned picture start, -1 on
// data end or a bad field, and 0 after a GOB header.
int M4vParseH263GobHeader(Mp4vDecoder* d) {
    VBits* b = &d->bs;
    for (;;) {
        if (VbUnread(b) < 17) return -1;
        // The picture start code's first 17 bits also equal 1, so it must be tested before the GOB
        // match.
        if ((VbBitPos(b) & 7) == 0 && VbUnread(b) >= 22 && VbShow(b, 22) == 0x20) return 1;
        if (VbShow(b, 17) == 1) break;
        VbSkip(b, 1);
    }
    VbSkip(b, 17);
    int gn = int(VbGet(b, 5));
    // Pictures taller than 400 lines have GOBs of 2 or 4 macroblock rows.
    int first = gn * d->mbw * d->gobRows;
    // For example GOB 3 with mbw 11 and one row per GOB starts at macroblock 33, which must lie
    // from mbIndex up to mbCount - 1.
    if (first < d->mbIndex || first >= d->mbCount) return -1;
    // Skips the 2-bit frame ID, then reads a 5-bit quant that must be nonzero.
    VbSkip(b, 2);
    int q = int(VbGet(b, 5));
    if (q == 0) return -1;
    M4vConcealUpTo(d, first);
    d->qp = q;
    // The quant goes both to the decoder and to the header.
    d->hdr->quant = q;
    return 0;
}
