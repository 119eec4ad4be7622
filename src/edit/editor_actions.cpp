// The actions every part of the editor shares: each begins afresh, says
// what it did, and keeps the selection and the brush together.

#include "edit/editor_actions.h"
#include "sources/source_kinds.h"

#include <cstdio>

using velmora::SOURCE;

void say(EDITING *e, const std::string &message, bool problem)
{
   e->message = message;
   e->message_is_problem = problem;
}

void begin_action(EDITING *e)
{
   finish_drag(e);
   e->asked = ASKED::NOTHING;
   say(e, "");
}

void select_source(EDITING *e, std::size_t index)
{
   e->selected = index;
   if (index == NO_SOURCE)
      return;
   const SOURCE &s = e->document.sources[index];
   e->brush.r = s.r;
   e->brush.g = s.g;
   e->brush.b = s.b;
   if (s.kind == GS_AMBIENT)
      e->brush.intensity = s.x;
   else if (has_position(s.kind))
      e->brush.radius = s.radius;
}

void finish_drag(EDITING *e)
{
   if (e->drag.index == NO_SOURCE)
      return;
   if (e->drag.placing)
      finish_placing(&e->document, e->drag.index);
   else
      finish_preview(&e->document, e->drag.index, e->drag.before);
   e->drag = DRAG();
}

namespace {

// The fall-off curve where it is not the usual linear one (", smooth"), as
// a sources file names it only then.
std::string curve_words(const SOURCE &s)
{
   const char *name = velmora::source_curve_name(s.curve);
   if (s.curve == GRADIENT_CURVE_LINEAR || s.kind == GS_AMBIENT)
      return "";
   return std::string(", ") + (name ? std::string(name) : "curve " + std::to_string(s.curve));
}

} // namespace

std::string describe_source(const SOURCE &s)
{
   char text[200];
   const std::string colour = hex_text({s.r, s.g, s.b});
   switch (s.kind) {
   case GS_AMBIENT:
      std::snprintf(text, sizeof text, "ambient %d%%, %s", s.x, colour.c_str());
      break;
   case GS_POINT:
      std::snprintf(text, sizeof text, "point at %d, %d, %s, radius %d", s.x, s.y, colour.c_str(), s.radius);
      break;
   case GS_HLINE:
      std::snprintf(text, sizeof text, "hline at row %d, %s, radius %d", s.y, colour.c_str(), s.radius);
      break;
   case GS_VLINE:
      std::snprintf(text, sizeof text, "vline at column %d, %s, radius %d", s.x, colour.c_str(), s.radius);
      break;
   default:
      std::snprintf(text, sizeof text, "kind %d everywhere, %s", s.kind, colour.c_str());
      break;
   }
   return text + curve_words(s);
}
