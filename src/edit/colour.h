// Colours as the editor shows and takes them: 8-bit red, green and blue;
// "#RRGGBB" text; and hue, saturation and value for the colour picker, all
// in whole numbers (hue 0..359 degrees, saturation and value 0..255), so
// that a colour converts the same way every time.
#ifndef VELMORA_EDIT_COLOUR_H
#define VELMORA_EDIT_COLOUR_H

#include <string>

struct COLOUR {
   int r = 0, g = 0, b = 0;
};

bool operator==(const COLOUR &a, const COLOUR &b);

struct HSV_COLOUR {
   int h = 0, s = 0, v = 0;
};

// "#3A7BD5".
std::string hex_text(const COLOUR &colour);

// Reads "#RRGGBB" or "RRGGBB" (either case, spaces around allowed) or three
// whole numbers 0..255, "R G B". Returns false for anything else.
bool read_colour(const std::string &text, COLOUR *colour);

COLOUR rgb_of(const HSV_COLOUR &colour);

// The hue, saturation and value of a colour. A grey has no hue of its own
// and a black no saturation: `hint`'s are kept for them, so that the picker
// does not jump while the value or the saturation is taken to 0.
HSV_COLOUR hsv_of(const COLOUR &colour, const HSV_COLOUR &hint = {});

#endif // VELMORA_EDIT_COLOUR_H
