// The C library's own renders that the package and the playground are held
// against, made by the reference_renders program of the C build
// (scripts/test-bindings.sh makes them and sets VELMORA_C_RENDERS): a
// cases.txt of NAME EXAMPLE WIDTH HEIGHT LEFT TOP DEPTH DITHER LIGHT lines
// and NAME.rgb, RGB rows from the top (16-bit channels little-endian).
import { readFileSync } from "node:fs";
import { join } from "node:path";

export function cRenderCases() {
  const folder = process.env.VELMORA_C_RENDERS;
  if (!folder)
    throw new Error("VELMORA_C_RENDERS is not set: run the tests with scripts/test-bindings.sh, or " +
                    "point it at the output of build/tests/bindings/reference_renders DIR");
  return readFileSync(join(folder, "cases.txt"), "utf8").split("\n").filter((l) => l.trim()).map((line) => {
    const [name, example, width, height, left, top, depth, dither, light] = line.split(/\s+/);
    return {
      name, example: +example, width: +width, height: +height, left: +left, top: +top,
      depth: +depth, dither: dither === "1", light,
      rgb: () => readFileSync(join(folder, `${name}.rgb`)),
    };
  });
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
