#include "bindings/curve_gallery.h"

// Made for 640 x 480: the points' reaches overlap, so that the curves' weights
// add up, and every curve is on a point and on a line.
const std::vector<CurveGallery> CURVE_GALLERIES = {
   {"curves-points",
    {
       {GS_AMBIENT, 15, 0, 255, 255, 255, 0},
       {GS_POINT, 64, 240, 255, 64, 0, 150, GRADIENT_CURVE_LINEAR},
       {GS_POINT, 192, 240, 255, 64, 0, 150, GRADIENT_CURVE_SMOOTH},
       {GS_POINT, 320, 240, 255, 64, 0, 150, GRADIENT_CURVE_SHARP},
       {GS_POINT, 448, 240, 255, 64, 0, 150, GRADIENT_CURVE_SOFT},
       {GS_POINT, 576, 240, 255, 64, 0, 150, GRADIENT_CURVE_LIGHT},
    }},
   {"curves-lines",
    {
       {GS_AMBIENT, 30, 0, 40, 40, 90, 0},
       {GS_HLINE, 0, 80, 200, 0, 40, 120, GRADIENT_CURVE_SMOOTH},
       {GS_HLINE, 0, 400, 0, 180, 60, 140, GRADIENT_CURVE_SHARP},
       {GS_VLINE, 120, 0, 220, 200, 0, 110, GRADIENT_CURVE_SOFT},
       {GS_VLINE, 520, 0, 0, 120, 255, 130, GRADIENT_CURVE_LIGHT},
       {GS_VLINE, 320, 0, 90, 90, 90, 60, GRADIENT_CURVE_LINEAR},
       {GS_POINT, 320, 240, 255, 255, 255, 260, GRADIENT_CURVE_LIGHT},
       {GS_POINT, 200, 360, 255, 0, 255, 170, GRADIENT_CURVE_SOFT},
       {GS_POINT, 460, 120, 0, 255, 0, 190, GRADIENT_CURVE_SHARP},
       {GS_POINT, 0, 0, 255, 160, 40, 400, GRADIENT_CURVE_SMOOTH},
       {GS_POINT, 600, 440, 30, 60, 90, 0, GRADIENT_CURVE_SOFT}, // radius 0: one pixel
    }},
};
