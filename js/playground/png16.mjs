// A 16-bit RGB or RGBA PNG of a picture's channels (a Uint16Array, RGB or
// RGBA, rows from the top), for the playground's 16-bit download: rows unfiltered, compressed by
// the browser's own deflate (CompressionStream), samples big-endian as PNG
// wants them.

const CRC_TABLE = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = CRC_TABLE[(c ^ b) & 255] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  out.set(new TextEncoder().encode(type), 4);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc32(out.subarray(4, 8 + data.length)));
  return out;
}

async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

/** @returns {Promise<Blob>} the PNG file of `channels` (3 or 4) values a pixel */
export async function png16(values, width, height, channels = 3) {
  const header = new Uint8Array(13);
  const h = new DataView(header.buffer);
  h.setUint32(0, width);
  h.setUint32(4, height);
  // 16 bits, RGB (2) or RGBA (6), deflate, no filter method, no interlace
  header.set([16, channels === 4 ? 6 : 2, 0, 0, 0], 8);
  const rowValues = width * channels;
  const rowBytes = 1 + rowValues * 2;
  const raw = new Uint8Array(rowBytes * height);
  const view = new DataView(raw.buffer);
  for (let y = 0; y < height; y++)
    for (let i = 0; i < rowValues; i++) view.setUint16(y * rowBytes + 1 + 2 * i, values[y * rowValues + i]);
  const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
  return new Blob([signature, chunk("IHDR", header), chunk("IDAT", await deflate(raw)),
                   chunk("IEND", new Uint8Array(0))], { type: "image/png" });
}
