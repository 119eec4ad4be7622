// The package as a user gets it: `npm pack` makes a tarball with the module,
// its types, the .wasm and the project's LICENSE, and nothing else; installed into an empty project
// (no registry needed: it has no dependencies), it is imported by its name
// and renders.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

const packageDir = fileURLToPath(new URL("..", import.meta.url));
const manifest = JSON.parse(readFileSync(join(packageDir, "package.json"), "utf8"));

test("nothing is needed at run time, and the version is the project's", () => {
  assert.equal(manifest.dependencies, undefined);
  assert.equal(manifest.type, "module");
  const cmake = readFileSync(join(packageDir, "..", "CMakeLists.txt"), "utf8");
  assert.equal(manifest.version, /project\(velmora\s+VERSION\s+([0-9.]+)/.exec(cmake)[1]);
});

test("the tarball installs and renders by the package's name", (t) => {
  const work = mkdtempSync(join(tmpdir(), "velmora-package-"));
  t.after(() => rmSync(work, { recursive: true, force: true }));
  const npm = (args, cwd) => execFileSync("npm", args, { cwd, encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] });

  const [packed] = JSON.parse(npm(["pack", "--json", "--pack-destination", work], packageDir));
  assert.deepEqual(packed.files.map((f) => f.path).sort(),
                   ["LICENSE", "README.md", "dist/velmora-engine.mjs", "dist/velmora-engine.wasm", "index.d.ts",
                    "index.mjs", "package.json", "self_test.mjs"]);
  const licence = JSON.parse(npm(["pack", "--dry-run", "--json"], packageDir))[0].files.find((f) => f.path === "LICENSE");
  assert.equal(licence.size, readFileSync(join(packageDir, "..", "LICENSE")).length, "the project's LICENSE");

  const project = join(work, "project");
  execFileSync("mkdir", [project]);
  writeFileSync(join(project, "package.json"), JSON.stringify({ name: "user", private: true, type: "module" }));
  npm(["install", "--offline", "--no-audit", "--no-fund", join(work, packed.filename)], project);
  writeFileSync(join(project, "use.mjs"), `
    import createVelmora from "velmora-gradient";
    const v = await createVelmora();
    const rgba = v.render([["ambient", 40, 0, 255, 255, 255, 0]], { width: 2, height: 1 });
    console.log(JSON.stringify([...rgba]));
  `);
  const printed = execFileSync(process.execPath, ["use.mjs"], { cwd: project, encoding: "utf8" });
  assert.deepEqual(JSON.parse(printed), [102, 102, 102, 255, 102, 102, 102, 255]);
});
