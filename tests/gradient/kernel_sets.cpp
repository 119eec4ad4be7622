/*
 * Builds the named lists of kernel tables that tests loop over, one entry for each way of
 * computing. A level that yields a table contributes that table and, on request, copies with one
 * setting overridden. The copies sit in static deques, so returned pointers outlive the vectors;
 * each call with variants adds more and none are removed.
 */
#include "kernel_sets.h"

#include <deque>
#include <limits>

std::vector<KernelSet> kernel_sets(bool variants)
{
   // A deque keeps references to earlier elements valid as emplace_back grows it; a vector could
   // move them and leave the pointers in out dangling.
   static std::deque<velmora::ROW_KERNELS> copies; // they must outlive every render
   std::vector<KernelSet> out;
   for (int level = 0; level < velmora::KERNEL_LEVELS; level++) {
      const velmora::ROW_KERNELS *k = velmora::row_kernels(level);
      if (!k)
         continue;
      out.push_back({k->name, k});
      if (!variants)
         continue;
      struct Variant {
         const char *what;
         double pass_density;
         bool copy_weights;
      };
      // Each road overrides one setting and takes the other from k: where copy_weights is true,
      // the third is "computing tables" with it false.
      const Variant roads[] = {{"in passes", std::numeric_limits<double>::infinity(), k->copy_weights},
                               {"in tiles", 0.0, k->copy_weights},
                               {k->copy_weights ? "computing tables" : "copying tables", k->pass_density,
                                !k->copy_weights}};
      for (const Variant &v : roads) {
         velmora::ROW_KERNELS &copy = copies.emplace_back(*k);
         copy.pass_density = v.pass_density;
         copy.copy_weights = v.copy_weights;
         out.push_back({std::string(k->name) + " " + v.what, &copy});
      }
   }
   return out;
}

std::vector<KernelSet> every_way(bool variants)
{
   std::vector<KernelSet> out = {{"pixel by pixel", nullptr}};
   for (const KernelSet &k : kernel_sets(variants))
      out.push_back(k);
   return out;
}

std::vector<FineKernelSet> fine_kernel_sets(bool variants)
{
   static std::deque<velmora::FINE_KERNELS> copies; // they must outlive every render
   std::vector<FineKernelSet> out = {{"pixel-by-pixel", nullptr}};
   for (int level = 0; level < velmora::KERNEL_LEVELS; level++) {
      const velmora::FINE_KERNELS *k = velmora::fine_kernels(level);
      if (!k)
         continue;
      out.push_back({k->name, k});
      if (!variants)
         continue;
      // Each variant starts from *k, not from the variant before it, so the overrides never add
      // up.
      velmora::FINE_KERNELS &unkept = copies.emplace_back(*k);
      unkept.weight_budget = 0;
      out.push_back({std::string(k->name) + " keeping no weights", &unkept});
      velmora::FINE_KERNELS &every_row = copies.emplace_back(*k);
      every_row.reuse_rows = false;
      out.push_back({std::string(k->name) + " reusing no rows", &every_row});
      velmora::FINE_KERNELS &short_batches = copies.emplace_back(*k);
      short_batches.batch_weight_bytes = 0;
      out.push_back({std::string(k->name) + " in batches of 16 rows however narrow", &short_batches});
   }
   return out;
}
