// The frames the demonstration is meant to show, composed from the tests' own
// copy of the five examples (support/expected_examples.h) and this file's of
// where the texts go, rendered with the engine and Allegro's text functions on
// memory bitmaps. They are kept apart from the program's own tables on
// purpose: a changed example or text position in the program makes the tests
// that compare with these frames fail.
#ifndef VELMORA_TESTS_EXPECTED_FRAMES_H
#define VELMORA_TESTS_EXPECTED_FRAMES_H

#include <vector>

#include "support/velmora_process.h"

struct BITMAP;

// A text and the cells it covers at 640x480 with the 8x8 font: left, top, right, bottom.
struct Text {
   const char *text;
   int left, top, right, bottom;
};
extern const Text BUSY, NEXT, QUIT;

// A bitmap's pixels as a frame.
Frame frame_of(BITMAP *bmp);

// Renders example n (1-based) into bmp, as the program renders into its back
// buffer, without its source number `missing` (1-based) if one is given.
void render_example(BITMAP *bmp, int n, int missing = 0);

// Draws a text in black at its place, over a background colour or -1.
void draw_text(BITMAP *bmp, const Text &t, int background);

// Example n with its prompts: both for examples 1 to 4, only the quit prompt for 5.
Frame example_frame(int n, int missing_source = 0);

// The busy screen at 640x480.
Frame busy_frame();

#endif // VELMORA_TESTS_EXPECTED_FRAMES_H
