// The sources writer's text: one line a source, in columns, with the
// fall-off curve's name where it is not linear.

#include <gtest/gtest.h>

#include <velmora/gradient.h>
#include "sources/sources_writer.h"

namespace {

// The whole text is compared at once, so a changed column width, header line or order of sources
// fails here. Rows come out in the order given, and the two header lines start with #, which the
// sources reader skips as comments.
TEST(SourcesWriter, TextIsOneLineASourceInColumns)
{
   // The kind is padded on the right to 7 characters, X, Y and RADIUS on the left to 5, the
   // colours to 3. These are minimum widths: 1234567 is written whole and pushes its line out. The
   // kind -5 has no name, so its number stands there. The last source names the linear curve
   // outright and still gets no eighth field.
   EXPECT_EQ(velmora::sources_text({{GS_POINT, 320, 240, 0, 0, 255, 500},
                                    {GS_AMBIENT, 40, 0, 255, 255, 255, 0},
                                    {GS_HLINE, 0, -12, 1, 22, 255, 3},
                                    {GS_VLINE, 7, 0, 9, 9, 9, 1234567},
                                    {-5, 1, 2, 3, 4, 5, 6},
                                    {GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SMOOTH},
                                    {GS_HLINE, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SHARP},
                                    {GS_VLINE, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_SOFT},
                                    {GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_LIGHT},
                                    {GS_POINT, 1, 2, 3, 4, 5, 6, GRADIENT_CURVE_LINEAR}}),
             "# velmora gradient: one source a line, KIND X Y R G B RADIUS [CURVE];\n"
             "# the last line is applied first.\n"
             "point     320   240   0   0 255   500\n"
             "ambient    40     0 255 255 255     0\n"
             "hline       0   -12   1  22 255     3\n"
             "vline       7     0   9   9   9 1234567\n"
             "-5          1     2   3   4   5     6\n"
             "point       1     2   3   4   5     6 smooth\n"
             "hline       1     2   3   4   5     6 sharp\n"
             "vline       1     2   3   4   5     6 soft\n"
             "point       1     2   3   4   5     6 light\n"
             "point       1     2   3   4   5     6\n");
}

} // namespace
