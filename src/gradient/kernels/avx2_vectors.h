// The vector operations of AVX2: four doubles at a time, for files compiled
// with -mavx2.
// They are the part of an ISA (lane_steps_impl.h, fine_impl.h) that the row
// kernels and the fine kernels share; internal linkage, as theirs.
#ifndef VELMORA_AVX2_VECTORS_H
#define VELMORA_AVX2_VECTORS_H

#include <immintrin.h>
#include <cstdint>

namespace {

struct Avx2Vectors {
   using V = __m256d;
   static constexpr int LANES = 4, TILE_VECTORS = 4;

   static V load(const double *p) { return _mm256_loadu_pd(p); }
   static void store(double *p, V v) { _mm256_storeu_pd(p, v); }
   static V load_ints(const std::int32_t *p)
   {
      return _mm256_cvtepi32_pd(_mm_loadu_si128(reinterpret_cast<const __m128i *>(p)));
   }
   static void store_truncated(std::int32_t *p, V v)
   {
      _mm_storeu_si128(reinterpret_cast<__m128i *>(p), _mm256_cvttpd_epi32(v));
   }
   static V set1(double x) { return _mm256_set1_pd(x); }
   static V iota() { return _mm256_set_pd(3.0, 2.0, 1.0, 0.0); }
   static V reverse(V a) { return _mm256_permute4x64_pd(a, 0x1b); }
   static void transpose(V v[4])
   {
      // Pairs within each half first, then the halves.
      const V t0 = _mm256_unpacklo_pd(v[0], v[1]), t1 = _mm256_unpackhi_pd(v[0], v[1]);
      const V t2 = _mm256_unpacklo_pd(v[2], v[3]), t3 = _mm256_unpackhi_pd(v[2], v[3]);
      v[0] = _mm256_permute2f128_pd(t0, t2, 0x20);
      v[1] = _mm256_permute2f128_pd(t1, t3, 0x20);
      v[2] = _mm256_permute2f128_pd(t0, t2, 0x31);
      v[3] = _mm256_permute2f128_pd(t1, t3, 0x31);
   }
   static V add(V a, V b) { return _mm256_add_pd(a, b); }
   static V sub(V a, V b) { return _mm256_sub_pd(a, b); }
   static V mul(V a, V b) { return _mm256_mul_pd(a, b); }
   static V div(V a, V b) { return _mm256_div_pd(a, b); }
   static V sqrt(V a) { return _mm256_sqrt_pd(a); }
   static V min(V a, V b) { return _mm256_min_pd(a, b); }
   static V max(V a, V b) { return _mm256_max_pd(a, b); }
   static V abs(V a) { return _mm256_andnot_pd(_mm256_set1_pd(-0.0), a); }
   static V trunc(V a) { return _mm256_round_pd(a, _MM_FROUND_TO_ZERO | _MM_FROUND_NO_EXC); }
   static V round_to_float(V a) { return _mm256_cvtps_pd(_mm256_cvtpd_ps(a)); }
   static V zero_where_greater(V d, V r, V w)
   {
      return _mm256_andnot_pd(_mm256_cmp_pd(d, r, _CMP_GT_OQ), w);
   }
};

} // namespace

#endif // VELMORA_AVX2_VECTORS_H
