// render() over a picture and as a layer gives the C library's bytes
// (render_gradient_over(), render_gradient_layer()): every C result over an
// 8-bit picture (grey, grey and alpha and RGB ones given as the RGBA they
// are) and every layer, in every blend and mode; blends and alpha worked
// out by hand; what is refused, and with which error; and the engine's
// memory staying small, every band in its place, whatever the picture's size.
import { test } from "node:test";
import assert from "node:assert/strict";

import createVelmora from "../index.mjs";
import { cOverCases, firstDifference } from "./c-renders.mjs";

const v = await createVelmora();
const MiB = 2 ** 20;

function optionsOf(c) {
  return { left: c.left, top: c.top, depth: c.depth, dither: c.dither, light: c.light };
}

test("every C result over an 8-bit picture, and every layer, is matched byte for byte", () => {
  const cases = cOverCases().filter((c) => c.blend === "layer" || c.picture.depth === 8);
  assert.deepEqual([...new Set(cases.map((c) => c.picture?.channels ?? "layer"))].sort(), [1, 2, 3, 4, "layer"]);
  assert.deepEqual([...new Set(cases.map((c) => c.blend))].sort(), ["add", "layer", "multiply", "screen"]);
  for (const c of cases) {
    const sources = v.example(c.example);
    const got = c.blend === "layer"
      ? v.render(sources, { width: c.width, height: c.height, alpha: true, ...optionsOf(c) })
      : v.render(sources, { over: { data: c.pictureRgba(), width: c.width, height: c.height }, blend: c.blend,
                            ...optionsOf(c) });
    const expected = c.expected();
    assert.equal(got.constructor, expected.constructor, c.name);
    assert.equal(firstDifference(got, expected), -1, c.name);
  }
});

test("an ImageData-like picture, its bytes as a Uint8Array, width and height given, into an array of one's own", () => {
  const c = cOverCases().find((o) => o.name === "over-rgba8-multiply");
  const data = c.pictureRgba();
  const expected = c.expected();
  const forms = [
    { over: { data, width: c.width, height: c.height, colorSpace: "srgb" } },
    { over: { data: new Uint8Array(data.buffer), width: c.width, height: c.height } },
    { over: { data, width: c.width, height: c.height }, width: c.width, height: c.height },
    { over: { data, width: c.width, height: c.height }, output: new Uint8Array(expected.length).fill(7) },
  ];
  for (const form of forms) {
    const got = v.render(v.example(c.example), { ...form, blend: "Multiply", left: c.left, top: c.top });
    if (form.output) assert.equal(got, form.output);
    assert.equal(firstDifference(got, expected), -1, JSON.stringify(Object.keys(form)));
  }
});

// 40 % of white, g = 102, over 100: add min(i + g, 255), multiply i * g /
// 255, screen i + g - i * g / 255; at depth 16 v * 257, and alpha * 257.
const WHITE_40 = [["ambient", 40, 0, 255, 255, 255, 0]];
const HAND_WORKED = [["add", 202], ["multiply", 40], ["screen", 162], ["SCREEN", 162], [undefined, 202]];

test("blends worked out by hand, the alpha kept", () => {
  const alphas = [0, 1, 128, 255];
  const data = Uint8ClampedArray.from(alphas.flatMap((a) => [100, 100, 100, a]));
  for (const [blend, code] of HAND_WORKED) {
    const over = { data, width: 2, height: 2 };
    assert.deepEqual([...v.render(WHITE_40, { over, blend })], alphas.flatMap((a) => [code, code, code, a]), blend);
    const deep = v.render(WHITE_40, { over, blend, depth: 16 });
    assert.ok(deep instanceof Uint16Array);
    assert.deepEqual([...deep], alphas.flatMap((a) => [code * 257, code * 257, code * 257, a * 257]), blend);
  }
  // Adding over black and multiplying over white give the light's own codes.
  const where = { left: 280, top: 220 };
  const light = v.render(v.example(2), { width: 64, height: 48, ...where });
  const black = new Uint8ClampedArray(64 * 48 * 4).map((_, i) => (i % 4 === 3 ? 255 : 0));
  const white = new Uint8ClampedArray(64 * 48 * 4).fill(255);
  assert.equal(firstDifference(v.render(v.example(2), { over: { data: black, width: 64, height: 48 }, ...where }), light), -1);
  assert.equal(firstDifference(v.render(v.example(2), { over: { data: white, width: 64, height: 48 }, blend: "multiply",
                                                         ...where }), light), -1);
});

test("empty pictures", () => {
  for (const [width, height] of [[0, 0], [0, 3], [4, 0]]) {
    assert.equal(v.render(WHITE_40, { over: { data: new Uint8ClampedArray(0), width, height } }).length, 0);
    assert.equal(v.render(WHITE_40, { width, height, alpha: true }).length, 0);
  }
});

const PICTURE = { data: new Uint8ClampedArray(2 * 2 * 4), width: 2, height: 2 };

// [what, options, error, words its message has]
const BAD_CALLS = [
  ["a picture that is null", { over: null }, TypeError, "over must be a picture { data, width, height }"],
  ["a picture that is bytes alone", { over: new Uint8ClampedArray(16) }, TypeError, "over.data must be RGBA bytes"],
  ["a picture of 16-bit values", { over: { ...PICTURE, data: new Uint16Array(16) } }, TypeError, "over.data"],
  ["a picture of a plain array", { over: { ...PICTURE, data: new Array(16).fill(0) } }, TypeError, "over.data"],
  ["a picture of RGB bytes", { over: { ...PICTURE, data: new Uint8ClampedArray(12) } }, RangeError,
   "over.data holds 12 bytes; a 2 x 2 RGBA picture has 16"],
  ["a picture without a width", { over: { data: PICTURE.data, height: 2 } }, TypeError, "over.width"],
  ["a picture of a fractional height", { over: { ...PICTURE, height: 2.5 } }, TypeError, "over.height"],
  ["a picture of a negative width", { over: { ...PICTURE, width: -2, height: -2 } }, RangeError, "negative"],
  ["a width not the picture's", { over: PICTURE, width: 3 }, RangeError,
   "width is 3, but the picture under the light (over) is 2 wide"],
  ["a height not the picture's", { over: PICTURE, height: 1 }, RangeError, "is 2 high"],
  ["a blend of no name", { over: PICTURE, blend: "overlay" }, RangeError, 'blend is "overlay"; use "add", "multiply" or "screen"'],
  ["a blend by code", { over: PICTURE, blend: 1 }, TypeError, "blend must be"],
  ["a blend that is an Array method", { over: PICTURE, blend: "map" }, RangeError, 'blend is "map"'],
  ["a blend without a picture", { width: 2, height: 2, blend: "multiply" }, TypeError, "give one as over"],
  ["a layer over a picture", { over: PICTURE, alpha: true }, TypeError, "it takes no picture"],
  ["a dithered layer", { width: 2, height: 2, alpha: true, dither: true }, RangeError, "never dithered"],
  ["alpha as a number", { width: 2, height: 2, alpha: 1 }, TypeError, "alpha must be true or false"],
  ["an output of RGB at depth 16", { over: PICTURE, depth: 16, output: new Uint16Array(12) }, RangeError, "output"],
  ["an output of RGB for a 16-bit layer", { width: 2, height: 2, alpha: true, depth: 16, output: new Uint16Array(12) },
   RangeError, "output holds 12 channels; the picture has 16"],
  ["a picture past 2^31 - 1 on the plane", { over: PICTURE, left: 2 ** 31 - 2 }, RangeError, "2^31"],
];

test("render over a picture refuses", async (t) => {
  for (const [what, options, error, words] of BAD_CALLS)
    await t.test(what, () => {
      assert.throws(() => v.render(WHITE_40, options), (e) => {
        assert.ok(e instanceof error, `${e.name}: ${e.message}`);
        assert.ok(e.message.includes(words), e.message);
        return true;
      });
    });
  assert.deepEqual([...v.render(WHITE_40, { over: PICTURE })], [102, 102, 102, 0, 102, 102, 102, 0,
                                                                102, 102, 102, 0, 102, 102, 102, 0]);
});

// A picture of RGBA bytes whose values differ from pixel to pixel.
function pattern(width, height) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < data.length; i++) data[i] = (i * 2654435761) >>> 24;
  return { data, width, height };
}

test("over a large picture and as a large layer the engine's memory stays small", async () => {
  const own = await createVelmora(); // an instance of its own
  const sources = own.example(2);
  own.render(sources, { over: pattern(64, 48), blend: "screen" });
  const before = own.memoryBytes;
  for (const picture of [pattern(4096, 4096), pattern(300000, 4)]) {
    own.render(sources, { over: picture, blend: "multiply" });
    own.render(sources, { over: picture, depth: 16, light: "linear" });
    own.render(sources, { width: picture.width, height: picture.height, alpha: true, depth: 16 });
  }
  assert.ok(own.memoryBytes - before <= 4 * MiB, `${before} bytes, then ${own.memoryBytes}`);
});

// [picture, options, [region of it, ...]]: regions across the edges of the
// bands (131072 pixels of RGBA over RGBA, rows of at most 16384 of them:
// 32 rows of 4096, or 8 rows of 16384 pieces of a wider row), each laid
// alone over the same part of the picture.
const ACROSS_BANDS = [
  [pattern(4096, 70), { left: -300, top: 100, blend: "screen" },
   [{ x: 0, y: 28, width: 4096, height: 8 }, { x: 4000, y: 63, width: 96, height: 3 }]],
  [pattern(40000, 20), { left: -20000, top: 239, blend: "multiply", depth: 16 },
   [{ x: 16300, y: 5, width: 200, height: 6 }, { x: 32700, y: 0, width: 7300, height: 20 }]],
  [pattern(40000, 12), { left: -20000, top: 200, alpha: true }, [{ x: 16380, y: 6, width: 10, height: 4 }]],
];

test("every band over a picture lands in its place", () => {
  const sources = v.example(2);
  for (const [picture, options, regions] of ACROSS_BANDS) {
    const layer = options.alpha === true;
    const whole = v.render(sources, layer ? { ...options, width: picture.width, height: picture.height }
                                          : { ...options, over: picture });
    for (const r of regions) {
      const crop = (values) => {
        const out = new values.constructor(r.width * r.height * 4);
        for (let row = 0; row < r.height; row++) {
          const from = ((r.y + row) * picture.width + r.x) * 4;
          out.set(values.subarray(from, from + r.width * 4), row * r.width * 4);
        }
        return out;
      };
      const place = { left: options.left + r.x, top: options.top + r.y };
      const alone = layer
        ? v.render(sources, { ...options, ...place, width: r.width, height: r.height })
        : v.render(sources, { ...options, ...place, over: { data: crop(picture.data), width: r.width, height: r.height } });
      assert.equal(firstDifference(crop(whole), alone), -1, `${picture.width} x ${picture.height} at ${JSON.stringify(r)}`);
    }
  }
});
