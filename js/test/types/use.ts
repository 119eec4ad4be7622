// What a user of the package writes, checked by tsc --strict (types.test.mjs):
// each line must compile, and each @ts-expect-error line must not.
import createVelmora, { type Kind, type PictureBytes, type Size } from "velmora-gradient";

export async function use(context: CanvasRenderingContext2D): Promise<void> {
  const v = await createVelmora();
  const rgba = v.render(v.example(1));
  context.putImageData(new ImageData(rgba, 640, 480), 0, 0);
  const design = v.parseSources("size 64 48\npoint 32 24 255 0 0 30\n");
  const size: Size | null = design.size;
  const bytes: PictureBytes = v.render(design, { dither: true, light: "linear" });
  const deep: Uint16Array = v.render(design, { width: size?.width ?? 64, height: 48, depth: 16 });
  const kinds: Kind[] = ["ambient", "point", "hline", "vline", 7];
  v.render([{ kind: "point", x: 1, y: 2, r: 3, g: 4, b: 5, radius: 6, curve: "smooth" }], { width: 2, height: 2 });
  // @ts-expect-error: no kind of that name
  v.render([{ kind: "spot", x: 1, y: 2, r: 3, g: 4, b: 5, radius: 6 }], { width: 2, height: 2 });
  // @ts-expect-error: no option of that name
  v.render(design, { dithr: true });
  // @ts-expect-error: no curve of that name
  v.render([["point", 1, 2, 3, 4, 5, 6, "bright"]], { width: 2, height: 2 });
  void [bytes, deep, kinds];
}
