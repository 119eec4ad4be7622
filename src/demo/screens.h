// What the demonstration draws on the screen besides the gradients.
#ifndef VELMORA_SCREENS_H
#define VELMORA_SCREENS_H

// Shown while a picture is computed: a white screen crossed by two black
// diagonals, with "caculating on backbuffer (stand by...)" on white in the middle.
void draw_busy_screen(void);

// Draws the prompts over the picture on the screen, in black with the picture
// showing between the letters: the step prompt if show_next is non-zero, the
// quit prompt below it if show_quit is non-zero.
void draw_prompts(int show_next, int show_quit);

#endif // VELMORA_SCREENS_H
