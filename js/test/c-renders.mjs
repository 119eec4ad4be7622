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
