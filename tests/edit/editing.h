// The editor as most tests of its actions start it: without a window, with
// no sources on a 320x240 canvas, driven by the mouse's routing and the key
// table as the window drives them. A click is a press and a release of the
// left button.
#ifndef VELMORA_TESTS_EDIT_EDITING_H
#define VELMORA_TESTS_EDIT_EDITING_H

#include <gtest/gtest.h>

#include "edit/editor.h"
#include "edit/mouse_routing.h"

const velmora::SOURCE WHITE_POINT_AT_100_80 = {GS_POINT, 100, 80, 255, 255, 255, 160};

struct Editing : ::testing::Test {
   EDITOR e;
   void SetUp() override { start_editor(&e, {}, "", 320, 240); }
   void click(int x, int y)
   {
      press_left(&e, x, y);
      release_left(&e);
   }
};

#endif // VELMORA_TESTS_EDIT_EDITING_H
