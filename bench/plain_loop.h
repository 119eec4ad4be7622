/* The picture as a user would write it without velmora's engine: every
   source, in list order, over the pixels of its bounding box, with the
   classic arithmetic of gradient.h. The benchmark's baseline. */
#ifndef VELMORA_BENCH_PLAIN_LOOP_H
#define VELMORA_BENCH_PLAIN_LOOP_H

#include <stdint.h>

#include <velmora/gradient.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Renders the list into w x h pixels (rows `stride` pixels apart) of the
   plane's top left, each packed as r << shifts[0] | g << shifts[1] |
   b << shifts[2]. `sums` is memory for 3 * w * h ints. */
void plain_loop_render(const GRADIENT_LIST *list, uint32_t *pixels, int w, int h, int stride,
                       const int shifts[3], int32_t *sums);

#ifdef __cplusplus
}
#endif

#endif /* VELMORA_BENCH_PLAIN_LOOP_H */
