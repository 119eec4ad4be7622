// The vector operations of AVX-512: eight doubles at a time, for files
// compiled with -mavx512f.
// They are the part of an ISA (lane_steps_impl.h, fine_impl.h) that the row
// kernels and the fine kernels share; internal linkage, as theirs.
#ifndef VELMORA_AVX512_VECTORS_H
#define VELMORA_AVX512_VECTORS_H

#include <immintrin.h>
#include <cstdint>

namespace {

struct Avx512Vectors {
   using V = __m512d;
   static constexpr int LANES = 8, TILE_VECTORS = 8;

   static V load(const double *p) { return _mm512_loadu_pd(p); }
   static void store(double *p, V v) { _mm512_storeu_pd(p, v); }
   static V load_ints(const std::int32_t *p)
   {
      return _mm512_cvtepi32_pd(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(p)));
   }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm256_storeu_si256(reinterpret_cast<__m256i *>(p), _mm512_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm512_set1_pd(x); }
   static V iota() { return _mm512_set_pd(7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.0); }
   static V reverse(V a)
   {
      return _mm512_permutexvar_pd(_mm512_set_epi64(0, 1, 2, 3, 4, 5, 6, 7), a);
   }
   static void transpose(V v[8])
   {
      // Pairs within each 128-bit lane, then lanes 0 and 2 apart from 1 and 3
      // (twice): row i of the result takes element i of every row.
      V t[8], u[8];
      for (int i = 0; i < 8; i += 2) {
         t[i] = _mm512_unpacklo_pd(v[i], v[i + 1]);
         t[i + 1] = _mm512_unpackhi_pd(v[i], v[i + 1]);
      }
      for (int i = 0; i < 8; i += 4)
         for (int j = 0; j < 2; j++) {
            u[i + 2 * j] = _mm512_shuffle_f64x2(t[i + j], t[i + j + 2], 0x88);
            u[i + 2 * j + 1] = _mm512_shuffle_f64x2(t[i + j], t[i + j + 2], 0xdd);
         }
      // u[j] holds elements 0 and 4 of rows 0-3 (j = 0), 2 and 6, 1 and 5, 3
      // and 7; u[j + 4] the same of rows 4-7.
      const int from[4] = {0, 2, 1, 3};
      for (int j = 0; j < 4; j++) {
         v[from[j]] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0x88);
         v[from[j] + 4] = _mm512_shuffle_f64x2(u[j], u[j + 4], 0xdd);
      }
   }
   static V add(V a, V b) { return _mm512_add_pd(a, b); }
   static V sub(V a, V b) { return _mm512_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm512_mul_pd(a, b); }
   static V div(V a, V b) { return _mm512_div_pd(a, b); }
   static V sqrt(V a) { return _mm512_sqrt_pd(a); }
   static V min(V a, V b) { return _mm512_min_pd(a, b); }
   static V max(V a, V b) { return _mm512_max_pd(a, b); }
   static V abs(V a) { return _mm512_abs_pd(a); }
   static V trunc(V a) { return _mm512_roundscale_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
   static V round_to_float(V a) { return _mm512_cvtps_pd(_mm512_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return _mm512_maskz_mov_pd(static_cast<__mmask8>(~_mm512_cmp_pd_mask(d, r, _CMP_GT_OQ)), w);
   }
};

} // namespace

#endif // VELMORA_AVX512_VECTORS_H
