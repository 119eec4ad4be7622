// index.d.ts as a TypeScript user meets it: test/types/use.ts, code that uses
// the package, compiles with --strict, and its @ts-expect-error lines (a kind
// of no name, a misspelt option) are errors. Checked with Debian's tsc
// (node-typescript) and, where VELMORA_TSC names one, another (TypeScript
// 5.7 or later types a typed array's buffer: render() gives what ImageData takes).
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

const project = fileURLToPath(new URL("./types", import.meta.url));
const compilers = ["tsc", process.env.VELMORA_TSC].filter(Boolean);

for (const tsc of compilers)
  test(`use.ts compiles with ${tsc} --strict`, (t) => {
    if (spawnSync(tsc, ["--version"]).error) return t.skip(`no ${tsc} here`);
    const version = execFileSync(tsc, ["--version"], { encoding: "utf8" }).trim();
    const run = spawnSync(tsc, ["-p", project], { encoding: "utf8" });
    assert.equal(run.status, 0, `${version}:\n${run.stdout}${run.stderr}`);
  });
