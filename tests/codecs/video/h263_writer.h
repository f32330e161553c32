// Encoder-side H.263 writer for hand-built test streams: pictures of the
// baseline header with optional-mode bits that no encoder here sets (the
// unrestricted vectors of the baseline header; advanced prediction with
// vectors chosen, not drawn as differences; arithmetic coding and PB-frames,
// which the decoder refuses). Intra macroblocks carry their DC
// values only, inter macroblocks their vector only; the content is drawn from
// a seeded generator, not coded from a source picture, and the tests compare
// the decode with FFmpeg's decode of the same bytes.
//
// Code words are taken by inverting the decoder's own lookup tables, as the
// MPEG-4 writer does.
#pragma once
#include <stdint.h>

#include <map>
#include <vector>

#include "m4v_writer.h"

namespace m4vtest {

struct H263Options {
    int format = 2;  // source format: 1 sub-QCIF, 2 QCIF, 3 CIF
    bool umv = false, sac = false, ap = false, pb = false;
};

class H263Writer {
public:
    H263Writer(const H263Options& o, uint32_t seed) : o_(o), rng_(seed) {
        static const int kMbs[6][2] = {{0, 0}, {8, 6}, {11, 9}, {22, 18}, {44, 36}, {88, 72}};
        mbw_ = kMbs[o.format][0];
        mbh_ = kMbs[o.format][1];
        mcbpcIntra_ = InvertSmall<9>(kMcbpcIntra.v);
        mcbpcInter_ = InvertSmall<9>(kMcbpcInter.v);
        cbpy_ = InvertSmall<6>(kCbpy.v);
        mvd_ = InvertSmall<12>(kMvd.v);
    }

    const std::vector<uint8_t>& bytes() const { return out_.bytes(); }
    int pictures() const { return tr_; }

    // Every macroblock intra, with six DC values and no other coefficient.
    void IPicture(int qp) {
        Header(0, qp);
        for (int i = 0; i < mbw_ * mbh_; ++i) IntraMb(mcbpcIntra_);
    }

    // Macroblocks not coded, intra, or inter with one vector and no
    // coefficient. The vector differences lean by `drift` half-pels, so that
    // over a row the vectors and their predictors reach both ends of the
    // range and pass them.
    void PPicture(int qp, int drift) {
        Header(1, qp);
        for (int i = 0; i < mbw_ * mbh_; ++i) {
            int r = rng_.Range(0, 99);
            if (r < 12) {
                out_.PutBit(1);  // COD: not coded
                continue;
            }
            out_.PutBit(0);
            if (r < 20) {
                IntraMb(mcbpcInter_);
                continue;
            }
            Put(mcbpcInter_.at(0));  // inter, no chroma coded
            Put(cbpy_.at(15));       // no luma coded (the inter pattern is inverted)
            for (int c = 0; c < 2; ++c) {
                int v = drift + rng_.Range(-6, 6);
                PutMvd(v < -31 ? -31 : v > 31 ? 31 : v);
            }
        }
    }

    // Advanced prediction (the options' `ap`): macroblocks with one vector
    // or four, each drawn within -24..24 half-pels so that blocks reach past
    // every edge, beside intra and not-coded ones, and no coefficient.
    // FFmpeg's decoder takes the vectors of the macroblock to the right from
    // a look-ahead that predicts them from its vector table, where the
    // current macroblock's own vector is not stored yet (the look-ahead's
    // earlier guess is, or after a macroblock that made none, a picture's of
    // three before), and takes a not-coded macroblock's right-hand vectors
    // from that table as it is. Its guesses are right when each row begins
    // with a coded zero vector and only the last macroblock of a row is
    // ever intra or not coded: these pictures keep to that, so that FFmpeg's
    // decode is the stream's meaning.
    void ApPicture(int qp) {
        Header(1, qp);
        std::vector<Mv> mvs(size_t(mbw_ * mbh_) * 4);
        for (int y = 0; y < mbh_; ++y)
            for (int x = 0; x < mbw_; ++x) {
                int i = y * mbw_ + x;
                int r = rng_.Range(0, 99);
                if (x == mbw_ - 1 && r < 50) {
                    if (r < 30) {
                        out_.PutBit(1);
                    } else {
                        out_.PutBit(0);
                        IntraMb(mcbpcInter_);
                    }
                    continue;
                }
                int four = x > 0 && r >= 60;
                out_.PutBit(0);
                Put(mcbpcInter_.at(four ? 2 << 2 : 0));
                Put(cbpy_.at(15));
                for (int k = 0; k < 4; ++k) {
                    Mv& v = mvs[size_t(i) * 4 + size_t(k)];
                    if (k == 0 || four) {
                        v = x == 0 ? Mv{0, 0} : Mv{rng_.Range(-24, 24), rng_.Range(-24, 24)};
                        Mv p = Predictor(mvs, x, y, k);
                        PutMvd(Wrap(v.x - p.x));
                        PutMvd(Wrap(v.y - p.y));
                    } else {
                        v = mvs[size_t(i) * 4];
                    }
                }
            }
    }

private:
    struct Mv {
        int x, y;
    };

    static int Wrap(int d) { return d > 31 ? d - 64 : d < -32 ? d + 64 : d; }
    static int Median(int a, int b, int c) {
        return a > b ? (b > c ? b : a < c ? a : c) : (a > c ? a : b < c ? b : c);
    }

    // ITU-T H.263's vector predictor of block k: the median of the block to
    // the left, the one above and the one above to the right, with the left
    // one 0 outside the picture, the upper two the left one on the top row,
    // the upper right one 0 past the right edge; intra and not-coded
    // macroblocks hold zero vectors.
    Mv Predictor(const std::vector<Mv>& mvs, int x, int y, int k) const {
        // (column offset, row offset, block) of the three candidates.
        static const int kCand[4][3][3] = {
            {{-1, 0, 1}, {0, -1, 2}, {1, -1, 2}},
            {{0, 0, 0}, {0, -1, 3}, {1, -1, 2}},
            {{-1, 0, 3}, {0, 0, 0}, {0, 0, 1}},
            {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}},
        };
        Mv c[3];
        for (int n = 0; n < 3; ++n) {
            int cx = x + kCand[k][n][0], cy = y + kCand[k][n][1], b = kCand[k][n][2];
            if (cx < 0 || cx >= mbw_)
                c[n] = Mv{0, 0};
            else if (cy < 0)
                c[n] = c[0];
            else
                c[n] = mvs[size_t(cy * mbw_ + cx) * 4 + size_t(b)];
        }
        return Mv{Median(c[0].x, c[1].x, c[2].x), Median(c[0].y, c[1].y, c[2].y)};
    }

    void Put(const Code& c) { out_.Put(c.bits, c.len); }

    void Header(int type, int qp) {
        while (out_.size() % 8) out_.PutBit(0);
        out_.Put(0x20, 22);  // picture start code
        out_.Put(uint32_t(tr_++ & 255), 8);
        out_.Put(0x10, 5);  // 1, 0, no split screen, no document camera, no freeze release
        out_.Put(uint32_t(o_.format), 3);
        out_.PutBit(type);
        out_.PutBit(o_.umv);
        out_.PutBit(o_.sac);
        out_.PutBit(o_.ap);
        out_.PutBit(o_.pb);
        out_.Put(uint32_t(qp), 5);
        out_.PutBit(0);  // CPM
        if (o_.pb) {
            out_.Put(1, 3);  // TRB
            out_.Put(0, 2);  // DBQUANT
        }
        out_.PutBit(0);  // PEI
    }

    void IntraMb(const std::map<int, Code>& mcbpc) {
        Put(mcbpc.at(3 << 2));  // intra, no chroma coefficients
        Put(cbpy_.at(0));       // nor luma ones
        for (int b = 0; b < 6; ++b) {
            int dc = rng_.Range(1, 253);
            out_.Put(uint32_t(dc >= 128 ? dc + 1 : dc), 8);  // 0 and 128 are no code
        }
    }

    void PutMvd(int v) {
        int a = v < 0 ? -v : v;
        Put(mvd_.at(a));
        if (a) out_.PutBit(v < 0);
    }

    H263Options o_;
    Rng rng_;
    Bits out_;
    int mbw_ = 0, mbh_ = 0, tr_ = 0;
    std::map<int, Code> mcbpcIntra_, mcbpcInter_, cbpy_, mvd_;
};

}  // namespace m4vtest
