// render() gives the C library's pixels: every C render (the examples, a
// region, galleries of every fall-off curve, the modes this build has) byte
// for byte, and pixels worked out by hand from the arithmetic (weight
// 1 - d / radius or its curve's, sums truncated).
import { test } from "node:test";
import assert from "node:assert/strict";

import createVelmora from "../index.mjs";
import { asPackageGivesIt, cRenderCases, firstDifference } from "./c-renders.mjs";

const v = await createVelmora();

test("every C render is matched byte for byte", () => {
  const cases = cRenderCases();
  assert.deepEqual([1, 2, 3, 4, 5].filter((n) => !cases.some((c) => c.example === n)), []);
  const galleries = cases.filter((c) => c.example === null).map((c) => c.sources(v));
  const curves = new Set(galleries.flat().map((s) => s.curve).filter((curve) => curve !== undefined));
  assert.deepEqual([...curves].sort(), ["light", "sharp", "smooth", "soft"], "the curves of the galleries, as read");
  for (const c of cases) {
    const { width, height, left, top, depth, dither, light } = c;
    const got = v.render(c.sources(v), { width, height, left, top, depth, dither, light });
    const expected = asPackageGivesIt(c);
    assert.equal(got.constructor, expected.constructor, c.name);
    assert.equal(firstDifference(got, expected), -1, c.name);
  }
});

// [sources, width, height, left, top, [[column, row, [r, g, b]], ...]]
const HAND_WORKED = [
  // 40 % of white: 0.4 * 255 = 102.
  [[["ambient", 40, 0, 255, 255, 255, 0]], 3, 2, 0, 0, [[0, 0, [102, 102, 102]], [2, 1, [102, 102, 102]]]],
  // A point at (10, 5) of radius 10: full at its centre, half at distance 5,
  // 0.4 at 6, 1 - 0.9 (just under 0.1 in doubles) at 9, nothing at 10.
  [[{ kind: "point", x: 10, y: 5, r: 200, g: 100, b: 50, radius: 10 }], 30, 10, 0, 0,
   [[10, 5, [200, 100, 50]], [14, 8, [100, 50, 25]], [16, 5, [80, 40, 20]], [19, 5, [19, 9, 4]], [20, 5, [0, 0, 0]]]],
  // The same point through a region of the plane that starts at it.
  [[["point", 10, 5, 200, 100, 50, 10]], 7, 4, 10, 5, [[0, 0, [200, 100, 50]], [4, 3, [100, 50, 25]], [6, 0, [80, 40, 20]]]],
  // A horizontal line at row 3 of radius 4: 0.25 and 0.5 of 255 at rows 0 and 1.
  [[["hline", 0, 3, 0, 0, 255, 4]], 2, 8, 0, 0, [[1, 0, [0, 0, 63]], [0, 1, [0, 0, 127]], [0, 3, [0, 0, 255]], [1, 7, [0, 0, 0]]]],
  // Red from a vertical line and green from ambient light add up.
  [[["vline", 2, 0, 255, 0, 0, 2], ["ambient", 50, 0, 0, 200, 0, 0]], 5, 1, 0, 0,
   [[0, 0, [0, 100, 0]], [1, 0, [127, 100, 0]], [2, 0, [255, 100, 0]]]],
  // Nothing at all is black, and opaque.
  [[], 2, 2, 0, 0, [[1, 1, [0, 0, 0]]]],
  // The point's curves at distance 5 (dx 4, dy 3), q = 0.5: smooth
  // 0.25 * (3 - 1) = 0.5, sharp 0.25, soft 0.75, light 0.5625 / 4.75 =
  // 0.1184..., times 200, 100 and 40, truncated; at the centre all of it.
  [[{ kind: "point", x: 10, y: 5, r: 200, g: 100, b: 40, radius: 10, curve: "smooth" }], 20, 10, 0, 0,
   [[10, 5, [200, 100, 40]], [14, 8, [100, 50, 20]]]],
  [[["point", 10, 5, 200, 100, 40, 10, "sharp"]], 20, 10, 0, 0, [[14, 8, [50, 25, 10]]]],
  [[["point", 10, 5, 200, 100, 40, 10, "soft"]], 20, 10, 0, 0, [[14, 8, [150, 75, 30]]]],
  [[["point", 10, 5, 200, 100, 40, 10, "light"]], 21, 10, 0, 0,
   [[10, 5, [200, 100, 40]], [14, 8, [23, 11, 4]], [20, 5, [0, 0, 0]]]],
];

test("pixels worked out by hand", () => {
  for (const [sources, width, height, left, top, pixels] of HAND_WORKED) {
    const rgba = v.render(sources, { width, height, left, top });
    assert.equal(rgba.length, width * height * 4);
    for (const [column, row, colour] of pixels) {
      const at = 4 * (row * width + column);
      assert.deepEqual([...rgba.subarray(at, at + 4)], [...colour, 255], `${JSON.stringify(sources)} at ${column},${row}`);
    }
  }
});

test("fine modes worked out by hand", () => {
  const white40 = [["ambient", 40, 0, 255, 255, 255, 0]]; // v = 0.4 * 255 = 102 exactly
  const white50 = [["ambient", 50, 0, 255, 255, 255, 0]];
  // 16 bits: v * 257, RGB.
  assert.deepEqual([...v.render(white40, { width: 2, height: 1, depth: 16 })], Array(6).fill(26214));
  // Linear light: half of white is 0.7353569... in sRGB (1.055 * 0.5 ** (1 / 2.4)
  // - 0.055): 187.516 of 255, 48191.62 of 65535, rounded to the nearest.
  assert.deepEqual([...v.render(white50, { width: 1, height: 1, light: "linear" })], [188, 188, 188, 255]);
  assert.deepEqual([...v.render(white50, { width: 1, height: 1, depth: 16, light: "linear" })], [48192, 48192, 48192]);
  // Dithered, 102 stays 102: no threshold of the tile reaches 1.
  const flat = v.render(white40, { width: 70, height: 70, dither: true });
  assert.ok(flat.every((c, i) => c === (i % 4 === 3 ? 255 : 102)));
  // Dithered, 127.5: over any 64 x 64 square of the plane the tile's 4096
  // thresholds (k + 0.5) / 4096 once each, half of them 0.5 or more.
  for (const [left, top] of [[0, 0], [-21, 1000], [63, 5]]) {
    const square = v.render([["ambient", 50, 0, 255, 0, 0, 0]], { width: 64, height: 64, left, top, dither: true });
    const counts = new Map();
    for (let i = 0; i < square.length; i += 4) counts.set(square[i], (counts.get(square[i]) ?? 0) + 1);
    assert.deepEqual([...counts].sort(), [[127, 2048], [128, 2048]], `${left}, ${top}`);
  }
});

test("kinds by name in any case, by code, as arrays, objects or typed arrays", () => {
  const byCode = [[1, 320, 240, 0, 0, 255, 500], [0, 40, 0, 255, 255, 255, 0]];
  const expected = v.render(byCode, { width: 64, height: 48, left: 290, top: 220 });
  assert.notDeepEqual([...expected.subarray(0, 3)], [0, 0, 0]);
  const forms = [
    [["point", 320, 240, 0, 0, 255, 500], ["ambient", 40, 0, 255, 255, 255, 0]],
    [["POINT", 320, 240, 0, 0, 255, 500], { kind: "Ambient", x: 40, y: 0, r: 255, g: 255, b: 255, radius: 0 }],
    byCode.map((s) => Int32Array.from(s)),
    new Set(byCode),
  ];
  for (const sources of forms)
    assert.equal(firstDifference(v.render(sources, { width: 64, height: 48, left: 290, top: 220 }), expected), -1);
});

test("curves by name in any case or by code, and linear as when left out", () => {
  const sources = [["point", 40, 30, 255, 128, 0, 40, "smooth"], ["hline", 0, 10, 0, 0, 255, 25, "light"],
                   ["ambient", 20, 0, 9, 9, 9, 0]];
  const where = { width: 80, height: 60 };
  const expected = v.render(sources, where);
  const forms = [
    [["point", 40, 30, 255, 128, 0, 40, "SMOOTH"],
     { kind: "hline", x: 0, y: 10, r: 0, g: 0, b: 255, radius: 25, curve: "Light" },
     { kind: "ambient", x: 20, y: 0, r: 9, g: 9, b: 9, radius: 0, curve: "linear" }],
    [[1, 40, 30, 255, 128, 0, 40, 1], [2, 0, 10, 0, 0, 255, 25, 4], [0, 20, 0, 9, 9, 9, 0, 0]],
    [Int32Array.of(1, 40, 30, 255, 128, 0, 40, 1), Int32Array.of(2, 0, 10, 0, 0, 255, 25, 4),
     Int32Array.of(0, 20, 0, 9, 9, 9, 0)],
  ];
  for (const form of forms) assert.equal(firstDifference(v.render(form, where), expected), -1, JSON.stringify(form));
  const linear = sources.map((s) => s.slice(0, 7));
  assert.notEqual(firstDifference(v.render(linear, where), expected), -1);
  const writtenOut = linear.map((s) => [...s, "linear"]);
  assert.equal(firstDifference(v.render(writtenOut, where), v.render(linear, where)), -1);
  assert.deepEqual(v.curves(), ["linear", "smooth", "sharp", "soft", "light"]);
});

test("rendering into an array of one's own gives the same values", () => {
  const sources = v.example(2);
  const where = { width: 64, height: 32, left: 280, top: 220 };
  const cases = [
    [{}, [new Uint8ClampedArray(64 * 32 * 4).fill(7), new Uint8Array(64 * 32 * 4)]],
    [{ depth: 16 }, [new Uint16Array(64 * 32 * 3).fill(7)]],
  ];
  for (const [mode, outputs] of cases) {
    const fresh = v.render(sources, { ...where, ...mode });
    for (const output of outputs) {
      assert.equal(v.render(sources, { ...where, ...mode, output }), output);
      assert.equal(firstDifference(output, fresh), -1);
    }
  }
});

test("empty pictures", () => {
  for (const [width, height] of [[0, 0], [0, 3], [4, 0]])
    assert.equal(v.render(v.example(1), { width, height }).length, 0);
});
