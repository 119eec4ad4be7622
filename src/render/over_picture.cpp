/*
 * Ties the --over picture to the options and the export settings. open_over_picture() comes first,
 * since it opens the reader and fixes the output's size; set_over_export() then passes on a
 * pointer to that reader, which must outlive the settings' use.
 */
#include "render/over_picture.h"

#include "common/printable_text.h"
#include "render/picture_size.h"

std::string open_over_picture(OPTIONS *o, velmora::PNG_READER *picture, int *status)
{
   const std::string name = velmora::printable_text(o->over);
   *status = 1;
   std::string problem = picture->open(o->over);
   if (!problem.empty())
      return name + ": " + problem;
   *status = 2;
   // The library blends in linear light what it can decode as sRGB codes.
   if (o->linear && picture->depth() == 16)
      return "--light linear lays light over 8-bit pictures only: " + name + " has 16 bits a channel" + SEE_HELP;
   problem = set_picture_size(picture->width(), picture->height(), o);
   if (problem.empty())
      problem = sixteen_bit_width_problem(*o);
   if (!problem.empty())
      return name + ": " + problem;
   // Makes take_design_size() return early, so that neither a size line nor --scale alters this
   // size.
   o->size_given = true;
   return "";
}

void set_over_export(const OPTIONS &o, velmora::PNG_READER *picture, velmora::EXPORT_SETTINGS *settings)
{
   settings->picture = o.over.empty() ? nullptr : picture;
   settings->blend = o.blend;
   settings->layer = o.alpha;
}
