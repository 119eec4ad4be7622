// The WebAssembly side of scripts/bench-bindings.sh.
//
//     node bindings-bench.mjs render W H REPS WARMUP [output] < sources
//         milliseconds of processor time of each of REPS renders in Node,
//         after WARMUP renders (the engine's code is optimised by V8 as it
//         runs); with "output", into one array kept from render to render
//         instead of a new one each time; sources as JSON
//     node bindings-bench.mjs playground REPS             milliseconds of each
//         of REPS re-renders of example 2 at 640 x 480 by the playground in
//         headless Chromium (its own measure: parse, render, onto the canvas)
import { readFileSync } from "node:fs";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

import createVelmora from "../index.mjs";

const [mode, ...args] = process.argv.slice(2);

// Milliseconds of processor time the process has used (this one thread
// computes; V8's helpers add little).
function cpuMs() {
  const { user, system } = process.cpuUsage();
  return (user + system) / 1000;
}

if (mode === "render") {
  const [width, height, reps, warmup] = args.slice(0, 4).map(Number);
  const sources = JSON.parse(readFileSync(0, "utf8"));
  const v = await createVelmora();
  const options = { width, height };
  if (args[4] === "output") options.output = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < warmup + reps; i++) {
    const start = cpuMs();
    v.render(sources, options);
    if (i >= warmup) console.log((cpuMs() - start).toFixed(4));
  }
} else if (mode === "playground") {
  const { chromium } = await import("playwright-core");
  const root = fileURLToPath(new URL("..", import.meta.url));
  const types = { ".html": "text/html", ".mjs": "text/javascript", ".wasm": "application/wasm" };
  const server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    try {
      const body = await readFile(join(root, path));
      response.writeHead(200, { "content-type": types[extname(path)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const browser = await chromium.launch({
    executablePath: process.env.VELMORA_CHROMIUM || "/usr/bin/chromium",
    args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
           "--disable-component-update", "--disable-sync"],
  });
  const page = await browser.newPage({ viewport: { width: 1400, height: 800 } });
  await page.goto(`http://127.0.0.1:${server.address().port}/playground/index.html?example=2`);
  const frame = () => page.evaluate(() => Number(document.getElementById("picture").dataset.frame));
  await page.waitForFunction(() => Number(document.getElementById("picture").dataset.frame) >= 1);
  for (let i = 0; i <= Number(args[0]); i++) {
    const before = await frame();
    await page.evaluate(() => document.getElementById("sources").dispatchEvent(new Event("input")));
    await page.waitForFunction((n) => Number(document.getElementById("picture").dataset.frame) > n, before);
    const ms = await page.evaluate(() => document.getElementById("picture").dataset.renderMs);
    if (i > 0) console.log(ms);
  }
  await browser.close();
  server.close();
} else {
  console.error("usage: bindings-bench.mjs render W H REPS WARMUP [output] < sources.json | playground REPS");
  process.exit(2);
}
