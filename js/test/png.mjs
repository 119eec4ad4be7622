// Reads an 8-bit RGB or RGBA PNG (not interlaced) into RGBA bytes, or a
// 16-bit RGB one into RGB values, with Node's zlib: enough to look at what
// the playground's download buttons give.
import { inflateSync } from "node:zlib";

export function readPng(bytes) {
  const signature = [137, 80, 78, 71, 13, 10, 26, 10];
  if (!signature.every((b, i) => bytes[i] === b)) throw new Error("not a PNG");
  let at = 8, width = 0, height = 0, colourType = -1, depth = 8;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at);
    const type = bytes.toString("latin1", at + 4, at + 8);
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      const [bitDepth, colour, , , interlace] = body.subarray(8, 13);
      const known = (bitDepth === 8 && (colour === 2 || colour === 6)) || (bitDepth === 16 && colour === 2);
      if (!known || interlace !== 0)
        throw new Error(`a PNG of bit depth ${bitDepth}, colour type ${colour}, interlace ${interlace}`);
      colourType = colour;
      depth = bitDepth;
    } else if (type === "IDAT") {
      data.push(body);
    } else if (type === "IEND") {
      break;
    }
    at += 12 + length;
  }
  const channels = colourType === 6 ? 4 : 3;
  const bytesPerPixel = (channels * depth) / 8; // what the filters look back by
  const stride = width * bytesPerPixel;
  const raw = inflateSync(Buffer.concat(data));
  const rows = new Uint8Array(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= bytesPerPixel ? rows[y * stride + x - bytesPerPixel] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= bytesPerPixel && y > 0 ? rows[(y - 1) * stride + x - bytesPerPixel] : 0;
      const predictors = [0, a, b, (a + b) >> 1, paeth(a, b, c)];
      if (predictors[filter] === undefined) throw new Error(`filter ${filter}`);
      rows[y * stride + x] = (line[x] + predictors[filter]) & 255;
    }
  }
  if (depth === 16) {
    const rgb = new Uint16Array(width * height * 3);
    for (let i = 0; i < rgb.length; i++) rgb[i] = (rows[2 * i] << 8) | rows[2 * i + 1];
    return { width, height, depth, rgb };
  }
  const rgba = new Uint8ClampedArray(width * height * 4);
  for (let i = 0; i < width * height; i++) {
    for (let k = 0; k < 3; k++) rgba[4 * i + k] = rows[channels * i + k];
    rgba[4 * i + 3] = channels === 4 ? rows[4 * i + 3] : 255;
  }
  return { width, height, depth, rgba };
}

function paeth(a, b, c) {
  const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
  return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}
