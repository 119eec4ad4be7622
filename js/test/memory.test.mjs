// The engine's memory stays small whatever the picture's size: the package
// renders a picture in bands of at most a mebibyte of the engine's memory and
// copies each to its place, so a picture of 64 MiB leaves the WebAssembly
// memory (which never shrinks) as a small one leaves it; and each band lands
// where it belongs (the rows and the pieces of a row on either side of a
// band's edge are those of a picture that small).
import { test } from "node:test";
import assert from "node:assert/strict";

import createVelmora from "../index.mjs";
import { firstDifference } from "./c-renders.mjs";

const MiB = 2 ** 20;

test("a large picture leaves the engine's memory small", async () => {
  const v = await createVelmora(); // an instance of its own
  const sources = v.example(2);
  v.render(sources, { width: 64, height: 48 });
  const before = v.memoryBytes;
  for (const options of [{ width: 4096, height: 4096 }, { width: 2000, height: 3000, depth: 16 },
                         { width: 300000, height: 20 }, { width: 1, height: 1000000 }])
    v.render(sources, options);
  // Room for the band and the engine's own tables (a wide picture's most of
  // all); the memory has not grown at all since the bands came in.
  assert.ok(v.memoryBytes - before <= 4 * MiB, `${before} bytes, then ${v.memoryBytes}`);
});

// [picture, [region of it, ...]]: regions across the edges of the bands
// (64 rows of 4096 RGBA pixels; 42 rows of 4096 16-bit RGB pixels; pieces
// of 262144 pixels of a wider row), each rendered alone in one band.
const ACROSS_BANDS = [
  [{ width: 4096, height: 200, left: -300, top: 100 },
   [{ x: 0, y: 60, width: 4096, height: 8 }, { x: 4000, y: 127, width: 96, height: 3 }]],
  [{ width: 4096, height: 100, left: 17, top: -40, depth: 16 },
   [{ x: 0, y: 40, width: 4096, height: 6 }, { x: 11, y: 83, width: 50, height: 2 }]],
  [{ width: 600000, height: 2, left: -200000, top: 239 },
   [{ x: 262100, y: 0, width: 100, height: 2 }, { x: 524200, y: 0, width: 75000, height: 2 }]],
];

test("every band lands in its place", async () => {
  const v = await createVelmora();
  const sources = v.example(2);
  for (const [picture, regions] of ACROSS_BANDS) {
    const whole = v.render(sources, picture);
    const channels = picture.depth === 16 ? 3 : 4;
    for (const r of regions) {
      const alone = v.render(sources, { ...picture, width: r.width, height: r.height,
                                        left: picture.left + r.x, top: picture.top + r.y });
      const crop = new whole.constructor(r.width * r.height * channels);
      for (let row = 0; row < r.height; row++) {
        const from = ((r.y + row) * picture.width + r.x) * channels;
        crop.set(whole.subarray(from, from + r.width * channels), row * r.width * channels);
      }
      assert.equal(firstDifference(crop, alone), -1, `${JSON.stringify(picture)} at ${JSON.stringify(r)}`);
    }
  }
});
