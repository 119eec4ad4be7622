// The demonstration itself: the examples shown one after another, and the key waits.
#ifndef VELMORA_SEQUENCE_H
#define VELMORA_SEQUENCE_H

#include <velmora/gradient.h>

struct BITMAP;

// Waits until the key with this scancode has been seen down and then up again;
// if it is already down, waits only for its release. Spins without sleeping.
void wait_for_key_tap(int scancode);

// Runs the demonstration on the screen, rendering into the back buffer with the
// given list, and returns once Esc has been pressed and released.
void run_example_sequence(BITMAP *backbuffer, GRADIENT_LIST *list);

#endif // VELMORA_SEQUENCE_H
