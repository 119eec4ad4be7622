// The corpus's lists and digests. A digest changes only where the arithmetic
// that gradient.h promises changes: then every one of them is a promise
// broken, to be made again on purpose (scripts/conformance-table.sh prints
// the new ones).

#include "gradient/conformance_corpus.h"

#include "sources/examples.h"

#include <climits>
#include <stdexcept>

namespace velmora {

namespace {

// Holds the conformance corpus as data: the source lists, a table of published digests, and what
// each mode asks of the engine. A row of PICTURES names its list by text and its mode by
// enumerator; corpus_list() resolves the first by comparing names, facts() the second by searching
// MODES, and both throw when nothing matches. The lists are built on the first call of
// corpus_lists() and then shared, while the tables are constants of this file. corpus_markdown()
// joins the three into the published tables. Nothing here renders or hashes: the digests are
// literals, so a change to a list, its size or its place calls for new ones.
const int SIDE = 640, HIGH = 480; // the examples' picture

// The curve gallery: with each curve, a point, a horizontal and a vertical
// line, side by side and overlapping, over dim ambient light.
std::vector<SOURCE> curve_gallery()
{
   // The order of the sources is part of the picture: the ambient light, added first, is applied
   // last.
   std::vector<SOURCE> sources = {{GS_AMBIENT, 15, 0, 60, 80, 160, 0}};
   // This counts through the curves' constants, so they must stay consecutive from LINEAR to
   // LIGHT. c serves both as the curve and as the slot in the picture: slots are 128 columns wide,
   // and five of them fill the 640.
   for (int c = GRADIENT_CURVE_LINEAR; c <= GRADIENT_CURVE_LIGHT; c++) {
      // For c = 1 the point is at column 64 + 128 = 192 with radius 70 + 25 = 95, so it spans
      // columns 97 to 287 and runs into the slots on both sides.
      sources.push_back({GS_POINT, 64 + 128 * c, 120, 255, 150 + 20 * c, 40, 70 + 25 * c, c});
      // The lines are 40 rows apart with radii that overlap: c = 1 lies on row 300 with radius 35,
      // c = 2 on row 340 with radius 40.
      sources.push_back({GS_HLINE, 0, 260 + 40 * c, 20 * c, 200, 255 - 30 * c, 30 + 5 * c, c});
      // Each vertical line stands 24 columns left of its curve's point, so the two are mixed at
      // nearly every distance from either.
      sources.push_back({GS_VLINE, 40 + 128 * c, 0, 200, 40 * c, 90, 50, c});
   }
   return sources;
}

// samples/glow.txt with one curve: the README's gallery.
CORPUS_LIST glow(const char *name, int curve)
{
   // The point is at the centre of 200 x 200 pixels and its radius of 96 ends just inside the
   // edges, so the whole fall of the curve is in the picture. Nothing but the curve differs
   // between these lists.
   return {name, {{GS_POINT, 100, 100, 255, 170, 60, 96, curve}, {GS_AMBIENT, 12, 0, 40, 60, 140, 0}}, 200, 200, 0, 0};
}

// The lists at the ends of what the engine takes.
std::vector<CORPUS_LIST> extreme_lists()
{
   // 2^30 still fits an int with either sign, but two of them add up to 2^31, one more than
   // INT_MAX.
   const int BIG = 1 << 30;
   // After the sources come width, height, left and top. In "plane corner" the columns run from
   // INT_MAX - 48 to INT_MAX - 1, so the column past the end is INT_MAX and still an int; the
   // first point lies on that very column, just outside the picture. Its radius of 1 << 24 is
   // where floats stop holding every whole number. "wide strips" covers columns -1000 to 68999,
   // past 65536, in three rows, and the point at 34000 with radius 40000 spans the whole width.
   return {
      {"radius INT_MAX",
       {{GS_POINT, 20, 10, 255, 128, 7, INT_MAX, GRADIENT_CURVE_SMOOTH},
        {GS_HLINE, 0, 30, 3, 200, 90, INT_MAX},
        {GS_VLINE, -1000000, 0, 40, 40, 250, INT_MAX, GRADIENT_CURVE_LIGHT},
        {GS_POINT, INT_MIN, INT_MAX, 90, 10, 200, INT_MAX, GRADIENT_CURVE_SOFT}},
       64, 40, -7, 3},
      {"components past 2^30",
       {{GS_POINT, 24, 16, INT_MAX, INT_MIN, BIG, 40},
        {GS_HLINE, 0, 5, INT_MIN, BIG, -BIG, 20, GRADIENT_CURVE_SHARP},
        {GS_VLINE, 30, 0, 2147483000, -5, 300, 25},
        {GS_POINT, 10, 30, -300, 1000, INT_MAX - 1, 0}},
       48, 32, 0, 0},
      {"saturating sums",
       {{GS_AMBIENT, 100, 0, INT_MAX, INT_MIN, BIG, 0},
        {GS_AMBIENT, 100, 0, INT_MAX, INT_MIN, BIG, 0},
        {GS_AMBIENT, 90, 0, INT_MAX, INT_MIN, BIG, 0},
        {GS_POINT, 16, 8, INT_MIN, INT_MAX, INT_MIN, 30, GRADIENT_CURVE_LIGHT},
        {GS_HLINE, 0, 12, 255, 255, 255, 9},
        {GS_AMBIENT, 50, 0, -BIG, BIG, INT_MAX, 0}},
       40, 24, 0, 0},
      {"plane corner",
       {{GS_POINT, INT_MAX, INT_MIN, 255, 90, 0, 30},
        {GS_POINT, INT_MAX - 20, INT_MIN + 10, 10, 200, 255, 1 << 24, GRADIENT_CURVE_LIGHT},
        {GS_HLINE, 0, INT_MIN + 12, 0, 255, 0, 6},
        {GS_VLINE, INT_MAX - 40, 0, 255, 0, 255, 5, GRADIENT_CURVE_SMOOTH},
        {9, 0, 0, 20, 20, 20, 0}, // a kind the engine does not know: everywhere, in full
        {GS_AMBIENT, 130, 0, 255, 255, 255, 0}},
       48, 24, INT_MAX - 48, INT_MIN},
      {"wide strips",
       {{GS_AMBIENT, 20, 0, 30, 10, 60, 0},
        {GS_HLINE, 0, 4, 60, 0, 0, 2},
        {GS_VLINE, 65536, 0, 0, 120, 255, 33000, GRADIENT_CURVE_SOFT},
        {GS_POINT, 34000, 6, 255, 200, 100, 40000, GRADIENT_CURVE_SMOOTH}},
       70000, 3, -1000, 5},
   };
}

// Names must be unique, as corpus_list() returns the first match, and must be spelled as in
// PICTURES, which refers to them.
std::vector<CORPUS_LIST> make_lists()
{
   std::vector<CORPUS_LIST> lists;
   // Examples count from 1. One that has no rows in PICTURES would be listed here but have no
   // digest.
   for (int n = 1; n <= EXAMPLE_COUNT; n++)
      lists.push_back({"example " + std::to_string(n), example_sources(n), SIDE, HIGH, 0, 0});
   lists.push_back({"curve gallery", curve_gallery(), SIDE, HIGH, 0, 0});
   lists.push_back(glow("glow linear", GRADIENT_CURVE_LINEAR));
   lists.push_back(glow("glow smooth", GRADIENT_CURVE_SMOOTH));
   lists.push_back(glow("glow sharp", GRADIENT_CURVE_SHARP));
   lists.push_back(glow("glow soft", GRADIENT_CURVE_SOFT));
   lists.push_back(glow("glow light", GRADIENT_CURVE_LIGHT));
   // The temporary vector lives until the loop ends, and push_back copies each list out of it.
   for (CORPUS_LIST &list : extreme_lists())
      lists.push_back(list);
   // Light over a picture: a part of example 2, its edge on the plane's origin.
   lists.push_back({"example 2 over a picture", example_sources(2), 96, 64, -30, 200});
   return lists;
}

using M = CORPUS_MODE;

// The rows' order is that of the published table. Each list has the four plain modes, except the
// last, which has the two OVER modes. CLASSIC and DITHER share a digest for "radius INT_MAX",
// "components past 2^30" and "saturating sums": both give 8-bit codes, and there their bytes
// agree.
const std::vector<CORPUS_PICTURE> PICTURES = {
   {"example 1", M::CLASSIC, "efdcc1652a5e8714264643fd7a0009c6dc2e1c5449e56b6c5cacec604afbbd47"},
   {"example 1", M::FINE_16, "3b0c2d600ad6d79a2be4383a088cce0eaef958b599e5e7b221be6c870407ae77"},
   {"example 1", M::DITHER, "397481f22ab42d13286a9d390e877c4a89f536d7559595aa0c48d0fbbfe832d5"},
   {"example 1", M::LINEAR_16, "ec2a962ba994d7a7e24e3268ca799fecb804c605ae03652e09ec754d938de875"},
   {"example 2", M::CLASSIC, "7a39e84c42baab2056ff08f9e01c725ba4191fe499e8bb9a7290a0555708f088"},
   {"example 2", M::FINE_16, "ee1a608a946060f29080743986fc78eeaaa4f38cdc08a2e7d32ed28ccb63cb1f"},
   {"example 2", M::DITHER, "a9915095f2a35997057ed40c26ef689cfc3282002a3d7538c65c3ac341ae2090"},
   {"example 2", M::LINEAR_16, "c2cdec8484b8d8838251eeb7dc6df7f4c9dbe901b3bf48b8704bfc6db6e02174"},
   {"example 3", M::CLASSIC, "cf21293beef88739e039e432ecf2995bc38081be867c248e139a4eb77b35e353"},
   {"example 3", M::FINE_16, "4d8d7e66def5142883bd9b52aed7254e25a9b4a5e8cc8269fa987bb8c7e72f97"},
   {"example 3", M::DITHER, "3bff15f8d31e03b5216d295d5792f2064ffdb1ff4f6f58961db52845eee5ed21"},
   {"example 3", M::LINEAR_16, "d2cec888a5584e12ec793752b2a88f03bedf38919c34fa0c08102d7283f2fb73"},
   {"example 4", M::CLASSIC, "5e5b0a8e4893834c2e4c56a432e44b907308209d59895d140c6eae2e50a38b8a"},
   {"example 4", M::FINE_16, "fcea6a03f8802ed4e390b680919de8dcda663304471bc0d8b13dc91148d7d51b"},
   {"example 4", M::DITHER, "3950ab881c9259c6df7c129d7e8b7727bf8c3661939d360b98491573914c9548"},
   {"example 4", M::LINEAR_16, "b7381032ef7e5e0e665827fce7545679c1e80655a49209e226d82afbd02eb097"},
   {"example 5", M::CLASSIC, "158118400729d3c16cc96002a82ab4aa7c524e2ddb85bb58b9e5d1ee794de44e"},
   {"example 5", M::FINE_16, "f5b574f08b9e51b49bf0d4d9841a4249679fe08702afaf6c4e8d500c6c184c0a"},
   {"example 5", M::DITHER, "d691aae67042e87de73a8434e0581a89666cd85aa65ac1b9634061b14077d329"},
   {"example 5", M::LINEAR_16, "5fa7ece07cab43b21db0b2dd13321f1cecdfebfa3ef6b0ba001ab4b54caee55c"},
   {"curve gallery", M::CLASSIC, "7f34bb8c8164da6cc61b854bf203e6e1c67218ef6bf717322fd769db52bf89b7"},
   {"curve gallery", M::FINE_16, "a898249785fd87cd09545290ca7cbf349f2683f1ae0b9078989ef0030e937529"},
   {"curve gallery", M::DITHER, "365f593e6663edf89a2119f09ca10d0afb8342ed08ea994992f388179edb6726"},
   {"curve gallery", M::LINEAR_16, "79b0e9f27ad8d66084cbf3d200ac68e00aa57659b724e0c5b6dc204b6676089c"},
   {"glow linear", M::CLASSIC, "6a27a6289d588852d156c3c25eddfe64662103b1ec4995837b70954dac7ed686"},
   {"glow linear", M::FINE_16, "452234765aab80246310b1c6291ac7763f8b1ac8c95c394e1fae3ba977962bc2"},
   {"glow linear", M::DITHER, "d992a3112b32123abb453f29f3c377ce5336267dd7b8167e035016ecf4bf3f1d"},
   {"glow linear", M::LINEAR_16, "ea0c316f70986d99a3d9f6657c9e2b7fdbfb6c071f7101ab1c07cd559c8426ee"},
   {"glow smooth", M::CLASSIC, "cbde94f278ae5590129575ccfd0c4eba42a3655868dbc0391f838db2bfde0762"},
   {"glow smooth", M::FINE_16, "96bc898f4df592795a5c5f741ccca30cadfece525913dbac53877ed364d204fc"},
   {"glow smooth", M::DITHER, "3a24c132d0e36cd3f74f38d1de9a3ec1e82311a1f291f54b6144415f290b7cd9"},
   {"glow smooth", M::LINEAR_16, "30e38223338cb50f042844722bea43058265f1415717af1499b6152870e9f46c"},
   {"glow sharp", M::CLASSIC, "0b56d138fc8fac0dbd0c38bdef3152b45298c590ba75ef23217d673b764460bc"},
   {"glow sharp", M::FINE_16, "45bf8f7a1a621b14ffb833889c158853f0e34fbb1ec99d0efb1e996a9c38b040"},
   {"glow sharp", M::DITHER, "2a04bad6713d3fa86c9822cb08866f9272ce5fd2d43bf8488f6e7e7ae4a66ff1"},
   {"glow sharp", M::LINEAR_16, "b52541ff4d6ccf64c9444b0952a62c6732ab677b4089654315deb92f6bd01542"},
   {"glow soft", M::CLASSIC, "ac655f22da27c193f7237238669a46fa59cf1f31f6c079c5e7e43e6bcdd5cf79"},
   {"glow soft", M::FINE_16, "c759b388cf77ec367a2e0fd02dab4ae2cfb64564b7d06797474082d2f5b96a6b"},
   {"glow soft", M::DITHER, "91297f82755a89110bef6888e6c319b9d2bb35c7119b6c8b34ab80c681228ac1"},
   {"glow soft", M::LINEAR_16, "add17e2ba8d1956048e54a20a0f70d215c575ade990da66143ec1946f0c751a9"},
   {"glow light", M::CLASSIC, "2b776567b84ae33e88a43a42afa532bc3bb9d1d51f5d326a51697bb236e72c49"},
   {"glow light", M::FINE_16, "c5cd760102eb010378af9af57466c5434e3bbef9bb4be59368c39bf1b77e3623"},
   {"glow light", M::DITHER, "a3615fd1280e143ac516719ff348101e7de980c5577441b1aa0c5d87518550df"},
   {"glow light", M::LINEAR_16, "fa549ee2ccbbe1e2d6a7692106b156cd1fe81245981335190c019b3d28a2e03d"},
   {"radius INT_MAX", M::CLASSIC, "76e0f951bd5c81edc9ac764710cc83708588513bf178cedc69183c46fd302512"},
   {"radius INT_MAX", M::FINE_16, "be0e077994a0173893f1e6c31e231a4a0bdf5e08b96b07fdbd16011724cc0631"},
   {"radius INT_MAX", M::DITHER, "76e0f951bd5c81edc9ac764710cc83708588513bf178cedc69183c46fd302512"},
   {"radius INT_MAX", M::LINEAR_16, "2b27ce9e5d99e9380ca476817999df23f6f068ad9c83ff3d1c56200f43935651"},
   {"components past 2^30", M::CLASSIC, "b59e5555bc1e71649df587f6b6b81f57837e2f5ec0ef47625e20eb94a38a8fee"},
   {"components past 2^30", M::FINE_16, "1d24dd735a8dbf543bea3cb28e00eee63bb682bb1ef0b7c5b26cab66c925fca2"},
   {"components past 2^30", M::DITHER, "b59e5555bc1e71649df587f6b6b81f57837e2f5ec0ef47625e20eb94a38a8fee"},
   {"components past 2^30", M::LINEAR_16, "3a697c78c44010230289acba00ae16c708d7cad4ec34cffb36fd805eb023b6be"},
   {"saturating sums", M::CLASSIC, "0a48cb9ef654500b2a0e60d330f2369d6b4d7570e3c55c12f7bc28b6456cc372"},
   {"saturating sums", M::FINE_16, "32113329b57460bd8eab9ee0428cd84230c94a683cc135d6ddf3d73f11ee627e"},
   {"saturating sums", M::DITHER, "0a48cb9ef654500b2a0e60d330f2369d6b4d7570e3c55c12f7bc28b6456cc372"},
   {"saturating sums", M::LINEAR_16, "72c688f355a77b00f598ccaa27f2c00ab0d2c488ad178492ce3d991d06a89ed0"},
   {"plane corner", M::CLASSIC, "68478729831bf78d52ec45893494cfa33ef190812188ce6c11f470ce650617a1"},
   {"plane corner", M::FINE_16, "ad32c931e24f7cfbdfaaa0344d8283aa89b692dc75c70a20017b3156dac942d4"},
   {"plane corner", M::DITHER, "723cc57cba609f4085b8fad76222b9d92590f594f1643826b32d3e8e1afe067e"},
   {"plane corner", M::LINEAR_16, "d0c5d9095d15f9d72f914a4ad07eca8e453e11be5847b7649a5997b409b4d09f"},
   {"wide strips", M::CLASSIC, "05c988efd241ec6c0b629153255b500a5b717c9228f09aa79d4e5ea76d4db391"},
   {"wide strips", M::FINE_16, "689415ebdc166b4228dfcd2994d1aa7509be3562f35c3cb02de45c018a51a1f2"},
   {"wide strips", M::DITHER, "e9244cbec1cc25757033a30cc441223f68d1ff7ce1ad09e236d3d1890217a14e"},
   {"wide strips", M::LINEAR_16, "d1d9ba9bcc45e45a8415c7383affc1cfabbf3cec76c099837df521136dd2e4b4"},
   {"example 2 over a picture", M::OVER_MULTIPLY, "42cf209803689f178d73d0642250f900ea1eb6fa231890953936f6187e2088ce"},
   {"example 2 over a picture", M::OVER_MULTIPLY_16, "a912d76065e04e16b3ec53c595cbbff39ae48ede7f62dd7c4b32ade96684b40c"},
};

// The options alone do not tell modes apart: CLASSIC and OVER_MULTIPLY have the same ones, as do
// FINE_16 and OVER_MULTIPLY_16. Whoever renders a mode therefore needs the two flags as well.
struct MODE_FACTS {
   CORPUS_MODE mode;
   const char *name;
   GRADIENT_OPTIONS options;
   // The width of the result's codes, and whether the light is multiplied over
   // corpus_picture_value()'s picture.
   bool sixteen_bits, over;
};

// Rows are found by their mode, so their order is free, but a new CORPUS_MODE needs a row here or
// facts() throws for it.
const MODE_FACTS MODES[] = {
   {M::CLASSIC, "classic", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, false, false},
   {M::FINE_16, "--depth 16", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, true, false},
   {M::DITHER, "--dither", {GRADIENT_FINE, 1, GRADIENT_LIGHT_SRGB}, false, false},
   {M::LINEAR_16, "--depth 16 --light linear", {GRADIENT_FINE, 0, GRADIENT_LIGHT_LINEAR}, true, false},
   {M::OVER_MULTIPLY, "classic light, multiply", {GRADIENT_CLASSIC, 0, GRADIENT_LIGHT_SRGB}, false, true},
   {M::OVER_MULTIPLY_16, "fine light, multiply, 16 bits", {GRADIENT_FINE, 0, GRADIENT_LIGHT_SRGB}, true, true},
};

// The reference is to an element of MODES, so it and the name in it stay valid as long as the
// program runs.
const MODE_FACTS &facts(CORPUS_MODE mode)
{
   for (const MODE_FACTS &f : MODES)
      if (f.mode == mode)
         return f;
   // Reached for an enumerator without a row, or an integer cast to the enum; no mode stands in as
   // a default.
   throw std::out_of_range("no such corpus mode");
}

// Gives eight digits, leading zeros included, so 0xa becomes "0000000a".
std::string hex32(std::uint32_t v)
{
   static const char DIGITS[] = "0123456789abcdef";
   std::string s;
   // The highest four bits come first: 0x9724439f gives 9 at shift 28, then 7 at shift 24.
   for (int shift = 28; shift >= 0; shift -= 4)
      s += DIGITS[(v >> shift) & 15];
   return s;
}

std::string place(const CORPUS_LIST &list)
{
   std::string s = std::to_string(list.width) + "x" + std::to_string(list.height);
   // The place is left out only when both coordinates are 0: "640x480", but "96x64 at -30, 200".
   if (list.left || list.top)
      s += " at " + std::to_string(list.left) + ", " + std::to_string(list.top);
   return s;
}

} // namespace

// Each CRC belongs to its count, so neither changes without the other. The header's extern
// declaration gives these constants external linkage, which a const at namespace scope would not
// have by itself.
const RANDOM_CHECKSUM SHORT_RANDOM_CHECKSUM = {20000, 0x9724439fu};
const RANDOM_CHECKSUM FULL_RANDOM_CHECKSUM = {1000000, 0xb13c396au};

const std::vector<CORPUS_LIST> &corpus_lists()
{
   // Built once, on the first call, even if several threads make it together. The vector never
   // changes afterwards, so references to its lists stay valid.
   static const std::vector<CORPUS_LIST> lists = make_lists();
   return lists;
}

// The name must match exactly, case and spaces included.
const CORPUS_LIST &corpus_list(const std::string &name)
{
   for (const CORPUS_LIST &list : corpus_lists())
      if (list.name == name)
         return list;
   throw std::out_of_range("the corpus has no list \"" + name + "\"");
}

const std::vector<CORPUS_PICTURE> &corpus_pictures()
{
   return PICTURES;
}

const char *corpus_mode_name(CORPUS_MODE mode)
{
   return facts(mode).name;
}

// A mode's name may hold a comma itself, as in "classic light, multiply", so the result cannot be
// split reliably at commas.
std::string corpus_picture_name(const CORPUS_PICTURE &picture)
{
   return std::string(picture.list) + ", " + corpus_mode_name(picture.mode);
}

GRADIENT_OPTIONS corpus_options(CORPUS_MODE mode)
{
   return facts(mode).options;
}

// This is about the result alone: under OVER_MULTIPLY_16 the picture beneath still has 8-bit
// channels.
bool corpus_mode_16_bits(CORPUS_MODE mode)
{
   return facts(mode).sixteen_bits;
}

bool corpus_mode_over(CORPUS_MODE mode)
{
   return facts(mode).over;
}

std::uint8_t corpus_picture_value(int i, int j, int ch)
{
   // The last pixel of a 96 x 64 picture, (95, 63), has blue (665 + 819 + 170) mod 256 = 1654 mod
   // 256 = 118. The step of 85 keeps a pixel's three channels different from each other, so
   // swapped channels would show.
   return std::uint8_t((i * 7 + j * 13 + ch * 85) % 256);
}

// Throws std::out_of_range if a picture names a list that does not exist. Names go in unescaped,
// so a vertical bar in one would break its row.
std::string corpus_markdown()
{
   std::string md = "| List | Size | Mode | SHA-256 of the pixels |\n|---|---|---|---|\n";
   for (const CORPUS_PICTURE &p : corpus_pictures())
      md += std::string("| ") + p.list + " | " + place(corpus_list(p.list)) + " | " + corpus_mode_name(p.mode) +
            " | `" + p.sha256 + "` |\n";
   // The leading newline leaves a blank line, which ends the first table before the second begins.
   md += "\n| Random lists | CRC-32 |\n|---|---|\n";
   for (const RANDOM_CHECKSUM &c : {SHORT_RANDOM_CHECKSUM, FULL_RANDOM_CHECKSUM})
      md += "| " + std::to_string(c.lists) + " | `" + hex32(c.crc32) + "` |\n";
   return md;
}

} // namespace velmora
