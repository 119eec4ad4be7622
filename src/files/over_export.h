// Light laid over a PNG picture, or written alone as a transparent layer, as
// a PNG file, streamed as export_image() streams the light alone: the
// picture's rows are read band by band, in order, as the bands are made;
// each band is blended with render_gradient_over() (or made with
// render_gradient_layer()) by whichever thread takes it, at the band's own
// plane rows, so that the dither follows the plane and the bytes are the
// same on any number of threads; then compressed and written in order.
// Memory grows with the width and the threads, never with the height.
//
// The file is RGB where the picture has no alpha, RGBA where it has and for
// a layer; 8 or 16 bits a channel as settings.depth says. export_image()
// comes here where EXPORT_SETTINGS::picture or ::layer is set.
#ifndef VELMORA_OVER_EXPORT_H
#define VELMORA_OVER_EXPORT_H

#include "files/image_export.h"

#include <string>

namespace velmora {

// The blends by name, as both programs take them: "add", "multiply",
// "screen" (GRADIENT_BLEND_ADD ...), in any case. False for another name.
bool blend_named(const std::string &name, int *blend);

// The blend's name, "?" for none of the three.
const char *blend_name(int blend);

// The file's values a pixel: 4 (RGBA) for a layer or a picture with alpha,
// else 3.
int over_result_values(const EXPORT_SETTINGS &settings);

// What export_over() takes at most for a list of `sources` sources, in
// bytes: the bands of the result (band_memory()), the picture's rows of
// each band held and those carried to the next one, the reader's own, the
// blending calls of the threads at work, and the PNG encoder's.
std::uint64_t over_export_memory(const EXPORT_SETTINGS &settings, std::uint64_t sources);

// Renders the light over the picture (or as a layer) and writes the PNG
// file to the sink. Returns "" or what went wrong; where the picture could
// not be read, that is settings.picture->problem() too. The picture must
// be opened and none of its rows read, of the settings' width and height.
std::string export_over(const GRADIENT_LIST &list, const EXPORT_SETTINGS &settings, BYTE_SINK &sink);

} // namespace velmora

#endif // VELMORA_OVER_EXPORT_H
