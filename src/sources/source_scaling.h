// Scaling a list of sources for a larger (or smaller) picture, by one exact
// rule: a factor is a fraction p / q of whole numbers, and each position and
// radius v becomes v * p / q rounded half away from zero, worked out in
// 128-bit integers, so that nothing is rounded before that last step (45 at
// 0.7 is 31.5, so 32; in doubles it would be 31.499..., so 31). Positions may then
// move by an offset (a picture's centring). What a kind ignores is left alone
// (a horizontal line's X, a vertical line's Y), and so is everything of an
// ambient source: its X is an intensity, not a position. Colours and fall-off
// curves never change.
#ifndef VELMORA_SOURCE_SCALING_H
#define VELMORA_SOURCE_SCALING_H

#include "sources/source.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velmora {

// The largest numerator or denominator of a factor: v * p, with v an int,
// stays far inside 128 bits.
const std::int64_t MAX_SCALE_TERM = 1000000000000000000; // 10^18

// A positive factor p / q, in lowest terms, each 1 .. MAX_SCALE_TERM.
struct SCALE_FACTOR {
   std::int64_t p = 1, q = 1;
};

// p / q in lowest terms; p and q from 1 to MAX_SCALE_TERM.
SCALE_FACTOR scale_factor(std::int64_t p, std::int64_t q);

// The number a decimal text writes ("1.5", "0.3", "+25e-2", ".5"; digits
// with an optional point and exponent), exactly, as a fraction in lowest
// terms: 3/2, 3/10, 1/4, 1/2. False for any other text, for zero, and where
// the numerator or the denominator is beyond MAX_SCALE_TERM
// (*within_terms, if given, tells that last case from the others).
bool decimal_scale_factor(const std::string &text, SCALE_FACTOR *factor, bool *within_terms = nullptr);

// value * p / q rounded half away from zero, exactly. False when it lies
// outside lowest .. highest (and *scaled is left alone).
bool scale_exactly(int value, SCALE_FACTOR factor, std::int64_t lowest, std::int64_t highest,
                   std::int64_t *scaled);

// The factor as messages show it: "3", "0.7", "1e+09" (printf's %g).
std::string scale_factor_text(SCALE_FACTOR factor);

// How a list is scaled: by the factor, and positions then moved by dx, dy.
struct SOURCE_SCALING {
   SCALE_FACTOR factor;
   std::int64_t dx = 0, dy = 0;
};

// How a design of design_w x design_h pixels fits a box of box_w x box_h
// (each at least 1): scaled uniformly by p / q, the smaller of box_w /
// design_w and box_h / design_h in lowest terms, each side by scale_exactly(),
// and centred: moved by floor((box side - scaled side) / 2) across and down.
SOURCE_SCALING fit_scaling(int design_w, int design_h, int box_w, int box_h);

// Scales what positions and sizes the sources have. Returns "" or, when a
// result would not fit an int, what does not fit ("X 2000000000 scaled by 3
// is beyond the range of an int"), leaving the sources as they were; *which
// (if given) is then that source's index.
std::string scale_sources(std::vector<SOURCE> *sources, const SOURCE_SCALING &scaling,
                          std::size_t *which = nullptr);

} // namespace velmora

#endif // VELMORA_SOURCE_SCALING_H
