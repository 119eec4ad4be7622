// parseSources() and example(): the sources reader's rules and messages (the
// list of mistakes velmora-render and velmora-edit are tested with, and a few
// more), curves where a line names one, the line of every source and of a
// mistake.
import { test } from "node:test";
import assert from "node:assert/strict";

import createVelmora, { SourcesError } from "../index.mjs";
import { sourcesMistakes } from "./c-renders.mjs";

const v = await createVelmora();
const source = (kind, x, y, r, g, b, radius, line, curve) =>
  ({ kind, x, y, r, g, b, radius, ...(curve === undefined ? {} : { curve }), line });

// [text, sources read]
const GOOD_TEXTS = [
  ["", []],
  ["point 1 2 3 4 5 6", [source("point", 1, 2, 3, 4, 5, 6, 1)]],
  ["# a comment\n\n  HLINE\t0 -9 1 2 3 +4   # and another\r\n", [source("hline", 0, -9, 1, 2, 3, 4, 3)]],
  ["\ufeffvline 5 0 255 255 255 640\nambient 100 0 0 0 0 0\n\n9 1 1 1 1 1 1\n",
   [source("vline", 5, 0, 255, 255, 255, 640, 1), source("ambient", 100, 0, 0, 0, 0, 0, 2),
    source(9, 1, 1, 1, 1, 1, 1, 4)]],
  ["point -2147483648 2147483647 0 0 0 2147483647 # é ✓\n",
   [source("point", -2147483648, 2147483647, 0, 0, 0, 2147483647, 1)]],
  // A curve by its name in any case, where it is not linear.
  ["point 1 2 3 4 5 6 SMOOTH\nhline 0 9 1 2 3 4 linear\nvline 5 0 1 1 1 9 Light # l\n0 50 0 1 2 3 0\n7 1 1 1 1 1 1 sharp\n",
   [source("point", 1, 2, 3, 4, 5, 6, 1, "smooth"), source("hline", 0, 9, 1, 2, 3, 4, 2),
    source("vline", 5, 0, 1, 1, 1, 9, 3, "light"), source("ambient", 50, 0, 1, 2, 3, 0, 4),
    source(7, 1, 1, 1, 1, 1, 1, 5, "sharp")]],
];

test("texts are read, each source with its line", () => {
  for (const [text, sources] of GOOD_TEXTS) assert.deepEqual(v.parseSources(text), sources, JSON.stringify(text));
});

// [text, line of the mistake, the reader's message]
const MISTAKES = [
  ["point 1 2 3 4 5", 1, "expected 7 fields (KIND X Y R G B RADIUS) or 8 (and CURVE), found 6"],
  ["point 1 2 3 4 5 6\n\n# x\nstar 1 2 3 4 5 6\n", 4, "unknown kind 'star' (use ambient, point, hline, vline or a number)"],
  ["point 1 2 300 4 5 6", 1, "R 300 is out of range 0..255"],
  ["point 1 2 3 4 5 -6", 1, "RADIUS -6 is negative"],
  ["ambient 101 0 0 0 0 0", 1, "ambient intensity X 101 is out of range 0..100"],
  ["point 1 2.5 3 4 5 6", 1, "Y '2.5' is not a whole number from -2147483648 to 2147483647"],
  ["point 1 2 3 4 5 6\npoint 1 2 3 4 5 6\rpoint", 2, "control character \\x0d is not allowed (lines end with LF or CR LF)"],
  ["\n\npoint 1 2 3 4 5 6 \x1b[31m", 3, "control character \\x1b is not allowed"],
  ["point 1 2 3 4 5 é", 1, "RADIUS '\\xc3\\xa9' is not a whole number from -2147483648 to 2147483647"],
];

test("mistakes name their line", () => {
  for (const [text, line, reason] of MISTAKES)
    assert.throws(() => v.parseSources(text), (e) => {
      assert.ok(e instanceof SourcesError && e instanceof SyntaxError);
      assert.deepEqual([e.line, e.reason, e.message], [line, reason, `line ${line}: ${reason}`]);
      return true;
    }, JSON.stringify(text));
});

test("the mistakes velmora-render and velmora-edit are tested with", () => {
  const mistakes = sourcesMistakes();
  assert.ok(mistakes.some((m) => m.reason.includes("curve")));
  for (const { what, text, line, reason } of mistakes)
    assert.throws(() => v.parseSources(text), (e) => {
      assert.ok(e instanceof SourcesError, `${what}: ${e}`);
      assert.deepEqual([e.line, e.reason], [line, reason], what);
      return true;
    }, what);
});

test("text must be a string", () => {
  for (const text of [null, undefined, 5, new Uint8Array(3)]) assert.throws(() => v.parseSources(text), TypeError);
});

test("examples read back from their text", () => {
  // The README's account of example 2: nine sources, the first a red point
  // off the top left corner.
  assert.equal(v.example(2).length, 9);
  assert.deepEqual(v.example(2)[0], { kind: "point", x: -100, y: -100, r: 255, g: 0, b: 0, radius: 500 });
  for (let n = 1; n <= v.exampleCount; n++) {
    const sources = v.example(n);
    const text = sources.map((s) => [s.kind, s.x, s.y, s.r, s.g, s.b, s.radius].join(" ")).join("\n");
    assert.deepEqual(v.parseSources(text), sources.map((s, i) => ({ ...s, line: i + 1 })));
  }
});
