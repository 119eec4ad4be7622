// The kinds' and the curves' names as the reader takes them: whole names in
// any case, from text that need not end where the name does (a field inside
// a line).

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include <velmora/gradient.h>
#include "sources/source_kinds.h"

namespace {

using velmora::source_kind_name;
using velmora::source_kind_named;

TEST(SourceKinds, EachNameInAnyCaseAndNothingElse)
{
   for (int kind : {GS_AMBIENT, GS_POINT, GS_HLINE, GS_VLINE}) {
      std::string name = source_kind_name(kind);
      for (char &c : name)
         c = char(std::toupper(static_cast<unsigned char>(c)));
      int read = -1;
      EXPECT_TRUE(source_kind_named(name.data(), name.size(), &read)) << name;
      EXPECT_EQ(read, kind) << name;
   }
   const struct {
      const char *text;
      std::size_t length; // of the field: the bytes after it belong to the line
      int kind;           // -1: no kind's name
   } cases[] = {
      {"pointer", 5, GS_POINT}, {"hline 0 5", 5, GS_HLINE}, {"Vline", 5, GS_VLINE},
      {"poin", 4, -1},          {"points", 6, -1},          {"point", 4, -1},
      {"size", 4, -1},          {"", 0, -1},                {"1", 1, -1},
   };
   for (const auto &c : cases) {
      int read = -1;
      EXPECT_EQ(source_kind_named(c.text, c.length, &read), c.kind != -1) << c.text << " " << c.length;
      EXPECT_EQ(read, c.kind) << c.text << " " << c.length << ": left alone when no kind's name";
   }
}

TEST(SourceKinds, EachCurveByNameInAnyCaseAndNothingElse)
{
   const struct {
      const char *text;
      std::size_t length;
      int curve; // -1: no curve's name
   } cases[] = {
      {"linear", 6, GRADIENT_CURVE_LINEAR}, {"Smooth", 6, GRADIENT_CURVE_SMOOTH},
      {"SHARP", 5, GRADIENT_CURVE_SHARP},   {"soft # a comment", 4, GRADIENT_CURVE_SOFT},
      {"lIgHt", 5, GRADIENT_CURVE_LIGHT},   {"lights", 6, -1},
      {"smoot", 5, -1},                      {"", 0, -1},
      {"0", 1, -1},                          {"point", 5, -1},
   };
   for (const auto &c : cases) {
      int read = -1;
      EXPECT_EQ(velmora::source_curve_named(c.text, c.length, &read), c.curve != -1) << c.text;
      EXPECT_EQ(read, c.curve) << c.text << ": left alone when no curve's name";
   }
   const char *const names[] = {"linear", "smooth", "sharp", "soft", "light"};
   for (int curve = GRADIENT_CURVE_LINEAR; curve <= GRADIENT_CURVE_LIGHT; curve++)
      EXPECT_STREQ(velmora::source_curve_name(curve), names[curve]);
   EXPECT_EQ(velmora::source_curve_name(5), nullptr);
   EXPECT_EQ(velmora::source_curve_name(-1), nullptr);
}

} // namespace
