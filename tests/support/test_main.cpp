// Entry of the unit tests: Allegro is started once, without a display.
#include <gtest/gtest.h>

#include "support/memory_bitmaps.h"

int main(int argc, char **argv)
{
   ::testing::InitGoogleTest(&argc, argv);
   ::testing::AddGlobalTestEnvironment(new AllegroWithoutDisplay);
   return RUN_ALL_TESTS();
}
