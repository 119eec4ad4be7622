// velmora-gradient: exact colour gradients in JavaScript, from velmora's
// engine compiled to WebAssembly, with the same pixels as the C library and
// the Python module on every machine.
//
//     import createVelmora from "velmora-gradient";
//     const v = await createVelmora();
//     const rgba = v.render(v.example(2), { width: 640, height: 480 });
//     context.putImageData(new ImageData(rgba, 640, 480), 0, 0);
//     const design = v.parseSources("size 64 48\npoint 32 24 255 0 0 30\n");
//     const small = v.render(design);   // 64 x 48: design.size, its size line
//
// A source is [kind, x, y, r, g, b, radius] or { kind, x, y, r, g, b, radius },
// in the order the sources are added (the last one added is applied first);
// kind is "ambient", "point", "hline", "vline" (any case) or a whole number.
// For an ambient source x is its intensity in percent and radius is ignored.
// The values follow a sources file's rules (r, g, b 0..255, radius 0 or
// more, an ambient intensity 0..100, whole numbers that fit 32 bits); a
// source that breaks one is refused with the sources reader's reason.
// An eighth element, or the key curve, is the source's fall-off curve:
// "linear" (as when it is left out), "smooth", "sharp", "soft" or "light"
// (any case), or its code 0 to 4; ambient light takes none but linear.
//
// The light may be laid over a picture of one's own, RGBA bytes such as an
// ImageData's, by "add", "multiply" (a light map) or "screen", or written as
// a transparent layer, as the C library's render_gradient_over() and
// render_gradient_layer() do it:
//
//     const lit = v.render(v.example(1), { over: photo, blend: "screen" });   // photo: an ImageData
//     const layer = v.render(v.example(1), { width: 640, height: 480, alpha: true });

import createVelmoraEngine from "./dist/velmora-engine.mjs";
import { selfTest } from "./self_test.mjs";

const SOURCE_FIELDS = 8; // a source in the engine's list: the seven given, and the curve
const FIELD_NAMES = ["kind", "x", "y", "r", "g", "b", "radius", "curve"];
const CURVE_FIELD = 7; // a source may leave it out: linear
const AMBIENT = 0; // GS_AMBIENT of gradient.h
const LINEAR = 0; // GRADIENT_CURVE_LINEAR
// The sources reader's reason for a curve on ambient light, and the bytes of
// a wrong name it quotes.
const CURVE_ON_AMBIENT = "ambient light has no fall-off: no CURVE on an ambient line";
const QUOTED_BYTES = 40;
const INT_MIN = -(2 ** 31);
const INT_MAX = 2 ** 31 - 1;
const LIGHTS = { srgb: 0, linear: 1 };
const MODE_BYTES = 12; // VB_MODE: depth, dither, linear_light
const NAMED_KIND_CODES = [0, 1, 2, 3]; // GS_AMBIENT .. GS_VLINE of gradient.h
const RESULTS = { OK: 0, INVALID: -1, NO_MEMORY: -2, UNAVAILABLE: -3 };
const BAND_BYTES = 1 << 20; // the engine's memory for one band of a picture
// Over a picture and as a layer, a band's rows are at most this many pixels
// long: the engine's own working memory for a call grows with them.
const OVER_COLUMNS = 16384;
const BLENDS = ["add", "multiply", "screen"]; // at their GRADIENT_BLEND_ codes
const OPTION_NAMES = ["width", "height", "left", "top", "depth", "dither", "light", "output", "over", "blend", "alpha"];
const EXAMPLE_SIZE = { width: 640, height: 480 }; // the picture the examples were made for
// The sources reader's rules for a source's values, and its reasons.
const COMPONENTS = { 3: "R", 4: "G", 5: "B" }; // fields held to 0..255, by index
const RADIUS = 6;
const INTENSITY = [0, 100]; // an ambient source's x, in percent
const UNKNOWN_KIND = "(use ambient, point, hline, vline or a number)";

/** A mistake in a sources text: `line` (from 1) and `reason` say where and what. */
export class SourcesError extends SyntaxError {
  constructor(line, reason) {
    super(`line ${line}: ${reason}`);
    this.name = "SourcesError";
    this.line = line;
    this.reason = reason;
  }
}

const isNode = typeof process === "object" && typeof process.versions?.node === "string";

// In Node the loader's own way of finding the .wasm does not work from an ES
// module: the bytes are read here and handed over.
async function engineOptionsForNode() {
  const { readFile } = await import(/* webpackIgnore: true */ "node:fs/promises");
  const bytes = await readFile(new URL("./dist/velmora-engine.wasm", import.meta.url));
  let fail;
  const failed = new Promise((_, reject) => (fail = reject));
  const options = {
    instantiateWasm(imports, receive) {
      WebAssembly.instantiate(bytes, imports).then((r) => receive(r.instance), fail);
      return {};
    },
  };
  return { options, failed };
}

/**
 * Loads the engine. In browsers the .wasm beside dist/velmora-engine.mjs is
 * fetched; in Node (18 or later) it is read from the package.
 * @returns {Promise<Velmora>}
 */
export default async function createVelmora() {
  if (!isNode) return new Velmora(await createVelmoraEngine({}));
  const { options, failed } = await engineOptionsForNode();
  return new Velmora(await Promise.race([createVelmoraEngine(options), failed]));
}

function wholeNumber(what, value) {
  if (typeof value !== "number" || !Number.isInteger(value))
    throw new TypeError(`${what} must be a whole number, not ${describe(value)}`);
  if (value < INT_MIN || value > INT_MAX)
    throw new RangeError(`${what} is ${value}, beyond 32-bit integers`);
  return value;
}

// Field f of source i, a whole number within the sources reader's range for
// it, or its reason.
function sourceNumber(i, f, value) {
  const number = wholeNumber(`sources[${i}].${FIELD_NAMES[f]}`, value);
  if (f in COMPONENTS && (number < 0 || number > 255))
    throw new RangeError(`sources[${i}]: ${COMPONENTS[f]} ${number} is out of range 0..255`);
  if (f === RADIUS && number < 0) throw new RangeError(`sources[${i}]: RADIUS ${number} is negative`);
  return number;
}

// An array to render into: the right type and length for the depth.
function checkOutput(output, depth, length) {
  const fits = depth === 8 ? output instanceof Uint8ClampedArray || output instanceof Uint8Array
                           : output instanceof Uint16Array;
  if (!fits)
    throw new TypeError(`output must be a ${depth === 8 ? "Uint8ClampedArray or Uint8Array" : "Uint16Array"} ` +
                        `at depth ${depth}`);
  if (output.length !== length)
    throw new RangeError(`output holds ${output.length} channels; the picture has ${length}`);
}

// The picture to lay the light over: { data, width, height }, RGBA bytes
// (an ImageData is one).
function pictureUnder(over) {
  if (over === null || typeof over !== "object")
    throw new TypeError(`over must be a picture { data, width, height }, such as an ImageData, not ${describe(over)}`);
  const { data } = over;
  if (!(data instanceof Uint8ClampedArray || data instanceof Uint8Array))
    throw new TypeError("over.data must be RGBA bytes, a Uint8ClampedArray or Uint8Array");
  const width = wholeNumber("over.width", over.width), height = wholeNumber("over.height", over.height);
  if (width < 0 || height < 0)
    throw new RangeError(`over.width and over.height must not be negative (${width} x ${height})`);
  if (data.length !== width * height * 4)
    throw new RangeError(`over.data holds ${data.length} bytes; a ${width} x ${height} RGBA picture has ` +
                         `${width * height * 4}`);
  return { data, width, height };
}

// render()'s options: an object of the names it knows (a misspelt one would
// go unnoticed).
function checkOptionNames(options) {
  if (options === null || typeof options !== "object")
    throw new TypeError(`options must be an object such as { width, height }, not ${describe(options)}`);
  const unknown = Object.keys(options).filter((name) => !OPTION_NAMES.includes(name));
  if (unknown.length)
    throw new TypeError(`render() has no option ${unknown.map((n) => JSON.stringify(n)).join(", ")}; ` +
                        `its options are ${OPTION_NAMES.join(", ")}`);
}

// width and height, or where neither is given the size the sources were
// made for (parseSources()'s size: a size line).
function designSize(sources, width, height) {
  if (width === undefined && height === undefined) {
    const size = sources?.size;
    if (size === undefined || size === null)
      throw new TypeError("render() needs width and height: these sources have no size " +
                          "(a sources text's size line, or a picture to take it from, over)");
    return size;
  }
  if (width === undefined || height === undefined)
    throw new TypeError(`render() needs width and height, both or neither (${width === undefined ? "width" : "height"} ` +
                        "is missing)");
  return { width, height };
}

// The picture's width or height, which one given must equal.
function sizeOfPicture(what, given, size) {
  if (given !== undefined && wholeNumber(what, given) !== size)
    throw new RangeError(`${what} is ${given}, but the picture under the light (over) is ${size} ` +
                         `${what === "width" ? "wide" : "high"}`);
  return size;
}

// A new array for a picture of length channels; RangeError if it cannot be had.
function newPicture(depth, length, width, height) {
  try {
    return depth === 8 ? new Uint8ClampedArray(length) : new Uint16Array(length);
  } catch (e) {
    if (e instanceof RangeError) throw new RangeError(`a ${width} x ${height} picture does not fit in memory`);
    throw e;
  }
}

// The sources with the size they were made for, a property of the array
// that is not one of its elements (JSON and spreading leave it out).
function withSize(sources, size) {
  Object.defineProperty(sources, "size", { value: size, writable: true, configurable: true, enumerable: false });
  return sources;
}

function describe(value) {
  if (value === null) return "null";
  if (typeof value === "number") return String(value);
  if (typeof value === "string") return JSON.stringify(value);
  return typeof value;
}

function modeName(depth, dither, linear) {
  return `depth ${depth}, dither ${dither}, light "${linear ? "linear" : "srgb"}"`;
}

// Copies a band of w x h pixels of `channels` values between its place at
// (x, y) in a picture `width` pixels wide and `band`, which holds it alone:
// into the band where `intoBand`, else out of it.
function copyRows(picture, width, x, y, band, w, h, channels, intoBand) {
  if (w === width) {
    const at = y * width * channels;
    if (intoBand) band.set(picture.subarray(at, at + w * h * channels));
    else picture.set(band, at);
    return;
  }
  for (let row = 0; row < h; row++) {
    const at = ((y + row) * width + x) * channels, from = row * w * channels;
    if (intoBand) band.set(picture.subarray(at, at + w * channels), from);
    else picture.set(band.subarray(from, from + w * channels), at);
  }
}

class Velmora {
  #engine;
  #kindCodes = new Map(); // name -> code
  #kindNames = new Map(); // code -> name
  #curveNames = []; // each curve's name at its code
  #curveCodes = new Map(); // name -> code
  #modes = [];
  #decoder = new TextDecoder();
  #encoder = new TextEncoder();

  /** @param engine the emscripten module of dist/velmora-engine.mjs */
  constructor(engine) {
    this.#engine = engine;
    for (const code of NAMED_KIND_CODES) {
      const name = this.#string(engine._vb_kind_name(code));
      if (name !== null) {
        this.#kindCodes.set(name, code);
        this.#kindNames.set(code, name);
      }
    }
    for (let code = 0, name; (name = this.#string(engine._vb_curve_name(code))) !== null; code++) {
      this.#curveNames.push(name);
      this.#curveCodes.set(name, code);
    }
    const count = engine._vb_modes(0, 0);
    const at = this.#alloc(count * MODE_BYTES);
    try {
      engine._vb_modes(at, count);
      for (let i = 0; i < count; i++) {
        const [depth, dither, linear] = this.#ints(at + i * MODE_BYTES, 3);
        this.#modes.push({ depth, dither: dither !== 0, light: linear ? "linear" : "srgb" });
      }
    } finally {
      engine._free(at);
    }
    this.exampleCount = engine._vb_example_count();
  }

  /** The modes this build renders in, the classic arithmetic first. */
  modes() {
    return this.#modes.map((m) => ({ ...m }));
  }

  /** The fall-off curves' names, each at its code: ["linear", "smooth", ...]. */
  curves() {
    return [...this.#curveNames];
  }

  /**
   * Renders the sources: pixel (i, j) of the picture (column i, row j) has
   * the colour of position (left + i, top + j) on the gradient's plane.
   * Without width and height the picture is of the sources' size, the one
   * they were made for (parseSources()'s and example()'s `size`); options
   * of other names than these are a TypeError. Names (light, blend) are
   * taken in any case.
   * Returns RGBA bytes with alpha 255 (a Uint8ClampedArray, ready for
   * ImageData) at depth 8, or RGB in a Uint16Array at depth 16: a new array,
   * or `output` filled (at depth 8 a Uint8ClampedArray or Uint8Array of
   * width * height * 4, at depth 16 a Uint16Array of width * height * 3),
   * which spares allocating one for every picture, such as an ImageData's.
   *
   * With `over`, a picture { data, width, height } of RGBA bytes (an
   * ImageData), the light is laid over it by `blend`, "add" (the default),
   * "multiply" or "screen" (any case); width and height come from it, and
   * the result is RGBA with the picture's alpha, at depth 16 in a
   * Uint16Array of width * height * 4 (the alpha times 257). With `alpha:
   * true` the light alone is written as a transparent RGBA layer (never
   * dithered). The formulas are the C library's.
   *
   * The engine renders the picture in bands of at most a mebibyte, copied
   * out as they come, so its memory stays small whatever the picture's size.
   */
  render(sources, options = {}) {
    checkOptionNames(options);
    let { width, height, left = 0, top = 0, depth = 8, dither = false, light = "srgb", output } = options;
    const { over, blend, alpha = false } = options;
    const mode = this.#mode(depth, dither, light);
    const fields = this.#flatSources(sources);
    const job = this.#job(over, blend, alpha, mode);
    if (job.under) {
      width = sizeOfPicture("width", width, job.under.width);
      height = sizeOfPicture("height", height, job.under.height);
    } else {
      ({ width, height } = designSize(sources, width, height));
    }
    width = wholeNumber("width", width);
    height = wholeNumber("height", height);
    left = wholeNumber("left", left);
    top = wholeNumber("top", top);
    if (width < 0 || height < 0)
      throw new RangeError(`width and height must not be negative (${width} x ${height})`);
    if (left + width > INT_MAX || top + height > INT_MAX)
      throw new RangeError("the picture reaches past 2^31 - 1 on the plane");
    const channels = job.kind !== "render" || mode.depth === 8 ? 4 : 3;
    const length = width * height * channels; // exact below 2^53, beyond any array
    if (output !== undefined) checkOutput(output, mode.depth, length);
    const picture = output ?? newPicture(mode.depth, length, width, height);
    if (length > 0) this.#renderBands(fields, mode, channels, { width, height, left, top }, picture, job);
    return picture;
  }

  // What each band is: the light alone, laid over the picture by a blend,
  // or the layer.
  #job(over, blend, alpha, mode) {
    if (typeof alpha !== "boolean") throw new TypeError(`alpha must be true or false, not ${describe(alpha)}`);
    if (blend !== undefined && typeof blend !== "string")
      throw new TypeError(`blend must be "add", "multiply" or "screen", not ${describe(blend)}`);
    if (over === undefined) {
      if (blend !== undefined)
        throw new TypeError(`blend ${JSON.stringify(blend)} lays the light over a picture: give one as over`);
      if (alpha && mode.dither) throw new RangeError("the layer (alpha: true) is never dithered: leave dither false");
      return { kind: alpha ? "layer" : "render" };
    }
    if (alpha) throw new TypeError("alpha: true writes the light alone as a layer: it takes no picture (over)");
    const under = pictureUnder(over);
    const code = BLENDS.indexOf(blend === undefined ? "add" : blend.toLowerCase());
    if (code < 0) throw new RangeError(`blend is ${JSON.stringify(blend)}; use "add", "multiply" or "screen"`);
    return { kind: "over", under, blend: code };
  }

  // The picture band by band through one renderer into a band of the
  // engine's memory, each band copied to its place in the picture (and,
  // over a picture, the picture's band copied in first).
  #renderBands(fields, mode, channels, { width, height, left, top }, picture, job) {
    const engine = this.#engine;
    const valueBytes = mode.depth / 8;
    const pixelBytes = channels * valueBytes;
    const underBytes = job.kind === "over" ? 4 : 0;
    const bandPixels = Math.max(1, Math.floor(BAND_BYTES / (pixelBytes + underBytes)));
    const columns = Math.min(width, bandPixels, job.kind === "render" ? Infinity : OVER_COLUMNS);
    const rows = Math.max(1, Math.floor(bandPixels / columns));
    const scratch = this.#alloc(MODE_BYTES + 4 + fields.length * 4);
    const bandSize = Math.min(rows * columns, width * height);
    let band = 0, under = 0, renderer = 0;
    try {
      const modeAt = scratch, rendererAt = scratch + MODE_BYTES, sourcesAt = rendererAt + 4;
      engine.HEAP32.set([mode.depth, mode.dither ? 1 : 0, mode.linear ? 1 : 0], modeAt >> 2);
      engine.HEAP32.set(fields, sourcesAt >> 2);
      const made = engine._vb_renderer_new(sourcesAt, fields.length / SOURCE_FIELDS, channels, modeAt, rendererAt);
      if (made === RESULTS.NO_MEMORY) throw new RangeError("out of memory for the sources");
      if (made !== RESULTS.OK) throw new RangeError("the engine refuses these arguments");
      renderer = engine.HEAPU32[rendererAt >> 2];
      band = this.#alloc(bandSize * pixelBytes, "a band of the picture");
      if (underBytes) under = this.#alloc(bandSize * underBytes, "a band of the picture under the light");
      for (let y = 0; y < height; y += rows)
        for (let x = 0; x < width; x += columns) {
          const w = Math.min(columns, width - x), h = Math.min(rows, height - y);
          if (under) copyRows(job.under.data, width, x, y, engine.HEAPU8.subarray(under, under + w * h * 4), w, h, 4, true);
          const done = job.kind === "over"
            ? engine._vb_renderer_over(renderer, under, 8, 4, job.blend, w, h, left + x, top + y, band)
            : job.kind === "layer" ? engine._vb_renderer_layer(renderer, w, h, left + x, top + y, band)
            : engine._vb_renderer_render(renderer, w, h, left + x, top + y, band);
          if (done === RESULTS.NO_MEMORY) throw new RangeError("out of memory for the engine's working memory");
          if (done !== RESULTS.OK) throw new RangeError("the engine refuses these arguments");
          const count = w * h * channels;
          const values = mode.depth === 8 ? engine.HEAPU8.subarray(band, band + count)
                                          : engine.HEAPU16.subarray(band >> 1, (band >> 1) + count);
          copyRows(picture, width, x, y, values, w, h, channels, false);
        }
    } finally {
      engine._free(under);
      engine._free(band);
      engine._vb_renderer_free(renderer);
      engine._free(scratch);
    }
  }

  /**
   * The engine's conformance self-test (self_test.mjs): { passed, checks,
   * differing, kernelSets, threads }; { full: true } checks a million random
   * lists (minutes). A difference comes back as passed: false, not thrown.
   */
  selfTest(options = {}) {
    return selfTest(this.#engine, options);
  }

  /** The bytes of the engine's WebAssembly memory, which grows and never shrinks. */
  get memoryBytes() {
    return this.#engine.HEAPU8.buffer.byteLength;
  }

  /**
   * Reads sources from text in the sources file format, one source a line,
   * `KIND X Y R G B RADIUS [CURVE]`, `#` comments and blank lines allowed
   * (the rules of velmora-render and velmora-edit). Returns
   * [{ kind, x, y, r, g, b, radius, curve, line }], kind by its name where it
   * has one, curve (by its name in lower case) only where it is not linear.
   * The array's `size` is the text's size line, { width, height }, or null.
   * Throws SourcesError at the first mistake.
   */
  parseSources(text) {
    if (typeof text !== "string") throw new TypeError(`text must be a string, not ${describe(text)}`);
    const engine = this.#engine;
    const bytes = this.#encoder.encode(text);
    const at = this.#alloc(bytes.length, "the text");
    let parsed = 0;
    try {
      engine.HEAPU8.set(bytes, at);
      parsed = engine._vb_parse_text(at, bytes.length);
      if (!parsed) throw new RangeError("out of memory for the text's sources");
      const mistakeLine = engine._vb_parsed_mistake_line(parsed) >>> 0;
      if (mistakeLine) throw new SourcesError(mistakeLine, this.#string(engine._vb_parsed_mistake(parsed)));
      const count = engine._vb_parsed_count(parsed) >>> 0;
      const fields = this.#ints(engine._vb_parsed_sources(parsed), count * SOURCE_FIELDS);
      const sources = withSize([], this.#parsedSize(parsed));
      for (let i = 0; i < count; i++) {
        const source = this.#source(fields.subarray(i * SOURCE_FIELDS, (i + 1) * SOURCE_FIELDS));
        source.line = engine._vb_parsed_line(parsed, i) >>> 0;
        sources.push(source);
      }
      return sources;
    } finally {
      if (parsed) engine._vb_parsed_free(parsed);
      engine._free(at);
    }
  }

  // The text's size line as { width, height }, or null.
  #parsedSize(parsed) {
    const at = this.#alloc(8);
    try {
      if (!this.#engine._vb_parsed_size(parsed, at, at + 4)) return null;
      const [width, height] = this.#ints(at, 2);
      return { width, height };
    } finally {
      this.#engine._free(at);
    }
  }

  /** The sources of example n (1 .. exampleCount), with size 640 x 480, the picture they were made for. */
  example(n) {
    n = wholeNumber("n", n);
    if (n < 1 || n > this.exampleCount)
      throw new RangeError(`there is no example ${n}; they are 1 to ${this.exampleCount}`);
    const engine = this.#engine;
    const count = engine._vb_example(n, 0, 0) >>> 0;
    const at = this.#alloc(count * SOURCE_FIELDS * 4);
    try {
      engine._vb_example(n, at, count);
      const fields = this.#ints(at, count * SOURCE_FIELDS);
      const sources = withSize([], { ...EXAMPLE_SIZE });
      for (let i = 0; i < count; i++)
        sources.push(this.#source(fields.subarray(i * SOURCE_FIELDS, (i + 1) * SOURCE_FIELDS)));
      return sources;
    } finally {
      engine._free(at);
    }
  }

  #mode(depth, dither, light) {
    depth = wholeNumber("depth", depth);
    if (typeof dither !== "boolean") throw new TypeError(`dither must be true or false, not ${describe(dither)}`);
    if (typeof light !== "string") throw new TypeError(`light must be "srgb" or "linear", not ${describe(light)}`);
    const named = light.toLowerCase();
    if (!Object.hasOwn(LIGHTS, named))
      throw new RangeError(`light is ${JSON.stringify(light)}; use "srgb" or "linear" (any case)`);
    light = named;
    if (!this.#modes.some((m) => m.depth === depth && m.dither === dither && m.light === light)) {
      const available = this.#modes.map((m) => modeName(m.depth, m.dither, m.light === "linear"));
      throw new RangeError(`${modeName(depth, dither, light === "linear")} is not a mode this build renders; ` +
                           `it renders ${available.join("; ")}`);
    }
    return { depth, dither, linear: light === "linear" };
  }

  #flatSources(sources) {
    if (sources === null || typeof sources !== "object" || typeof sources[Symbol.iterator] !== "function")
      throw new TypeError("sources must be an array of sources");
    const list = Array.from(sources);
    const fields = new Int32Array(list.length * SOURCE_FIELDS);
    list.forEach((source, i) => {
      let values;
      if (Array.isArray(source) || ArrayBuffer.isView(source)) {
        if (source.length !== CURVE_FIELD && source.length !== CURVE_FIELD + 1)
          throw new RangeError(`sources[${i}] has ${source.length} fields; a source has 7 or 8: ` +
                               "[kind, x, y, r, g, b, radius, curve]");
        values = Array.from(source);
      } else if (source !== null && typeof source === "object") {
        values = FIELD_NAMES.map((name) => source[name]);
      } else {
        throw new TypeError(`sources[${i}] must be an array or an object, not ${describe(source)}`);
      }
      const kind = this.#kindCode(i, values[0]);
      fields[i * SOURCE_FIELDS] = kind;
      for (let f = 1; f < CURVE_FIELD; f++) fields[i * SOURCE_FIELDS + f] = sourceNumber(i, f, values[f]);
      fields[i * SOURCE_FIELDS + CURVE_FIELD] = this.#curveCode(i, kind, values[CURVE_FIELD]);
      const intensity = fields[i * SOURCE_FIELDS + 1];
      if (kind === AMBIENT && (intensity < INTENSITY[0] || intensity > INTENSITY[1]))
        throw new RangeError(`sources[${i}]: ambient intensity X ${intensity} is out of range ${INTENSITY.join("..")}`);
    });
    return fields;
  }

  // Source i's curve by name (any case) or code, linear where it is left
  // out; RangeError with the sources reader's reason for a curve it has not,
  // or one other than linear on ambient light.
  #curveCode(i, kind, curve) {
    if (curve === undefined) return LINEAR;
    let code;
    if (typeof curve === "string")
      code = /^[\x00-\x7f]*$/.test(curve) ? this.#curveCodes.get(curve.toLowerCase()) : undefined;
    else if (typeof curve === "number" && Number.isInteger(curve))
      code = curve >= 0 && curve < this.#curveNames.length ? curve : undefined;
    else
      throw new TypeError(`sources[${i}].curve must be a name or a whole number, not ${describe(curve)}`);
    if (code === undefined) {
      const names = this.#curveNames;
      throw new RangeError(`sources[${i}]: unknown curve ${this.#quoted(String(curve))} ` +
                           `(use ${names.slice(0, -1).join(", ")} or ${names.at(-1)})`);
    }
    if (kind === AMBIENT && code !== LINEAR) throw new RangeError(`sources[${i}]: ${CURVE_ON_AMBIENT}`);
    return code;
  }

  // The text quoted as the sources reader quotes a field: its first bytes of
  // UTF-8, each one that is not printable ASCII as \xhh and a backslash
  // doubled, and "..." where it is cut.
  #quoted(text) {
    const bytes = this.#encoder.encode(text);
    let shown = "";
    for (const b of bytes.subarray(0, QUOTED_BYTES)) {
      if (b === 0x5c) shown += "\\\\";
      else if (b >= 0x20 && b < 0x7f) shown += String.fromCharCode(b);
      else shown += `\\x${b.toString(16).padStart(2, "0")}`;
    }
    return `'${shown}${bytes.length > QUOTED_BYTES ? "..." : ""}'`;
  }

  // Source i's kind by name (any case) or code; RangeError with the sources
  // reader's reason for a name it has not.
  #kindCode(i, kind) {
    if (typeof kind === "string") {
      const code = /^[\x00-\x7f]*$/.test(kind) ? this.#kindCodes.get(kind.toLowerCase()) : undefined;
      if (code === undefined) throw new RangeError(`sources[${i}]: unknown kind ${this.#quoted(kind)} ${UNKNOWN_KIND}`);
      return code;
    }
    return wholeNumber(`sources[${i}].kind`, kind);
  }

  // A source of the engine's list as the package gives it: the kind by name
  // where it has one, the curve by name where it is not linear.
  #source(f) {
    const source = { kind: this.#kindNames.get(f[0]) ?? f[0], x: f[1], y: f[2], r: f[3], g: f[4], b: f[5], radius: f[6] };
    if (f[CURVE_FIELD] !== LINEAR) source.curve = this.#curveNames[f[CURVE_FIELD]];
    return source;
  }

  // count ints at byte address `at`, copied out of the engine's memory.
  #ints(at, count) {
    return this.#engine.HEAP32.slice(at >> 2, (at >> 2) + count);
  }

  // The NUL-terminated UTF-8 text at address `at`, or null for address 0.
  #string(at) {
    if (!at) return null;
    const heap = this.#engine.HEAPU8;
    const end = heap.indexOf(0, at);
    return this.#decoder.decode(heap.subarray(at, end));
  }

  #alloc(bytes, what = "scratch memory") {
    const at = this.#engine._malloc(Math.max(bytes, 1));
    if (!at) throw new RangeError(`out of memory for ${what}`);
    return at;
  }
}
