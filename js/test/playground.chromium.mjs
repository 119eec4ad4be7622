// The playground in headless Chromium (Debian's chromium, or the one
// VELMORA_CHROMIUM names), served over HTTP from js/: the five examples on
// screen, and one in each of the fine arithmetic's 8-bit modes, are the C
// renders byte for byte, at their own size, and so are the curve galleries
// typed in; a bad line shows its message beside it; dragging a point rewrites
// its line (its curve and comment kept), as one step that Ctrl+Z takes back,
// and nothing is dragged while the text has a mistake; the PNG downloads are
// the picture and its 16-bit channels. A picture dropped on the page, or
// picked, lies under the light as the C library lays it, by each blend and
// dithered too, until it is cleared. The address holds the text, and a link
// opens it; a size line sets the picture's size.
import { after, before, test } from "node:test";
import assert from "node:assert/strict";
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";

import { chromium } from "playwright-core";

import createVelmora from "../index.mjs";
import { asPackageGivesIt, cOverCases, cRenderCases, firstDifference } from "./c-renders.mjs";
import { readPng, writePng } from "./png.mjs";

const ROOT = fileURLToPath(new URL("..", import.meta.url));
const TYPES = { ".html": "text/html", ".mjs": "text/javascript", ".wasm": "application/wasm" };
const CHROMIUM_FLAGS = ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                        "--disable-background-networking", "--disable-component-update", "--disable-sync"];

let server, browser, origin;

before(async () => {
  server = createServer(async (request, response) => {
    const path = normalize(decodeURIComponent(new URL(request.url, "http://x").pathname));
    try {
      const body = await readFile(join(ROOT, path));
      response.writeHead(200, { "content-type": TYPES[extname(path)] ?? "application/octet-stream" });
      response.end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${server.address().port}`;
  browser = await chromium.launch({
    executablePath: process.env.VELMORA_CHROMIUM || "/usr/bin/chromium",
    args: CHROMIUM_FLAGS,
  });
});

after(async () => {
  await browser?.close();
  server?.close();
});

// A page of the playground, its first picture on screen.
async function openPlayground(query, context = browser) {
  const page = await context.newPage({ viewport: { width: 1400, height: 800 }, deviceScaleFactor: 1 });
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(`${origin}/playground/index.html${query}`);
  await page.waitForFunction(() => Number(document.getElementById("picture").dataset.frame) >= 1, null,
                             { timeout: 30000 }).catch((e) => {
    throw new Error(`no picture: ${problems.join("; ") || e.message}`);
  });
  return page;
}

async function frameCount(page) {
  return page.evaluate(() => Number(document.getElementById("picture").dataset.frame));
}

async function nextFrame(page, after) {
  await page.waitForFunction((n) => Number(document.getElementById("picture").dataset.frame) > n, after);
}

// The picture canvas's pixels, RGBA.
async function screenPixels(page) {
  const base64 = await page.evaluate(() => {
    const canvas = document.getElementById("picture");
    const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    let text = "";
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode(...data.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return new Uint8ClampedArray(Buffer.from(base64, "base64"));
}

async function textLines(page) {
  return (await page.inputValue("#sources")).split("\n");
}

// The C renders shown: every example in the classic arithmetic, one in each
// fine 8-bit mode (the mode as the address asks for it).
const ON_SCREEN = {
  "example-1": "?example=1", "example-2": "?example=2", "example-3": "?example=3", "example-4": "?example=4",
  "example-5": "?example=5", "example-3-dither": "?example=3&dither=1",
  "example-4-dither-linear": "?example=4&dither=1&light=linear", "example-1-linear": "?example=1&light=linear",
};

test("each example on screen is the C render, shown at its own size", async () => {
  const cases = cRenderCases().filter((c) => c.name in ON_SCREEN);
  assert.deepEqual(cases.map((c) => c.name).sort(), Object.keys(ON_SCREEN).sort());
  for (const c of cases) {
    const page = await openPlayground(ON_SCREEN[c.name]);
    assert.equal(firstDifference(await screenPixels(page), asPackageGivesIt(c)), -1, c.name);
    const shown = await page.evaluate(() => {
      const box = document.getElementById("picture").getBoundingClientRect();
      return [box.width, box.height];
    });
    assert.deepEqual(shown, [c.width, c.height], `${c.name} is scaled on screen`);
    await page.close();
  }
});

test("the address holds the text as typed, a link opens it, and its size line sets the size", async () => {
  const v = await createVelmora();
  const page = await openPlayground("?example=1&dither=1");
  const design = "# a small one\nsize 64 48\npoint 32 24 255 160 40 30 smooth\nhline 0 40 0 90 255 20\n";
  let frames = await frameCount(page);
  await page.fill("#sources", design);
  await nextFrame(page, frames);
  frames = await frameCount(page);
  await page.click("#sources");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("# é & #?");
  await nextFrame(page, frames);
  const text = `${design}# é & #?`;
  const address = new URL(page.url());
  assert.equal(address.hash, `#${encodeURIComponent(text)}`);
  assert.equal(address.search, "?dither=1", "the example is no longer what is shown; the mode stays");
  const expected = v.render(v.parseSources(text), { dither: true });
  assert.equal(firstDifference(await screenPixels(page), expected), -1, "the size line's 64 x 48, dithered");
  await page.close();

  const opened = await openPlayground(`${address.search}${address.hash}`);
  assert.equal(await opened.inputValue("#sources"), text);
  assert.equal(firstDifference(await screenPixels(opened), expected), -1);
  assert.deepEqual(await opened.evaluate(() => [document.getElementById("width").value,
                                                 document.getElementById("width").disabled]), ["64", true]);
  // Without the size line the fields set the size again.
  frames = await frameCount(opened);
  await opened.fill("#sources", text.replace("size 64 48\n", ""));
  await nextFrame(opened, frames);
  await opened.fill("#width", "20");
  await opened.waitForFunction(() => document.getElementById("picture").width === 20);
  assert.equal(await opened.evaluate(() => document.getElementById("picture").height), 48);
  await opened.close();
});

test("texts with curves are read and drawn as the C library draws them", async () => {
  const galleries = cRenderCases().filter((c) => c.example === null && c.depth === 8 && !c.dither && c.light === "srgb");
  assert.ok(galleries.length >= 2);
  const page = await openPlayground("?example=1");
  for (const c of galleries) {
    const frames = await frameCount(page);
    await page.fill("#sources", c.sourcesText());
    await nextFrame(page, frames);
    assert.equal(firstDifference(await screenPixels(page), asPackageGivesIt(c)), -1, c.name);
  }
  await page.close();
});

test("a bad line shows its message beside it, and the last picture stays", async () => {
  const page = await openPlayground("?example=3");
  const before = await screenPixels(page);
  const lines = await textLines(page);
  const badLine = lines.length; // the text ends with a line feed: the bad line comes last
  const frames = await frameCount(page);
  await page.click("#sources");
  await page.keyboard.press("Control+End");
  await page.keyboard.type("point 1 2 3 999 5 6");
  await page.waitForSelector("#error:not([hidden])");
  const shown = await page.evaluate(() => {
    const error = document.getElementById("error");
    const marked = document.querySelector("#gutter .wrong");
    return { line: error.dataset.line, text: error.textContent, errorTop: error.getBoundingClientRect().top,
             marked: marked?.textContent.trim(), markedTop: marked?.getBoundingClientRect().top };
  });
  assert.equal(shown.line, String(badLine));
  assert.equal(shown.text, "G 999 is out of range 0..255");
  assert.equal(shown.marked, String(badLine));
  assert.ok(Math.abs(shown.errorTop - shown.markedTop) <= 1, `the message at ${shown.errorTop}, its line at ${shown.markedTop}`);
  assert.equal(await frameCount(page), frames);
  assert.equal(firstDifference(await screenPixels(page), before), -1);

  // Mended, the line goes into the picture and the message away.
  await page.keyboard.press("Shift+Home");
  await page.keyboard.type("point 1 2 3 99 5 6");
  await nextFrame(page, frames);
  assert.equal(await page.isHidden("#error"), true);
  await page.close();
});

test("dragging a point moves it in the text and the picture", async () => {
  const v = await createVelmora();
  const page = await openPlayground("?example=2");
  const lines = await textLines(page);
  // Example 2's red point low in the middle, (300, 400), radius 180.
  const line = lines.findIndex((l) => /^point\s+300\s+400\s/.test(l));
  assert.ok(line >= 0, lines.join("\n"));
  const box = await page.locator("#picture").boundingBox();
  const frames = await frameCount(page);
  await page.mouse.move(box.x + 300.5, box.y + 400.5);
  await page.mouse.down();
  await page.mouse.move(box.x + 330.5, box.y + 390.5, { steps: 3 });
  await page.mouse.move(box.x + 350.5, box.y + 380.5, { steps: 3 });
  await page.mouse.up();
  await page.waitForFunction((n) => /^point\s+350\s+380\s+255\s+32\s+32\s+180\s*$/.test(
    document.getElementById("sources").value.split("\n")[n]), line);
  // The picture follows the text (the package's render of the moved list).
  await page.waitForFunction(() => !document.getElementById("picture").dataset.pending);
  assert.ok(await frameCount(page) > frames);
  const moved = v.parseSources(await page.inputValue("#sources"));
  const expected = v.render(moved, { width: 640, height: 480 });
  assert.equal(firstDifference(await screenPixels(page), expected), -1);
  const untouched = (await textLines(page)).filter((_, i) => i !== line);
  assert.deepEqual(untouched, lines.filter((_, i) => i !== line));
  await page.close();
});

// Drags example 2's red point, (300, 400), to (350, 380), in a few moves.
async function dragRedPoint(page) {
  const box = await page.locator("#picture").boundingBox();
  await page.mouse.move(box.x + 300.5, box.y + 400.5);
  await page.mouse.down();
  await page.mouse.move(box.x + 330.5, box.y + 390.5, { steps: 3 });
  await page.mouse.move(box.x + 350.5, box.y + 380.5, { steps: 3 });
  await page.mouse.up();
}

test("a dragged point keeps its curve, as written, and its comment", async () => {
  const v = await createVelmora();
  const page = await openPlayground("?example=2");
  const lines = await textLines(page);
  const line = lines.findIndex((l) => /^point\s+300\s+400\s/.test(l));
  lines[line] = "point 300 400 255 32 32 180 Sharp # the red one";
  let frames = await frameCount(page);
  await page.fill("#sources", lines.join("\n"));
  await nextFrame(page, frames);
  frames = await frameCount(page);
  await dragRedPoint(page);
  await page.waitForFunction((n) => /^point\s+350\s+380\s+255\s+32\s+32\s+180\s+Sharp\s+# the red one$/.test(
    document.getElementById("sources").value.split("\n")[n]), line);
  await page.waitForFunction(() => !document.getElementById("picture").dataset.pending);
  assert.ok(await frameCount(page) > frames);
  const moved = v.parseSources(await page.inputValue("#sources"));
  assert.equal(moved.find((s) => s.line === line + 1).curve, "sharp");
  const expected = v.render(moved, { width: 640, height: 480 });
  assert.equal(firstDifference(await screenPixels(page), expected), -1);
  await page.close();
});

test("while the text has a mistake nothing is dragged, not even by the last good lines", async () => {
  const page = await openPlayground("?example=2");
  // A mistake in a new first line: every source's line is one further down
  // than the last picture's list has it.
  await page.click("#sources");
  await page.keyboard.press("Control+Home");
  await page.keyboard.type("point 1 2\n");
  await page.waitForSelector("#error:not([hidden])");
  const typed = await page.inputValue("#sources");
  await dragRedPoint(page); // the page has handled the pointer's events when this returns
  assert.equal(await page.inputValue("#sources"), typed);
  assert.match(await page.textContent("#status"), /^line 1: .*\(mend it to drag sources\)$/);
  assert.equal(await page.getAttribute("#error", "data-line"), "1");
  await page.close();
});

test("Ctrl+Z takes a whole drag back, text and picture", async () => {
  const page = await openPlayground("?example=2");
  const original = await page.inputValue("#sources");
  const before = await screenPixels(page);
  await dragRedPoint(page);
  await page.waitForFunction(() => /^point\s+350\s+380\s/m.test(document.getElementById("sources").value));
  await page.waitForFunction(() => !document.getElementById("picture").dataset.pending);
  const frames = await frameCount(page);
  await page.click("#sources");
  await page.keyboard.press("Control+Z");
  await page.waitForFunction((text) => document.getElementById("sources").value === text, original,
                             { timeout: 5000 });
  await nextFrame(page, frames);
  assert.equal(firstDifference(await screenPixels(page), before), -1);
  await page.close();
});

test("the PNG downloads are the picture and its 16-bit channels", async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPlayground("?example=3&dither=1", context);
  const download = async (button) => {
    const [file] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
    return readPng(await readFile(await file.path()));
  };
  const cases = cRenderCases();
  const shown = await download("#download");
  assert.deepEqual([shown.width, shown.height, shown.depth], [640, 480, 8]);
  assert.equal(firstDifference(shown.rgba, asPackageGivesIt(cases.find((c) => c.name === "example-3-dither"))), -1);
  await page.selectOption("#light", "linear");
  const deep = await download("#download16");
  assert.deepEqual([deep.width, deep.height, deep.depth], [640, 480, 16]);
  assert.equal(firstDifference(deep.rgb, asPackageGivesIt(cases.find((c) => c.name === "example-3-16-linear"))), -1);
  await context.close();
});

// The C library's light of example 3 over the opaque 640 x 480 picture of
// the C renders, by blend (the case's name), RGBA as the canvas holds it.
function overCase(name) {
  const c = cOverCases().find((o) => o.name === name);
  assert.ok(c, name);
  return c;
}

async function dropFile(page, png, name) {
  const dataTransfer = await page.evaluateHandle(([base64, fileName]) => {
    const bytes = Uint8Array.from(atob(base64), (ch) => ch.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], fileName, { type: "image/png" }));
    return transfer;
  }, [png.toString("base64"), name]);
  await page.dispatchEvent("#view", "dragover", { dataTransfer });
  await page.dispatchEvent("#view", "drop", { dataTransfer });
}

// Waits for a picture drawn after `frames`, with `over` the name of the
// picture under the light (or none), none still due.
async function shownOver(page, frames, over) {
  await page.waitForFunction(([n, name]) => {
    const canvas = document.getElementById("picture");
    return Number(canvas.dataset.frame) > n && !canvas.dataset.pending && (canvas.dataset.over ?? null) === name;
  }, [frames, over]);
}

test("a picture dropped or picked lies under the light as the C library lays it, until cleared", async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  const page = await openPlayground("?example=3", context);
  const png = writePng(overCase("playground-add").pictureRgba(), 640, 480);
  let frames = await frameCount(page);
  await dropFile(page, png, "under.png");
  await shownOver(page, frames, "under.png");
  assert.equal(firstDifference(await screenPixels(page), overCase("playground-add").expected()), -1, "add");
  assert.deepEqual(await page.evaluate(() => [document.getElementById("width").value, document.getElementById("width").disabled,
                                              document.getElementById("height").value]), ["640", true, "480"]);
  for (const blend of ["multiply", "screen"]) {
    frames = await frameCount(page);
    await page.selectOption("#blend", blend);
    await shownOver(page, frames, "under.png");
    assert.equal(firstDifference(await screenPixels(page), overCase(`playground-${blend}`).expected()), -1, blend);
  }
  frames = await frameCount(page);
  await page.selectOption("#blend", "multiply");
  await page.check("#dither");
  await shownOver(page, frames, "under.png");
  assert.equal(firstDifference(await screenPixels(page), overCase("playground-multiply-dither").expected()), -1);

  // The 16-bit download is the light over the picture in 16 bits, RGBA.
  const [file] = await Promise.all([page.waitForEvent("download"), page.click("#download16")]);
  const deep = readPng(await readFile(await file.path()));
  const v = await createVelmora();
  const sources = v.parseSources(await page.inputValue("#sources"));
  const over = { data: overCase("playground-add").pictureRgba(), width: 640, height: 480 };
  assert.equal(firstDifference(deep.rgba, v.render(sources, { over, blend: "multiply", depth: 16 })), -1);

  // Cleared, the light alone again; picked, under it again.
  frames = await frameCount(page);
  await page.uncheck("#dither");
  await page.click("#clear-picture");
  await shownOver(page, frames, null);
  const example3 = cRenderCases().find((c) => c.name === "example-3");
  assert.equal(firstDifference(await screenPixels(page), asPackageGivesIt(example3)), -1, "cleared");
  assert.equal(await page.isHidden("#clear-picture"), true);
  frames = await frameCount(page);
  await page.setInputFiles("#picture-file", { name: "picked.png", mimeType: "image/png", buffer: png });
  await shownOver(page, frames, "picked.png");
  assert.equal(firstDifference(await screenPixels(page), overCase("playground-multiply").expected()), -1, "picked");
  await context.close();
});

test("how long a re-render of example 2 at 640 x 480 takes", async (t) => {
  const page = await openPlayground("?example=2");
  const times = [];
  for (let i = 0; i < 15; i++) {
    const frames = await frameCount(page);
    await page.evaluate(() => document.getElementById("sources").dispatchEvent(new Event("input")));
    await nextFrame(page, frames);
    times.push(await page.evaluate(() => Number(document.getElementById("picture").dataset.renderMs)));
  }
  times.sort((a, b) => a - b);
  t.diagnostic(`re-render of example 2, 640 x 480: median ${times[7].toFixed(1)} ms, fastest ${times[0].toFixed(1)} ms`);
  assert.ok(times.every((ms) => ms > 0));
  await page.close();
});
