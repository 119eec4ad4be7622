// The sources writer's text: one line a source, in columns.

#include <gtest/gtest.h>

#include <velmora/gradient.h>
#include "sources/sources_writer.h"

namespace {

TEST(SourcesWriter, TextIsOneLineASourceInColumns)
{
   EXPECT_EQ(velmora::sources_text({{GS_POINT, 320, 240, 0, 0, 255, 500},
                                    {GS_AMBIENT, 40, 0, 255, 255, 255, 0},
                                    {GS_HLINE, 0, -12, 1, 22, 255, 3},
                                    {GS_VLINE, 7, 0, 9, 9, 9, 1234567},
                                    {-5, 1, 2, 3, 4, 5, 6}}),
             "# velmora gradient: one source a line, KIND X Y R G B RADIUS;\n"
             "# the last line is applied first.\n"
             "point     320   240   0   0 255   500\n"
             "ambient    40     0 255 255 255     0\n"
             "hline       0   -12   1  22 255     3\n"
             "vline       7     0   9   9   9 1234567\n"
             "-5          1     2   3   4   5     6\n");
}

} // namespace
