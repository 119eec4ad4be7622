// The C library's own renders that the package and the playground are held
// against, made by the reference_renders program of the C build
// (scripts/test-bindings.sh makes them and sets VELMORA_C_RENDERS): a
// cases.txt of NAME SOURCES WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT lines
// (SOURCES an example's number, or a sources file beside the renders) and
// NAME.rgb, RGB rows from the top (16-bit channels little-endian). Beside
// them, sources-mistakes.json: the mistakes in sources files that
// velmora-render and velmora-edit are tested with.
import { readFileSync } from "node:fs";
import { join } from "node:path";

function folder() {
  const renders = process.env.VELMORA_C_RENDERS;
  if (!renders)
    throw new Error("VELMORA_C_RENDERS is not set: run the tests with scripts/test-bindings.sh, or " +
                    "point it at the output of build/tests/bindings/reference_renders DIR");
  return renders;
}

export function cRenderCases() {
  const renders = folder();
  return readFileSync(join(renders, "cases.txt"), "utf8").split("\n").filter((l) => l.trim()).map((line) => {
    const [name, sources, width, height, left, top, depth, dither, light] = line.split(/\s+/);
    const example = /^\d+$/.test(sources) ? +sources : null;
    return {
      name, example, width: +width, height: +height, left: +left, top: +top,
      depth: +depth, dither: dither === "1", light,
      // The sources file's text, or null for an example.
      sourcesText: () => (example ? null : readFileSync(join(renders, sources), "utf8")),
      // The sources as the package v gives them: example() or parseSources().
      sources: (v) => (example ? v.example(example) : v.parseSources(readFileSync(join(renders, sources), "utf8"))),
      rgb: () => readFileSync(join(renders, `${name}.rgb`)),
    };
  });
}

// [{ what, text, line, reason }]: texts with a mistake, the line of it and
// the reader's reason, as velmora-render and velmora-edit say.
export function sourcesMistakes() {
  return JSON.parse(readFileSync(join(folder(), "sources-mistakes.json"), "utf8"));
}

// The C render's RGB as the package gives it: RGBA bytes with alpha 255 at
// depth 8, RGB in a Uint16Array at depth 16.
export function asPackageGivesIt(c) {
  const rgb = c.rgb();
  if (c.depth === 16) {
    const out = new Uint16Array(rgb.length / 2);
    for (let i = 0; i < out.length; i++) out[i] = rgb.readUInt16LE(2 * i);
    return out;
  }
  const out = new Uint8ClampedArray((rgb.length / 3) * 4);
  for (let i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
    out[j] = rgb[i];
    out[j + 1] = rgb[i + 1];
    out[j + 2] = rgb[i + 2];
    out[j + 3] = 255;
  }
  return out;
}

// Where two pictures first differ, or -1.
export function firstDifference(a, b) {
  if (a.length !== b.length) return Math.min(a.length, b.length);
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return i;
  return -1;
}

// The C library's light over pictures (over-cases.txt: NAME SOURCES WIDTH
// HEIGHT LEFT TOP DEPTH DITHER LIGHT PICTURE BLEND CHANNELS, NAME.raw) and
// the pictures under it (pictures.txt: NAME WIDTH HEIGHT DEPTH CHANNELS,
// NAME.raw), each case with its picture as the package takes it, RGBA bytes
// (grey given to red, green and blue, alpha 255 where it has none; null for
// a 16-bit picture, which the package does not take, and for the layer), and
// its result as the package gives it, RGBA, alpha 255 where the C result has
// none.
export function cOverCases() {
  const renders = folder();
  const lines = (file) => readFileSync(join(renders, file), "utf8").split("\n").filter((l) => l.trim());
  const pictures = new Map(lines("pictures.txt").map((line) => {
    const [name, width, height, depth, channels] = line.split(/\s+/);
    return [name, { name, width: +width, height: +height, depth: +depth, channels: +channels }];
  }));
  return lines("over-cases.txt").map((line) => {
    const [name, example, width, height, left, top, depth, dither, light, picture, blend, channels] = line.split(/\s+/);
    const kind = pictures.get(picture) ?? null;
    return {
      name, example: +example, width: +width, height: +height, left: +left, top: +top, depth: +depth,
      dither: dither === "1", light, blend, channels: +channels, picture: kind,
      pictureRgba: () => (kind && kind.depth === 8 ? asRgba(readFileSync(join(renders, `${picture}.raw`)), kind.channels, 8) : null),
      expected: () => asRgba(readFileSync(join(renders, `${name}.raw`)), +channels, +depth),
    };
  });
}

// Values of 1 to 4 channels a pixel (16-bit ones little-endian) as RGBA, in a
// Uint8ClampedArray at depth 8 and a Uint16Array at 16.
function asRgba(bytes, channels, depth) {
  const values = depth === 8 ? bytes : Uint16Array.from({ length: bytes.length / 2 }, (_, i) => bytes.readUInt16LE(2 * i));
  const pixels = values.length / channels;
  const out = depth === 8 ? new Uint8ClampedArray(pixels * 4) : new Uint16Array(pixels * 4);
  const opaque = depth === 8 ? 255 : 65535;
  for (let p = 0; p < pixels; p++) {
    const v = values.subarray(p * channels, (p + 1) * channels);
    const [r, g, b] = channels <= 2 ? [v[0], v[0], v[0]] : [v[0], v[1], v[2]];
    out.set([r, g, b, channels % 2 === 0 ? v[channels - 1] : opaque], p * 4);
  }
  return out;
}
