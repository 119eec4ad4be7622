#!/usr/bin/python3
"""Runs the engine's test programs with VELMORA_KERNELS set, as a user sets
it, and checks which kernel set the engine takes and that its pictures stay
the same:
  - each set this build has and this processor runs, named, becomes the one
    the public calls use: unit_tests' RowKernelSets test, run with it, passes
    (it also holds the fine arithmetic to the same set) and prints
    "(best: NAME)"; example_hashes prints the same hashes as without it;
  - every other value (a set of another processor or one this processor
    lacks, another spelling, a name of no set, the empty string) leaves the
    widest set the one used, and nothing fails.
Usage: kernel_choice_check.py UNIT_TESTS EXAMPLE_HASHES [EMULATOR...]   (an
emulator where the engine is built for another processor). Under an
emulator, where each run takes seconds, two of the values that name no set
stand for all of them: how they are ignored is the same code natively."""

import os
import re
import subprocess
import sys

EVERY_SET = ["portable", "sse2", "avx2", "avx512", "neon"]
NO_SET = ["", "bogus", "AVX2", "Portable", " portable", "sse2 ", "portable,sse2"]


def run(command, kernels):
    """The command's standard output, with VELMORA_KERNELS set to kernels
    (None: unset); exits naming the command where it fails."""
    env = {k: v for k, v in os.environ.items() if k != "VELMORA_KERNELS"}
    if kernels is not None:
        env["VELMORA_KERNELS"] = kernels
    done = subprocess.run(command, env=env, capture_output=True, text=True)
    if done.returncode != 0:
        sys.exit("VELMORA_KERNELS=%r %s: exit status %d\n%s%s"
                 % (kernels, " ".join(command), done.returncode, done.stdout, done.stderr))
    return done.stdout


def sets_here(unit_tests, kernels):
    """The sets unit_tests reports as here, and the one it took as the best."""
    out = run(unit_tests + ["--gtest_filter=RowKernelSets.TheBuildsSetsAreAllThere"], kernels)
    found = re.search(r"kernel sets here: (.*) \(best: (\S+)\)\n", out)
    if not found or "[  PASSED  ] 1 test." not in out:
        sys.exit("VELMORA_KERNELS=%r: unit_tests did not report its kernel sets\n%s" % (kernels, out))
    return found.group(1).split(), found.group(2)


def main():
    emulator = sys.argv[3:]
    unit_tests, example_hashes = emulator + [sys.argv[1]], emulator + [sys.argv[2]]
    failures = []

    here, widest = sets_here(unit_tests, None)
    if widest != here[-1]:
        failures.append("without VELMORA_KERNELS the best is %s, not the widest set here, %s" % (widest, here[-1]))
    pictures = run(example_hashes, None)

    for name in EVERY_SET + (NO_SET[:2] if emulator else NO_SET):
        _, best = sets_here(unit_tests, name)
        wanted = name if name in here else widest
        if best != wanted:
            failures.append("VELMORA_KERNELS=%r: the best is %s, not %s" % (name, best, wanted))
        elif best != widest and run(example_hashes, name) != pictures:
            failures.append("VELMORA_KERNELS=%r: example_hashes prints other hashes" % name)

    if failures:
        sys.exit("\n".join(failures))
    print("sets here: %s; each named one chosen with the same pictures, %d other values ignored"
          % (" ".join(here), len(EVERY_SET) - len(here) + len(NO_SET[:2] if emulator else NO_SET)))


if __name__ == "__main__":
    main()
