// selfTest(): the engine's conformance self-test (docs/conformance.md) run in
// the package's own WebAssembly engine, through vb_self_test(): the corpus
// and the random lists' checksum held against the published digests, on the
// kernel sets this build has (the portable ones: WebAssembly is built
// without the vector kernels) and on one thread (it has no others).

// VB_SELF_TEST_CHECK of bindings.h, 4 bytes a field in WebAssembly.
const CHECK_FIELDS = ["what", "kernels", "threads", "passed", "got", "published", "line"];
const RESULTS = { STOPPED: -4, NO_MEMORY: -2 };
const NOTHING_PLANTED = -1;

/**
 * For the package's tests alone, which show a difference reported: an
 * options key (not exported by the package) naming the corpus picture whose
 * published digest is replaced by a wrong one.
 */
export const PLANTED = Symbol("velmora: the corpus picture given a wrong digest, for the tests");

function checkAt(engine, at, decoder) {
  const text = (pointer) => decoder.decode(engine.HEAPU8.subarray(pointer, engine.HEAPU8.indexOf(0, pointer)));
  const f = Object.fromEntries(CHECK_FIELDS.map((name, i) => [name, engine.HEAP32[(at >> 2) + i]]));
  return {
    case: text(f.what >>> 0),
    kernels: text(f.kernels >>> 0),
    threads: f.threads,
    passed: f.passed !== 0,
    got: text(f.got >>> 0),
    published: text(f.published >>> 0),
    line: text(f.line >>> 0),
  };
}

function options(given) {
  if (given === null || typeof given !== "object")
    throw new TypeError(`options must be an object such as { full: true }, not ${given === null ? "null" : typeof given}`);
  const { full = false } = given;
  if (typeof full !== "boolean") throw new TypeError(`full must be true or false, not ${typeof full}`);
  const planted = given[PLANTED] ?? NOTHING_PLANTED;
  return { full, planted };
}

/**
 * Runs the self-test in `engine` (the emscripten module) and returns
 * { passed, checks, differing, kernelSets, threads }: every check in order,
 * { case, kernels, threads, passed, got, published, line }, those that
 * differ, and the kernel sets and numbers of threads run on. A difference
 * is reported there, not thrown.
 */
export function selfTest(engine, given = {}) {
  const { full, planted } = options(given);
  const decoder = new TextDecoder();
  const checks = [];
  let failure;
  const report = engine.addFunction((at) => {
    try {
      checks.push(checkAt(engine, at, decoder));
      return 0;
    } catch (e) {
      failure = e;
      return 1;
    }
  }, "iii");
  let differing;
  try {
    differing = engine._vb_self_test(full ? 1 : 0, planted, report, 0);
  } finally {
    engine.removeFunction(report);
  }
  if (differing === RESULTS.STOPPED) throw failure;
  if (differing === RESULTS.NO_MEMORY) throw new RangeError("out of memory for the self-test");
  if (differing < 0) throw new RangeError("the engine's self-test could not be run");
  return {
    passed: differing === 0,
    checks,
    differing: checks.filter((c) => !c.passed),
    kernelSets: [...new Set(checks.map((c) => c.kernels))],
    threads: [...new Set(checks.map((c) => c.threads))],
  };
}
