/*
 * Builds a table of faulty inputs, each paired with the exact complaint it must cause. Wording
 * that several complaints share is kept in constants, which the table's entries join with line
 * numbers and offending values. Objects in one source file are initialised in order of definition,
 * so the constants must stay above the table.
 */
#include "support/sources_mistakes.h"

namespace {

// A valid line to put before a faulty one: the expected line number is then 2, which shows that
// lines are counted.
const std::string GOOD = "point 1 2 3 4 5 6\n";
const std::string INT_RANGE = "is not a whole number from -2147483648 to 2147483647";
const std::string KINDS = "(use ambient, point, hline, vline or a number)";
// The count that follows includes the kind itself: "point 1 2 3" has 4 fields.
const std::string FIELDS = "expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), found ";

} // namespace

// Text with a NUL byte needs its length spelled out (31 here), as a string built from a plain
// literal ends at the first NUL. An unknown kind is quoted up to 40 characters and then "...", so
// ten mebibytes of 'z' still give a short message.
const std::vector<SourcesMistake> SOURCES_MISTAKES = {
   {"tooFewFields", "point 1 2 3\n", "1: " + FIELDS + "4"},
   {"tooManyFields", "point 1 2 3 4 5 6 smooth 8\n", "1: " + FIELDS + "9"},
   {"unknownCurve", GOOD + "point 1 2 3 4 5 6 bright\n",
    "2: unknown curve 'bright' (use linear, smooth, sharp, soft or light)"},
   {"curveOnAmbientLight", "ambient 40 0 1 2 3 0 smooth\n",
    "1: ambient light has no fall-off: no CURVE on an ambient line"},
   {"unknownKind", "# a comment\n\nspot 1 2 3 4 5 6\n", "3: unknown kind 'spot' " + KINDS},
   {"notANumber", "point 1 2x 3 4 5 6\n", "1: Y '2x' " + INT_RANGE},
   {"beyondInt", "vline 3000000000 0 1 2 3 4\n", "1: X '3000000000' " + INT_RANGE},
   {"componentOutOfRange", GOOD + "point 1 2 3 256 5 6\n", "2: G 256 is out of range 0..255"},
   {"negativeComponent", "ambient 40 0 -1 0 0 0\n", "1: R -1 is out of range 0..255"},
   {"ambientAbove100", GOOD + "ambient 101 0 1 2 3 0\n", "2: ambient intensity X 101 is out of range 0..100"},
   {"ambientNegative", "0 -5 0 1 2 3 0\n", "1: ambient intensity X -5 is out of range 0..100"},
   {"negativeRadius", "hline 0 5 1 2 3 -1\n", "1: RADIUS -1 is negative"},
   // A NUL byte does not cut a field short: the line is refused.
   {"nulByte", std::string("point 10\0garbage 10 255 0 0 50\n", 31), "1: control character \\x00 is not allowed"},
   {"escapeInAKind", GOOD + "po\x1b[31mint 1 2 3 4 5 6\n", "2: control character \\x1b is not allowed"},
   {"loneCarriageReturn", "point 1 2 3 4 5 6\rpoint 1 2 3 4 5 6\n",
    "1: control character \\x0d is not allowed (lines end with LF or CR LF)"},
   {"byteOrderMarkNotAtTheStart", "\n\xEF\xBB\xBFpoint 1 2 3 4 5 6\n", "2: unknown kind '\\xef\\xbb\\xbfpoint' " + KINDS},
   {"hugeToken", std::string(10 << 20, 'z') + " 1 2 3 4 5 6\n",
    "1: unknown kind '" + std::string(40, 'z') + "...' " + KINDS},
   {"hugeLine", "point" + std::string(5 << 20, ' ') + "1 2 3 4 5 6 linear 8\n", "1: " + FIELDS + "9"},
   {"sizeLineWithoutHeight", "size 640\n", "1: expected 3 fields (size WIDTH HEIGHT), found 2"},
   {"secondSizeLine", "size 64 48\n" + GOOD + "size 64 48\n", "3: a second size line (the first is line 1)"},
};
