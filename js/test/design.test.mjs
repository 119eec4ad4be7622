// The design as velmora-render takes it: the size a sources text names,
// sources held to the sources file's rules (the table the Python module's
// tests hold too), option names checked and names in any case.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import createVelmora, { SourcesError } from "../index.mjs";

const v = await createVelmora();
const RULES = JSON.parse(readFileSync(new URL("../../tests/bindings/source-rules.json", import.meta.url), "utf8")).cases;
const KEYS = ["kind", "x", "y", "r", "g", "b", "radius", "curve"];
const POINT = ["point", 5, 5, 255, 0, 0, 10];
const asObject = (fields) => Object.fromEntries(fields.map((value, i) => [KEYS[i], value]));

test("a source breaking a rule is refused as the reader refuses its line", async (t) => {
  for (const { line, fields, reason } of RULES)
    await t.test(line, () => {
      assert.throws(() => v.parseSources(`point 1 1 1 1 1 1\n${line}\n`), (e) => {
        assert.ok(e instanceof SourcesError);
        assert.deepEqual([e.line, e.reason], [2, reason]);
        return true;
      });
      for (const source of [fields, asObject(fields)])
        assert.throws(() => v.render([POINT, source], { width: 4, height: 4 }), (e) => {
          assert.ok(e instanceof RangeError, `${e.name}: ${e.message}`);
          assert.equal(e.message, `sources[1]: ${reason}`);
          return true;
        });
    });
  // Sources at the ends of their ranges are no mistake, as arrays and objects.
  const ends = [["ambient", 0, 0, 0, 0, 0, 0], ["AMBIENT", 100, 0, 255, 255, 255, 0],
                ["point", -(2 ** 31), 2 ** 31 - 1, 0, 255, 0, 0], [9, 0, 0, 1, 2, 3, 2 ** 31 - 1]];
  assert.deepEqual(v.render(ends.map(asObject), { width: 2, height: 2 }), v.render(ends, { width: 2, height: 2 }));
});

// [a sources text, the size it names]
const SIZES = [
  ["point 32 24 255 0 0 30\n", null],
  ["# for a small screen\nsize 64 48\npoint 32 24 255 0 0 30\n", { width: 64, height: 48 }],
  ["point 32 24 255 0 0 30\nSIZE 3 70", { width: 3, height: 70 }],
  ["size 5 4\n", { width: 5, height: 4 }],
];

test("a text gives the size it names, beside its sources", () => {
  for (const [text, size] of SIZES) {
    const parsed = v.parseSources(text);
    assert.ok(Array.isArray(parsed), text);
    assert.deepEqual(parsed.size, size, text);
    assert.ok(!Object.keys(parsed).includes("size"), "the size is no element: spreading and JSON leave it out");
  }
  assert.deepEqual(v.example(2).size, { width: 640, height: 480 });
});

test("render without a size takes the design's", () => {
  const parsed = v.parseSources("size 64 48\npoint 32 24 255 0 0 30\nhline 0 40 0 0 255 20\n");
  const picture = v.render(parsed);
  assert.equal(picture.length, 64 * 48 * 4);
  assert.deepEqual(picture, v.render([...parsed], { width: 64, height: 48 }));
  assert.deepEqual(v.render(parsed, { depth: 16 }), v.render([...parsed], { width: 64, height: 48, depth: 16 }));
  // Given, width and height are the picture's, as velmora-render's --size is.
  assert.equal(v.render(parsed, { width: 10, height: 5 }).length, 10 * 5 * 4);
  assert.deepEqual(v.render(v.example(2)), v.render(v.example(2), { width: 640, height: 480 }));
});

// [what, sources, options, error, words its message has]
const REFUSED = [
  ["a text without a size line", v.parseSources("point 1 1 1 1 1 1\n"), undefined, TypeError,
   "these sources have no size"],
  ["a plain array", [POINT], {}, TypeError, "these sources have no size"],
  ["a width alone", v.example(1), { width: 640 }, TypeError, "height is missing"],
  ["a misspelt option", [POINT], { width: 2, height: 2, dithr: true }, TypeError, 'no option "dithr"'],
  ["two unknown options", [POINT], { width: 2, height: 2, size: 4, gamma: 2.2 }, TypeError, '"size", "gamma"'],
];

test("what render refuses about sizes and options", async (t) => {
  for (const [what, sources, options, error, words] of REFUSED)
    await t.test(what, () => {
      assert.throws(() => v.render(sources, options), (e) => {
        assert.ok(e instanceof error, `${e.name}: ${e.message}`);
        assert.ok(e.message.includes(words), e.message);
        return true;
      });
    });
});

test("names of options in any case", () => {
  const sources = v.example(1), size = { width: 32, height: 24 };
  assert.deepEqual(v.render(sources, { ...size, light: "Linear" }), v.render(sources, { ...size, light: "linear" }));
  assert.deepEqual(v.render(sources, { ...size, light: "SRGB" }), v.render(sources, size));
  const photo = { data: new Uint8ClampedArray(32 * 24 * 4).fill(200), width: 32, height: 24 };
  assert.deepEqual(v.render(sources, { over: photo, blend: "MULTIPLY" }), v.render(sources, { over: photo, blend: "multiply" }));
});
