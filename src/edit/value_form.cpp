/*
 * Turns a source into editable text and back. open_form() copies the selected source into the form
 * and remembers its index; the key handlers then touch only the text and the focus. form_apply()
 * sends the text through read_form() and changes the document only if every field reads.
 * open_form() has to come first, as the other calls work on the fields, focus and target it sets.
 */
#include "edit/value_form.h"

#include "edit/colour.h"
#include "edit/editor_actions.h"
#include "sources/source_kinds.h"

#include <cctype>
#include <climits>
#include <cstdlib>

using velmora::SOURCE;

namespace {

// The longest text a field takes: more than any whole number or colour needs.
const std::size_t FIELD_LENGTH = 24;

std::string trimmed(const std::string &text)
{
   const std::string::size_type first = text.find_first_not_of(' ');
   return first == std::string::npos ? "" : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool read_int(const std::string &text, long long lowest, long long highest, int *value)
{
   const std::string t = trimmed(text);
   // An int needs 11 characters at most (-2147483648), so the limit of 12 refuses no plain int and
   // keeps strtoll() below from overflowing.
   if (t.empty() || t.size() > 12)
      return false;
   std::size_t digits = (t[0] == '-' || t[0] == '+') ? 1 : 0;
   if (digits == t.size())
      return false;
   for (std::size_t i = digits; i < t.size(); i++)
      if (!std::isdigit((unsigned char)t[i]))
         return false;
   const long long v = std::strtoll(t.c_str(), nullptr, 10);
   if (v < lowest || v > highest)
      return false;
   *value = int(v);
   return true;
}

// A name is tried first, then a whole number, so a kind without a name, which fill_fields() writes
// as its number, reads back unchanged.
bool read_kind(const std::string &text, int *kind)
{
   const std::string t = trimmed(text);
   return velmora::source_kind_named(t.data(), t.size(), kind) || read_int(t, INT_MIN, INT_MAX, kind);
}

bool read_curve(const std::string &text, int *curve)
{
   const std::string t = trimmed(text);
   return velmora::source_curve_named(t.data(), t.size(), curve);
}

// Falls back to a point while the kind is half typed, so that form_label() has a label to give at
// every keystroke.
int typed_kind(const VALUE_FORM &form)
{
   int kind = GS_POINT;
   return read_kind(form.fields[FORM_KIND], &kind) ? kind : GS_POINT;
}

void fill_fields(VALUE_FORM *form, const SOURCE &s)
{
   const char *name = velmora::source_kind_name(s.kind);
   form->fields[FORM_KIND] = name ? name : std::to_string(s.kind);
   form->fields[FORM_X] = std::to_string(s.x);
   form->fields[FORM_Y] = std::to_string(s.y);
   form->fields[FORM_COLOUR] = hex_text({s.r, s.g, s.b});
   form->fields[FORM_RADIUS] = std::to_string(s.radius);
   const char *curve = velmora::source_curve_name(s.curve);
   form->fields[FORM_CURVE] = curve ? curve : std::to_string(s.curve);
}

} // namespace

const char *form_label(const VALUE_FORM &form, int field)
{
   const int kind = typed_kind(form);
   switch (field) {
   case FORM_KIND: return "kind";
   case FORM_X: return kind == GS_AMBIENT ? "intensity %" : kind == GS_HLINE ? "x (ignored)" : "x";
   case FORM_Y: return kind == GS_AMBIENT || kind == GS_VLINE ? "y (ignored)" : "y";
   case FORM_COLOUR: return "colour";
   case FORM_RADIUS: return kind == GS_AMBIENT ? "radius (ignored)" : "radius";
   default: return "curve";
   }
}

// *wrong is set before each check, so an early return already names the field. The values gather
// in a local source, and *source is written only at the end: after a failure it is as the caller
// left it.
std::string read_form(const VALUE_FORM &form, SOURCE *source, int *wrong)
{
   SOURCE s{};
   const std::string *f = form.fields;
   *wrong = FORM_KIND;
   if (!read_kind(f[FORM_KIND], &s.kind))
      return "kind: ambient, point, hline, vline or a whole number";
   *wrong = FORM_X;
   // The kind must be read before this, as it sets the range: 150 is a valid x for a point but too
   // much for an ambient light's intensity.
   if (s.kind == GS_AMBIENT ? !read_int(f[FORM_X], 0, 100, &s.x) : !read_int(f[FORM_X], INT_MIN, INT_MAX, &s.x))
      return s.kind == GS_AMBIENT ? "intensity: a whole number from 0 to 100" : "x: a whole number";
   *wrong = FORM_Y;
   // Checked for every kind, even where the label says "(ignored)": an empty y is refused for
   // ambient light too.
   if (!read_int(f[FORM_Y], INT_MIN, INT_MAX, &s.y))
      return "y: a whole number";
   *wrong = FORM_COLOUR;
   COLOUR colour;
   if (!read_colour(f[FORM_COLOUR], &colour))
      return "colour: #RRGGBB, or R G B from 0 to 255";
   s.r = colour.r;
   s.g = colour.g;
   s.b = colour.b;
   *wrong = FORM_RADIUS;
   if (!read_int(f[FORM_RADIUS], 0, INT_MAX, &s.radius))
      return "radius: a whole number, 0 or more";
   *wrong = FORM_CURVE;
   if (!read_curve(f[FORM_CURVE], &s.curve))
      return "curve: linear, smooth, sharp, soft or light";
   if (s.kind == GS_AMBIENT && s.curve != GRADIENT_CURVE_LINEAR) // the engine and the file refuse it
      return "curve: linear only, as ambient light has no fall-off";
   *source = s;
   return "";
}

void open_form(VALUE_FORM *form, EDITING *e)
{
   begin_action(e);
   if (e->selected == NO_SOURCE) {
      say(e, "no source selected: select one (click its handle, or PgUp PgDn) to type its values");
      return;
   }
   e->help_shown = false;
   *form = VALUE_FORM();
   form->open = true;
   // Kept because form_apply() changes this source, whatever is selected by then.
   form->target = e->selected;
   form->left = EDGE_INSET;
   form->top = EDGE_INSET;
   fill_fields(form, e->document.sources[e->selected]);
}

void close_form(VALUE_FORM *form)
{
   form->open = false;
}

// Takes printable ASCII only, one byte a character, which lets form_erase() remove the last byte;
// other keys and text past FIELD_LENGTH are dropped.
void form_type(VALUE_FORM *form, int character)
{
   std::string &field = form->fields[form->focus];
   if (character >= 32 && character < 127 && field.size() < FIELD_LENGTH)
      field += char(character);
}

void form_erase(VALUE_FORM *form)
{
   std::string &field = form->fields[form->focus];
   if (!field.empty())
      field.pop_back();
}

void form_next_field(VALUE_FORM *form, int direction)
{
   // Adding FORM_FIELDS - 1 steps back without a negative remainder: from field 0, (0 + 6 + 5) % 6
   // = 5, the last field.
   form->focus = (form->focus + FORM_FIELDS + (direction > 0 ? 1 : FORM_FIELDS - 1)) % FORM_FIELDS;
}

void form_apply(VALUE_FORM *form, EDITING *e)
{
   begin_action(e);
   SOURCE source;
   int wrong = FORM_KIND;
   const std::string problem = read_form(*form, &source, &wrong);
   if (!problem.empty()) {
      form->problem = problem;
      form->focus = wrong;
      return;
   }
   change_source(&e->document, form->target, source);
   select_source(e, form->target);
   // Clears only the open flag, so target still holds for the message, which counts sources from
   // 1.
   close_form(form);
   say(e, "source " + std::to_string(form->target + 1) + ": " + describe_source(source));
}

void form_press(VALUE_FORM *form, EDITING *e, int x, int y)
{
   begin_action(e);
   const int rx = x - form->left, ry = y - form->top;
   if (rx < 0 || ry < 0 || rx >= FORM_WIDTH || ry >= FORM_HEIGHT) {
      close_form(form);
      return;
   }
   // ry 0 to 13 gives -1 (the title), 14 to 27 gives field 0, and 98 and up gives 6 or more, the
   // lines for what is wrong; there the focus stays.
   const int line = ry / FORM_LINE_HEIGHT - 1; // below the title
   if (line >= 0 && line < FORM_FIELDS)
      form->focus = line;
}
