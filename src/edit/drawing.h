// What the window shows, put together in a frame bitmap and copied to the
// screen in one blit, so nothing flickers: the view (the canvas's live
// picture at the view's zoom, beside it the margin), the handles and the
// selected source's reach over it, the status bar below, and the help, the
// colour picker or the value form over everything.
//
// The picture renders on threads of its own (live_picture.h): a frame takes
// whatever it shows at the moment, so the handles and the status bar never
// wait for it, and a new frame is drawn whenever the picture has new pixels.
#ifndef VELMORA_EDIT_DRAWING_H
#define VELMORA_EDIT_DRAWING_H

#include "edit/editor.h"
#include "edit/live_picture.h"
#include "edit/window_layout.h"

#include <cstdint>
#include <memory>
#include <string>

struct BITMAP;

struct VIEW {
   BITMAP *frame = nullptr;               // everything the window shows
   std::unique_ptr<LIVE_PICTURE> picture; // the canvas's picture
   int threads = 1;                       // the picture's rendering threads
   std::uint64_t drawn_generation = ~std::uint64_t(0); // the picture's pixels the last frame showed
   PICTURE_STATUS drawn_status;           // and its status
   std::string title;                     // the window's title as last set
};

// Creates the frame bitmap (32 bits a pixel; Allegro's graphics mode must
// be set) and the picture for the editor's canvas. Returns false when memory
// runs out.
bool create_view(VIEW *view, int window_width, int window_height, const EDITOR &editor, int threads);
void destroy_view(VIEW *view);

// Hands the document's changes to the picture, making a new picture first
// when the canvas has changed its size (another file opened). Returns false
// when the new picture's memory cannot be had (the view then shows none).
bool follow_document(VIEW *view, EDITOR *editor);

// Whether the picture has shown something new since the last frame.
bool picture_changed(const VIEW &view);

// Puts the frame together from the picture and the editor's state, and
// copies it to the screen.
void draw_frame(VIEW *view, const EDITOR &editor);

// Sets the window's title if it has changed.
void show_title(VIEW *view, const EDITOR &editor);

// The picture's colour at a window position (for the eyedropper); false
// where the view shows no canvas.
bool picture_colour_at(const VIEW &view, const EDITOR &editor, int x, int y, COLOUR *colour);

#endif // VELMORA_EDIT_DRAWING_H
