// Types of velmora-gradient (index.mjs).

/** The kinds sources files name (any case is taken, too). */
export type KindName = "ambient" | "point" | "hline" | "vline";

/** A kind by its name, or any whole number (a kind without a name reaches everywhere). */
export type Kind = KindName | number;

/** RGBA bytes as render() makes them: Uint8ClampedArray<ArrayBuffer> where
    TypeScript types a typed array's buffer (5.7 and later; what ImageData
    takes), Uint8ClampedArray before. */
export type PictureBytes = ReturnType<Uint8ClampedArray["slice"]>;

/** 16-bit channels as render() makes them: Uint16Array<ArrayBuffer> where
    TypeScript types a typed array's buffer, Uint16Array before. */
export type PictureChannels = ReturnType<Uint16Array["slice"]>;

/** A fall-off curve, as sources files name it (any case is taken, too). */
export type Curve = "linear" | "smooth" | "sharp" | "soft" | "light";

/** A source as the engine adds it; for ambient, x is the intensity in percent.
    The values follow a sources file's rules: r, g, b 0..255, radius 0 or
    more, an ambient intensity 0..100, every number a 32-bit integer.
    curve: linear where left out, by name or by its code 0 to 4 (never other
    than linear on ambient light). */
export interface SourceObject {
  kind: Kind; x: number; y: number; r: number; g: number; b: number; radius: number; curve?: Curve | number;
}

/** [kind, x, y, r, g, b, radius] or [kind, x, y, r, g, b, radius, curve] */
export type SourceTuple = readonly [Kind, number, number, number, number, number, number] |
  readonly [Kind, number, number, number, number, number, number, Curve | number];

export type Source = SourceObject | SourceTuple | Int32Array;

/** A source as the package gives it: curve only where it is not linear. */
export interface SourceRead {
  kind: Kind; x: number; y: number; r: number; g: number; b: number; radius: number; curve?: Exclude<Curve, "linear">;
}

/** A source read from text, with the line it is on (from 1). */
export interface ParsedSource extends SourceRead { line: number; }

/** The picture sources were made for: a sources text's size line. */
export interface Size { width: number; height: number; }

/** Sources with the size they were made for (not an element: spreading and
    JSON leave it out); render() renders at it when given no width and height. */
export type Design<T> = T[] & { size: Size | null };

export interface Mode { depth: 8 | 16; dither: boolean; light: "srgb" | "linear"; }

/** How the light is laid over a picture (any case is taken, too): add, multiply (a light map), screen. */
export type Blend = "add" | "multiply" | "screen";

/** A picture to lay the light over: RGBA bytes, rows from the top (an ImageData is one). */
export interface Picture {
  data: Uint8ClampedArray | Uint8Array;
  width: number;
  height: number;
}

export interface RenderOptions {
  /** Both, or neither for the sources' size (a Design's). */
  width?: number;
  height?: number;
  /** Where the picture lies on the gradient's plane. */
  left?: number;
  top?: number;
  depth?: 8 | 16;
  dither?: boolean;
  /** Any case is taken, too. */
  light?: "srgb" | "linear";
  /** Filled instead of a new array: width * height * 4 bytes at depth 8,
      width * height * 3 channels at depth 16 (4 over a picture, or as a layer). */
  output?: Uint8ClampedArray | Uint8Array | Uint16Array;
}

/** The light laid over a picture, whose width and height (and alpha) the result has. */
export interface OverOptions extends Omit<RenderOptions, "width" | "height"> {
  over: Picture;
  /** "add" where left out. */
  blend?: Blend | string;
  /** Equal to the picture's, if given. */
  width?: number;
  height?: number;
}

/** The light alone as a transparent RGBA layer (never dithered). */
export interface LayerOptions extends RenderOptions {
  alpha: true;
  dither?: false;
}

/** A mistake in a sources text. */
export class SourcesError extends SyntaxError {
  line: number;
  reason: string;
}

export interface Velmora {
  readonly exampleCount: number;
  /** The bytes of the engine's WebAssembly memory (it never shrinks; pictures
      are rendered in bands of at most 1 MiB of it). */
  readonly memoryBytes: number;
  /** The modes this build renders in, the classic arithmetic first. */
  modes(): Mode[];
  /** The curves' names, each at its code: ["linear", "smooth", "sharp", "soft", "light"]. */
  curves(): Curve[];
  /** Over a picture, or as a layer: RGBA, bytes at depth 8, a Uint16Array at depth 16. */
  render<T extends Uint8ClampedArray | Uint8Array>(sources: Iterable<Source>, options: (OverOptions | LayerOptions) & { depth?: 8; output: T }): T;
  render(sources: Iterable<Source>, options: (OverOptions | LayerOptions) & { depth?: 8 }): PictureBytes;
  render(sources: Iterable<Source>, options: (OverOptions | LayerOptions) & { depth: 16 }): PictureChannels;
  /** RGBA with alpha 255 at depth 8; RGB in a Uint16Array at depth 16. Unknown option names are a TypeError. */
  render<T extends Uint8ClampedArray | Uint8Array>(sources: Iterable<Source>, options: RenderOptions & { depth?: 8; output: T }): T;
  render(sources: Iterable<Source>, options?: RenderOptions & { depth?: 8 }): PictureBytes;
  render(sources: Iterable<Source>, options: RenderOptions & { depth: 16 }): PictureChannels;
  render(sources: Iterable<Source>, options?: RenderOptions | OverOptions | LayerOptions): PictureBytes | PictureChannels;
  /** The text's sources, with its size line as their size (null where it has none). */
  parseSources(text: string): Design<ParsedSource>;
  /** Example n's sources, made for 640 x 480 (their size). */
  example(n: number): Design<SourceRead>;
}

export default function createVelmora(): Promise<Velmora>;

// The engine's conformance self-test (self_test.mjs), merged into Velmora.

/** One check of the self-test: a case of the corpus, or the random lists' checksum. */
export interface SelfTestCheck {
  /** "example 2, --dither", "random lists (20000)" */
  case: string;
  /** The kernel set: "portable" in WebAssembly. */
  kernels: string;
  threads: number;
  passed: boolean;
  /** The digest of what was rendered, and the published one (hexadecimal). */
  got: string;
  published: string;
  /** velmora-render --self-test's line for it. */
  line: string;
}

export interface SelfTestResult {
  passed: boolean;
  checks: SelfTestCheck[];
  differing: SelfTestCheck[];
  kernelSets: string[];
  threads: number[];
}

export interface Velmora {
  /** The corpus and the random lists held against the published digests;
      a difference is passed: false, not thrown. full: a million lists. */
  selfTest(options?: { full?: boolean }): SelfTestResult;
}
