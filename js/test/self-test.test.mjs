// selfTest(): the corpus and the random lists' checksum checked in the
// WebAssembly engine against the digests docs/conformance.md publishes, on
// its kernel set (portable) and one thread; and a wrong digest, planted
// through the test-only key of self_test.mjs, reported as a difference.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";

import createVelmora from "../index.mjs";
import { PLANTED } from "../self_test.mjs";

const v = await createVelmora();
const PLANTED_PICTURE = 5; // the corpus's sixth picture: example 2, --depth 16

// { case: digest } from the page's tables: "example 2, --dither" for each
// picture (its list and mode), "random lists (20000)" for the checksums.
function publishedDigests() {
  const page = readFileSync(new URL("../../docs/conformance.md", import.meta.url), "utf8");
  const digests = new Map();
  for (const [, name, mode, digest] of page.matchAll(/^\| ([^|]+?) \| [^|]+ \| ([^|]+?) \| `([0-9a-f]{64})` \|$/gm))
    digests.set(`${name}, ${mode}`, digest);
  for (const [, lists, crc] of page.matchAll(/^\| (\d+) \| `([0-9a-f]{8})` \|$/gm))
    digests.set(`random lists (${lists})`, crc);
  return digests;
}

const passed = v.selfTest();

test("every published case is checked on the portable kernels, on one thread", () => {
  const short = publishedDigests();
  short.delete("random lists (1000000)");
  assert.equal(short.size, 67); // the page's 66 pictures and the short checksum
  assert.equal(passed.passed, true);
  assert.deepEqual(passed.differing, []);
  assert.deepEqual([passed.kernelSets, passed.threads], [["portable"], [1]]);
  assert.deepEqual(new Map(passed.checks.map((c) => [c.case, c.published])), short);
  assert.equal(passed.checks.length, short.size);
  for (const c of passed.checks) {
    assert.deepEqual([c.passed, c.got, c.kernels, c.threads], [true, c.published, "portable", 1], c.line);
    assert.equal(c.line, `ok      ${c.case}: portable, 1 thread`);
  }
});

test("a wrong digest is reported as a difference, naming its case", () => {
  const planted = passed.checks[PLANTED_PICTURE];
  const result = v.selfTest({ [PLANTED]: PLANTED_PICTURE });
  assert.equal(result.passed, false);
  assert.deepEqual(result.checks.map((c) => c.case), passed.checks.map((c) => c.case));
  assert.equal(result.differing.length, 1);
  const [differs] = result.differing;
  assert.equal(differs.case, planted.case);
  assert.equal(differs.got, planted.published);
  assert.notEqual(differs.published, planted.published);
  assert.equal(differs.line, `DIFFERS ${planted.case}: portable, 1 thread: got ${differs.got}, ` +
                             `published ${differs.published}`);
  assert.ok(result.checks.every((c) => c.passed === (c !== differs)));
});

test("full is true or false", () => {
  assert.throws(() => v.selfTest({ full: "yes" }), TypeError);
  assert.throws(() => v.selfTest(null), TypeError);
});
