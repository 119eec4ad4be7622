// The playground: sources text on the left, the picture on the right,
// rendered again as you type; points and lines dragged on the picture move
// their line in the text, which keeps its kind, curve and comment as written
// (a drag is one step of the text's undo history; while the text has a
// mistake, nothing can be dragged). The address holds the text after a #,
// URL-encoded, kept up to date as it changes, and read at load, so a link
// opens the design it was made of; ?example=N starts from example N (where
// no text follows), &dither=1 and &light=linear in those modes (the fine
// arithmetic's 8-bit channels). A size line (size W H) sets the picture's
// size, as it does velmora-render's; without one the width and height fields
// do. A picture dropped on the page (or picked)
// lies under the light, blended as the blend selector says, at its own size,
// until "no picture": the browser decodes it (createImageBitmap, without
// colour conversion, and a canvas's getImageData, whose premultiplied alpha
// may round a transparent pixel's colour).
//
// For tests and the curious: the canvas's data-frame counts the pictures
// drawn, data-render-ms says how long the last one took (parsing, rendering,
// putting it on the canvas), data-pending is there while one is due.
//
// The picture canvas holds exactly the engine's pixels: handles are drawn on
// a second canvas above it, and the canvas is shown one picture pixel to one
// screen pixel (its CSS size is its size divided by devicePixelRatio), so at
// 100 % zoom nothing is scaled.

import createVelmora from "../index.mjs";
import { png16 } from "./png16.mjs";

const $ = (id) => document.getElementById(id);
const text = $("sources"), gutter = $("gutter"), errorBox = $("error");
const picture = $("picture"), handles = $("handles"), statusLine = $("status");
const exampleChoice = $("example"), widthInput = $("width"), heightInput = $("height");
const showHandles = $("show-handles"), ditherBox = $("dither"), lightChoice = $("light");
const pictureFile = $("picture-file"), blendChoice = $("blend"), clearPicture = $("clear-picture");
const GRAB_DISTANCE = 8; // screen pixels from a handle that still grab it
const MAX_SIZE = 8192;

let velmora = null;
let sources = []; // the text's sources, each with its line
let frames = 0;
let scheduled = false;
let image = null; // the ImageData the engine renders into, kept while the size stays
let under = null; // the picture under the light: an ImageData and its file's name, or null
let designSize = null; // the text's size line, { width, height }, or null
let addressText = null; // the text as the address holds it

// A source's line as the sources files write it, in columns, with the kind
// and the curve (if any) as given.
function sourceLine(kind, s, curve) {
  return String(kind).padEnd(8) + String(s.x).padStart(4) + String(s.y).padStart(6) +
         String(s.r).padStart(4) + String(s.g).padStart(4) + String(s.b).padStart(4) +
         String(s.radius).padStart(6) + (curve ? ` ${curve}` : "");
}

function exampleText(n) {
  return `# example ${n}: KIND X Y R G B RADIUS [CURVE], the last line applied first\n` +
         velmora.example(n).map((s) => sourceLine(s.kind, s, s.curve)).join("\n") + "\n";
}

function mode() {
  return { dither: ditherBox.checked, light: lightChoice.value };
}

// What the light is laid over, for render()'s options: nothing, or the
// picture by the blend chosen.
function overPicture() {
  return under ? { over: under.image, blend: blendChoice.value } : {};
}

// The address says what is shown: the example chosen (while its text is
// as it came), the mode, and the text after the #.
function rememberInAddress() {
  if (exampleChoice.value && text.value !== exampleText(Number(exampleChoice.value))) exampleChoice.value = "";
  const query = new URLSearchParams();
  if (exampleChoice.value) query.set("example", exampleChoice.value);
  if (ditherBox.checked) query.set("dither", "1");
  if (lightChoice.value !== "srgb") query.set("light", lightChoice.value);
  history.replaceState(null, "", `?${query}#${encodeURIComponent(text.value)}`);
  addressText = text.value;
}

// The text the address holds after its #, or null where it holds none (or
// what cannot be decoded).
function textInAddress() {
  if (location.hash.length < 2) return null;
  try {
    return decodeURIComponent(location.hash.slice(1));
  } catch {
    return null;
  }
}

// A width or height as the playground takes it: 1 .. MAX_SIZE.
const withinLimits = (value) => Math.min(MAX_SIZE, Math.max(1, Math.trunc(Number(value)) || 1));

function pictureSize() {
  if (under) return { width: under.image.width, height: under.image.height };
  if (designSize) return { width: withinLimits(designSize.width), height: withinLimits(designSize.height) };
  return { width: withinLimits(widthInput.value), height: withinLimits(heightInput.value) };
}

// The width and height fields show the size a size line or a picture sets,
// and take none while one does.
function showSizeControls() {
  const { width, height } = pictureSize();
  const set = under !== null || designSize !== null;
  for (const input of [widthInput, heightInput]) {
    input.disabled = set;
    input.title = under ? "the picture's size" : designSize ? "the size line's size" : "";
  }
  if (set) {
    widthInput.value = String(width);
    heightInput.value = String(height);
  }
}

// One picture pixel to one device pixel.
function fitCanvases(width, height) {
  const ratio = window.devicePixelRatio || 1;
  for (const canvas of [picture, handles]) {
    if (canvas.width !== width) canvas.width = width;
    if (canvas.height !== height) canvas.height = height;
    canvas.style.width = `${width / ratio}px`;
    canvas.style.height = `${height / ratio}px`;
  }
}

function lineTop(line) {
  const style = getComputedStyle(text);
  return parseFloat(style.paddingTop) + (line - 1) * parseFloat(style.lineHeight) - text.scrollTop;
}

function showMistake(line, reason) {
  const count = text.value.split("\n").length;
  gutter.innerHTML = "";
  for (let i = 1; i <= count; i++) {
    const number = document.createElement("span");
    number.textContent = String(i);
    if (i === line) number.className = "wrong";
    gutter.append(number);
  }
  gutter.scrollTop = text.scrollTop;
  if (line === 0) {
    errorBox.hidden = true;
    delete errorBox.dataset.line;
    return;
  }
  errorBox.hidden = false;
  errorBox.dataset.line = String(line);
  errorBox.textContent = reason;
  errorBox.title = `line ${line}: ${reason}`;
  errorBox.style.top = `${lineTop(line)}px`;
}

function drawHandles() {
  const g = handles.getContext("2d");
  g.clearRect(0, 0, handles.width, handles.height);
  if (!showHandles.checked) return;
  const ratio = window.devicePixelRatio || 1;
  g.lineWidth = ratio;
  for (const s of sources) {
    g.strokeStyle = "rgba(0, 0, 0, 0.8)";
    g.fillStyle = "rgba(255, 255, 255, 0.9)";
    g.beginPath();
    if (s.kind === "point") {
      g.arc(s.x + 0.5, s.y + 0.5, 5 * ratio, 0, 2 * Math.PI);
      g.fill();
      g.stroke();
    } else if (s.kind === "hline") {
      g.setLineDash([4 * ratio, 4 * ratio]);
      g.moveTo(0, s.y + 0.5);
      g.lineTo(handles.width, s.y + 0.5);
      g.stroke();
      g.setLineDash([]);
    } else if (s.kind === "vline") {
      g.setLineDash([4 * ratio, 4 * ratio]);
      g.moveTo(s.x + 0.5, 0);
      g.lineTo(s.x + 0.5, handles.height);
      g.stroke();
      g.setLineDash([]);
    }
  }
}

// Parses the text and renders it; a text with a mistake keeps the last picture.
function renderNow() {
  scheduled = false;
  delete picture.dataset.pending;
  const started = performance.now();
  let parsed;
  try {
    parsed = velmora.parseSources(text.value);
  } catch (e) {
    if (e.name !== "SourcesError") throw e;
    showMistake(e.line, e.reason);
    statusLine.textContent = `line ${e.line}: ${e.reason}`;
    handles.classList.add("stale");
    return;
  }
  showMistake(0, "");
  handles.classList.remove("stale");
  sources = parsed;
  designSize = parsed.size;
  showSizeControls();
  if (drag === null && text.value !== addressText) rememberInAddress();
  const { width, height } = pictureSize();
  fitCanvases(width, height);
  if (!image || image.width !== width || image.height !== height) image = new ImageData(width, height);
  velmora.render(sources, { width, height, ...mode(), ...overPicture(), output: image.data });
  picture.getContext("2d").putImageData(image, 0, 0);
  drawHandles();
  const took = performance.now() - started;
  frames++;
  picture.dataset.frame = String(frames);
  picture.dataset.renderMs = took.toFixed(2);
  const arithmetic = ditherBox.checked ? "dithered" : lightChoice.value === "linear" ? "fine" : "classic";
  const cut = designSize && (designSize.width > MAX_SIZE || designSize.height > MAX_SIZE)
    ? ` (the size line's ${designSize.width} × ${designSize.height}, cut to at most ${MAX_SIZE} a side)` : "";
  statusLine.textContent = `${sources.length} sources · ${width} × ${height}${cut} · ${arithmetic}` +
                           `${lightChoice.value === "linear" ? ", linear light" : ""}` +
                           `${under ? ` · ${blendChoice.value} over ${under.name}` : ""} · ${took.toFixed(1)} ms`;
}

function scheduleRender() {
  if (scheduled) return;
  scheduled = true;
  picture.dataset.pending = "1";
  requestAnimationFrame(renderNow);
}

// The source of the list under the pointer: the nearest point, or else the
// nearest line, within GRAB_DISTANCE screen pixels.
function sourceAt(list, x, y) {
  const reach = GRAB_DISTANCE * (window.devicePixelRatio || 1);
  let best = null, bestDistance = reach;
  for (const kinds of [["point"], ["hline", "vline"]]) {
    for (const s of list) {
      if (!kinds.includes(s.kind)) continue;
      const d = s.kind === "point" ? Math.hypot(s.x - x, s.y - y)
              : s.kind === "hline" ? Math.abs(s.y - y) : Math.abs(s.x - x);
      if (d <= bestDistance) {
        best = s;
        bestDistance = d;
      }
    }
    if (best) return best;
  }
  return null;
}

// Where the pointer is on the picture, in its pixels.
function picturePixel(event) {
  const box = handles.getBoundingClientRect();
  return {
    x: Math.floor((event.clientX - box.left) * (handles.width / box.width)),
    y: Math.floor((event.clientY - box.top) * (handles.height / box.height)),
  };
}

// The source's line with its new place, keeping the line's kind and curve
// as written and any comment after it; and where the line's text begins and
// ends.
function movedLine(source) {
  const lines = text.value.split("\n");
  const start = lines.slice(0, source.line - 1).reduce((at, line) => at + line.length + 1, 0);
  const old = lines[source.line - 1];
  const body = old.endsWith("\r") ? old.slice(0, -1) : old;
  const hash = body.indexOf("#");
  const comment = hash >= 0 ? "  " + body.slice(hash) : "";
  const fields = (hash >= 0 ? body.slice(0, hash) : body).trim().split(/[ \t]+/);
  const [kind, curve] = [fields[0], fields[7]];
  return { start, end: start + body.length, before: body, after: sourceLine(kind, source, curve) + comment };
}

// Replaces the text from start to end as typing would: the browser's undo
// takes it back (setting the value, or setRangeText, would wipe the undo
// history).
function typeOver(start, end, replacement) {
  const scroll = text.scrollTop;
  text.focus({ preventScroll: true });
  text.setSelectionRange(start, end);
  document.execCommand("insertText", false, replacement);
  text.scrollTop = scroll;
}

// The source being dragged, as the text had it when the drag began; that
// text, and the text as the drag's edit left it (null while there is none).
let drag = null;

// The text's sources now (the last picture may be older), or null with the
// reason shown when the text has a mistake: a drag must know every line.
function currentSources() {
  try {
    return velmora.parseSources(text.value);
  } catch (e) {
    if (e.name !== "SourcesError") throw e;
    statusLine.textContent = `line ${e.line}: ${e.reason} (mend it to drag sources)`;
    return null;
  }
}

handles.addEventListener("pointerdown", (event) => {
  const list = currentSources();
  if (!list) return;
  const at = picturePixel(event);
  const source = sourceAt(list, at.x, at.y);
  if (!source) return;
  drag = { source, text: text.value, wrote: null };
  handles.setPointerCapture(event.pointerId);
  handles.classList.add("dragging");
  event.preventDefault();
});

// Each move takes back the drag's edit and makes it anew: a whole drag is one
// step of the undo history. Text edited otherwise meanwhile ends the drag, as
// its source's line may have moved.
handles.addEventListener("pointermove", (event) => {
  if (!drag) return;
  if (text.value !== (drag.wrote ?? drag.text)) {
    endDrag();
    return;
  }
  const at = picturePixel(event);
  const { source } = drag;
  if (source.kind !== "hline") source.x = at.x;
  if (source.kind !== "vline") source.y = at.y;
  if (drag.wrote !== null) {
    document.execCommand("undo");
    drag.wrote = null;
  }
  const line = movedLine(source);
  if (line.after !== line.before) {
    typeOver(line.start, line.end, line.after);
    drag.wrote = text.value;
  }
  scheduleRender();
});

function endDrag() {
  drag = null;
  handles.classList.remove("dragging");
  if (text.value !== addressText) rememberInAddress();
}
handles.addEventListener("pointerup", endDrag);
handles.addEventListener("pointercancel", endDrag);

text.addEventListener("input", scheduleRender);
text.addEventListener("scroll", () => {
  gutter.scrollTop = text.scrollTop;
  if (!errorBox.hidden) errorBox.style.top = `${lineTop(Number(errorBox.dataset.line))}px`;
});
widthInput.addEventListener("input", scheduleRender);
heightInput.addEventListener("input", scheduleRender);
showHandles.addEventListener("change", drawHandles);
window.matchMedia?.("(resolution: 1dppx)")?.addEventListener?.("change", scheduleRender);
window.addEventListener("resize", scheduleRender);

exampleChoice.addEventListener("change", () => {
  const n = Number(exampleChoice.value);
  if (!n) return;
  text.value = exampleText(n);
  if (!under) {
    widthInput.value = "640";
    heightInput.value = "480";
  }
  rememberInAddress();
  scheduleRender();
});
for (const control of [ditherBox, lightChoice])
  control.addEventListener("change", () => {
    rememberInAddress();
    scheduleRender();
  });

function offerDownload(blob, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(blob);
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
}

$("download").addEventListener("click", () => {
  picture.toBlob((blob) => offerDownload(blob, `velmora-${picture.width}x${picture.height}.png`), "image/png");
});

$("download16").addEventListener("click", async () => {
  const { width, height } = pictureSize();
  const values = velmora.render(sources, { width, height, depth: 16, light: lightChoice.value, ...overPicture() });
  offerDownload(await png16(values, width, height, under ? 4 : 3), `velmora-${width}x${height}-16bit.png`);
});

// A picture under the light, decoded by the browser: its own RGBA bytes, no
// colour conversion and alpha not premultiplied where the browser can.
async function decodePicture(file) {
  const bitmap = await createImageBitmap(file, { premultiplyAlpha: "none", colorSpaceConversion: "none" });
  const canvas = document.createElement("canvas");
  canvas.width = bitmap.width;
  canvas.height = bitmap.height;
  const g = canvas.getContext("2d", { willReadFrequently: true });
  g.drawImage(bitmap, 0, 0);
  bitmap.close();
  return g.getImageData(0, 0, canvas.width, canvas.height);
}

async function usePicture(file) {
  if (!file) return;
  let decoded;
  try {
    decoded = await decodePicture(file);
  } catch (e) {
    statusLine.textContent = `${file.name} could not be read as a picture: ${e.message}`;
    return;
  }
  if (decoded.width > MAX_SIZE || decoded.height > MAX_SIZE) {
    statusLine.textContent = `${file.name} is ${decoded.width} × ${decoded.height}; at most ${MAX_SIZE} × ${MAX_SIZE}`;
    return;
  }
  under = { image: decoded, name: file.name };
  widthInput.value = String(decoded.width);
  heightInput.value = String(decoded.height);
  showPictureControls();
  scheduleRender();
}

function showPictureControls() {
  showSizeControls();
  blendChoice.disabled = under === null;
  clearPicture.hidden = under === null;
  if (under) picture.dataset.over = under.name;
  else delete picture.dataset.over;
}

pictureFile.addEventListener("change", () => {
  usePicture(pictureFile.files[0]);
  pictureFile.value = ""; // the same file picked again is read again
});
clearPicture.addEventListener("click", () => {
  under = null;
  showPictureControls();
  scheduleRender();
});
blendChoice.addEventListener("change", scheduleRender);
// A file dropped anywhere on the page; other drops (text into the sources) as ever.
const carriesFiles = (event) => event.dataTransfer?.types.includes("Files");
document.addEventListener("dragover", (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  document.body.classList.add("dropping");
});
document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
document.addEventListener("drop", (event) => {
  document.body.classList.remove("dropping");
  if (!carriesFiles(event)) return;
  event.preventDefault();
  usePicture(event.dataTransfer.files[0]);
});

try {
  velmora = await createVelmora();
} catch (e) {
  statusLine.textContent = `the engine did not load: ${e.message}`;
  throw e;
}
for (let n = 1; n <= velmora.exampleCount; n++) exampleChoice.add(new Option(`${n}`, `${n}`));
const query = new URLSearchParams(location.search);
const asked = Number(query.get("example"));
ditherBox.checked = query.get("dither") === "1";
lightChoice.value = query.get("light") === "linear" ? "linear" : "srgb";
const first = Number.isInteger(asked) && asked >= 1 && asked <= velmora.exampleCount ? asked : 1;
exampleChoice.value = String(first);
text.value = textInAddress() ?? exampleText(first);
renderNow();
