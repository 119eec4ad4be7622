// What render() and example() refuse, and with which error: never a crash,
// never a picture of something else. A curve is refused for the reason the
// sources reader gives for the same mistake in a text.
import { test } from "node:test";
import assert from "node:assert/strict";

import createVelmora, { SourcesError } from "../index.mjs";

const v = await createVelmora();
const POINT = ["point", 5, 5, 255, 0, 0, 10];
const size = { width: 4, height: 4 };

// [what, sources, options, error, words its message has]
const BAD_CALLS = [
  ["sources not a list", 5, size, TypeError, "sources"],
  ["sources a string", "point 1 2 3 4 5 6", size, TypeError, "sources"],
  ["no sources at all", undefined, size, TypeError, "sources"],
  ["a source of six fields", [POINT.slice(0, 6)], size, RangeError, "sources[0] has 6 fields"],
  ["a source of nine fields", [POINT, [...POINT, "smooth", 1]], size, RangeError, "sources[1] has 9 fields"],
  ["a curve of no name", [[...POINT, "bright"]], size, RangeError,
   "sources[0]: unknown curve 'bright' (use linear, smooth, sharp, soft or light)"],
  ["a curve code past the last", [POINT, [...POINT, 5]], size, RangeError, "sources[1]: unknown curve '5'"],
  ["a curve on ambient light", [{ kind: "ambient", x: 40, y: 0, r: 1, g: 2, b: 3, radius: 0, curve: "smooth" }], size,
   RangeError, "sources[0]: ambient light has no fall-off: no CURVE on an ambient line"],
  ["a curve that is null", [{ kind: "point", x: 1, y: 1, r: 1, g: 1, b: 1, radius: 1, curve: null }], size, TypeError,
   "sources[0].curve"],
  ["a fractional curve", [[...POINT, 1.5]], size, TypeError, "sources[0].curve"],
  ["a curve that is true", [[...POINT, true]], size, TypeError, "sources[0].curve"],
  ["a source that is a number", [7], size, TypeError, "sources[0]"],
  ["a source that is null", [POINT, null], size, TypeError, "sources[1]"],
  ["a kind of no name", [["star", ...POINT.slice(1)]], size, RangeError, "'star'"],
  ["an object without a radius", [{ kind: "point", x: 1, y: 1, r: 1, g: 1, b: 1 }], size, TypeError, "sources[0].radius"],
  ["a fractional x", [["point", 1.5, ...POINT.slice(2)]], size, TypeError, "sources[0].x"],
  ["a y given as text", [["point", 1, "2", ...POINT.slice(3)]], size, TypeError, "sources[0].y"],
  ["a radius beyond 32 bits", [[...POINT.slice(0, 6), 2 ** 31]], size, RangeError, "sources[0].radius"],
  ["a red of NaN", [["point", 1, 1, NaN, 0, 0, 1]], size, TypeError, "sources[0].r"],
  ["options that are null", [POINT], null, TypeError, "options must be an object"],
  ["options that are a number", [POINT], 640, TypeError, "options must be an object"],
  ["no width", [POINT], { height: 4 }, TypeError, "width"],
  ["a negative height", [POINT], { width: 4, height: -1 }, RangeError, "negative"],
  ["a fractional width", [POINT], { width: 4.5, height: 4 }, TypeError, "width"],
  ["a width beyond 32 bits", [POINT], { width: 2 ** 31, height: 1 }, RangeError, "width"],
  ["a right edge past 2^31 - 1", [POINT], { width: 2, height: 1, left: 2 ** 31 - 2 }, RangeError, "2^31"],
  ["a bottom edge past 2^31 - 1", [POINT], { width: 1, height: 5, top: 2 ** 31 - 1 }, RangeError, "2^31"],
  ["a picture too big for memory", [POINT], { width: 2 ** 30, height: 2 ** 30 }, RangeError, "memory"],
  ["a depth of no mode", [POINT], { ...size, depth: 12 }, RangeError, "depth 12"],
  ["a depth as text", [POINT], { ...size, depth: "8" }, TypeError, "depth"],
  ["dither as a number", [POINT], { ...size, dither: 1 }, TypeError, "dither"],
  ["a light of no name", [POINT], { ...size, light: "Lineal" }, RangeError, '"Lineal"'],
  ["an output of the wrong length", [POINT], { ...size, output: new Uint8ClampedArray(4 * 4 * 3) }, RangeError, "output"],
  ["an output of the wrong type", [POINT], { ...size, output: new Float32Array(4 * 4 * 4) }, TypeError, "output"],
  ["an 8-bit output at depth 16", [POINT], { ...size, depth: 16, output: new Uint8ClampedArray(4 * 4 * 3) }, TypeError, "output"],
  ["an output that is a plain array", [POINT], { ...size, output: new Array(4 * 4 * 4) }, TypeError, "output"],
  ["a light that is an Object method", [POINT], { ...size, light: "toString" }, RangeError, '"toString"'],
];

test("render refuses", async (t) => {
  for (const [what, sources, options, error, words] of BAD_CALLS)
    await t.test(what, () => {
      assert.throws(() => v.render(sources, options), (e) => {
        assert.ok(e instanceof error, `${e.name}: ${e.message}`);
        assert.ok(e.message.includes(words), e.message);
        return true;
      });
    });
});

// [a source, a line of a sources text with the same mistake]
const CURVE_MISTAKES = [
  [[...POINT, "bright"], "point 5 5 255 0 0 10 bright"],
  [["Ambient", 40, 0, 1, 2, 3, 0, "Smooth"], "Ambient 40 0 1 2 3 0 Smooth"],
  [{ kind: 0, x: 40, y: 0, r: 1, g: 2, b: 3, radius: 0, curve: 4 }, "ambient 40 0 1 2 3 0 light"],
  [[...POINT, 9], "point 5 5 255 0 0 10 9"],
  // Quoted as the reader quotes: at most 40 bytes, all but printable ASCII escaped.
  [["hline", 1, 2, 3, 4, 5, 6, "x".repeat(50)], `hline 1 2 3 4 5 6 ${"x".repeat(50)}`],
  [["vline", 1, 2, 3, 4, 5, 6, "s\\oft\u00e9"], "vline 1 2 3 4 5 6 s\\oft\u00e9"],
];

test("curve mistakes give the reader's reason", () => {
  for (const [source, line] of CURVE_MISTAKES) {
    let reason;
    assert.throws(() => v.parseSources(line), (e) => {
      reason = e.reason;
      return e instanceof SourcesError;
    });
    assert.throws(() => v.render([POINT, source], size), (e) => {
      assert.equal(e.message, `sources[1]: ${reason}`);
      return e instanceof RangeError;
    }, line);
  }
});

test("the engine still renders after refusing", () => {
  const before = v.render([POINT], size);
  for (const [, sources, options] of BAD_CALLS) assert.throws(() => v.render(sources, options));
  assert.deepEqual(v.render([POINT], size), before);
});

test("modes this build lacks are refused, the classic one is listed first", () => {
  const modes = v.modes();
  assert.deepEqual(modes[0], { depth: 8, dither: false, light: "srgb" });
  for (const depth of [8, 16])
    for (const dither of [false, true])
      for (const light of ["srgb", "linear"]) {
        const options = { width: 3, height: 2, depth, dither, light };
        if (modes.some((m) => m.depth === depth && m.dither === dither && m.light === light))
          assert.equal(v.render([POINT], options).length, depth === 8 ? 3 * 2 * 4 : 3 * 2 * 3);
        else
          assert.throws(() => v.render([POINT], options), /not a mode this build renders/);
      }
});

test("example refuses what is no example", () => {
  for (const [n, error] of [[0, RangeError], [6, RangeError], [-1, RangeError], [1.5, TypeError], ["1", TypeError]])
    assert.throws(() => v.example(n), error, String(n));
});

test("unknown kind codes go to the engine as they are", () => {
  // Kind 7 has no distance: its colour reaches everywhere. (Components are
  // held to 0..255 as in a sources file: design.test.mjs.)
  const rgba = v.render([[7, 0, 0, 255, 0, 40, 0]], { width: 2, height: 1 });
  assert.deepEqual([...rgba], [255, 0, 40, 255, 255, 0, 40, 255]);
});
