// A 16-bit RGB PNG of a picture's channels (a Uint16Array, RGB, rows from the
// top), for the playground's 16-bit download: rows unfiltered, compressed by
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

/** @returns {Promise<Blob>} the PNG file */
export async function png16(rgb, width, height) {
  const header = new Uint8Array(13);
  const h = new DataView(header.buffer);
  h.setUint32(0, width);
  h.setUint32(4, height);
  header.set([16, 2, 0, 0, 0], 8); // 16 bits, RGB, deflate, no filter method, no interlace
  const rowBytes = 1 + width * 6;
  const raw = new Uint8Array(rowBytes * height);
  const view = new DataView(raw.buffer);
  for (let y = 0; y < height; y++)
    for (let i = 0; i < width * 3; i++) view.setUint16(y * rowBytes + 1 + 2 * i, rgb[y * width * 3 + i]);
  const signature = new Uint8Array([137, 80, 78, 71, 13, 10, 26, 10]);
  return new Blob([signature, chunk("IHDR", header), chunk("IDAT", await deflate(raw)),
                   chunk("IEND", new Uint8Array(0))], { type: "image/png" });
}
