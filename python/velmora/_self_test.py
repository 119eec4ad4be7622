"""velmora.self_test(): the engine's conformance self-test run through the
module, the checks of ``velmora-render --self-test`` (docs/conformance.md)."""

from dataclasses import dataclass, field

import numpy

from . import _velmora

_NOTHING_PLANTED = -1


@dataclass(frozen=True)
class SelfTestCheck:
    """One check: the case (``"example 2, --dither"``, ``"random lists
    (20000)"``), the kernel set and number of threads it was rendered with,
    whether it matched, and the digest got and the one published. ``str()``
    gives velmora-render's line for it."""

    case: str
    kernels: str
    threads: int
    passed: bool
    got: str
    published: str
    line: str = field(repr=False, compare=False)

    def __str__(self):
        return self.line


def _in_order(values):
    return tuple(dict.fromkeys(values))


@dataclass(frozen=True)
class SelfTestResult:
    """What the self-test checked, in order, and whether all of it matched."""

    checks: tuple
    passed: bool

    @property
    def kernel_sets(self):
        """The kernel sets it ran on: ``("portable", "sse2", "avx2", ...)``."""
        return _in_order(c.kernels for c in self.checks)

    @property
    def threads(self):
        """The numbers of threads each was run on: ``(1, 2, ...)``."""
        return _in_order(c.threads for c in self.checks)

    @property
    def differing(self):
        """The checks that differ from what is published."""
        return tuple(c for c in self.checks if not c.passed)


def _threads(n):
    return "%d thread%s" % (n, "" if n == 1 else "s")


class SelfTestError(RuntimeError):
    """This build gives pictures other than the published ones: the message
    names each differing check, ``result`` holds every check."""

    def __init__(self, result):
        differing = result.differing
        super().__init__("velmora's self-test: %d of %d checks differ from what is published: %s"
                         % (len(differing), len(result.checks),
                            "; ".join("%s (%s, %s)" % (c.case, c.kernels, _threads(c.threads))
                                      for c in differing)))
        self.result = result


def self_test(full=False):
    """Renders the conformance corpus (66 pictures) and the random lists'
    checksum through this module's engine, on every kernel set it has and
    this processor runs and on 1, 2 and as many threads as there are
    processors, and holds them against the published digests, as
    ``velmora-render --self-test`` does. The default takes seconds; with
    ``full=True`` the checksum is of a million random lists (minutes).

    Returns a SelfTestResult (its ``checks`` and ``passed``) when everything
    matches; raises SelfTestError naming what differs otherwise. The GIL is
    released while the engine works; Ctrl+C raises KeyboardInterrupt between
    checks.
    """
    return _run(full, _NOTHING_PLANTED)


def _run(full, planted):
    """The self-test; planted, other than -1, is for the module's tests alone:
    the corpus picture whose published digest is replaced by a wrong one."""
    if not isinstance(full, (bool, numpy.bool_)):
        raise TypeError("full must be True or False, not %s" % type(full).__name__)
    differing, checks = _velmora.self_test(bool(full), planted)
    result = SelfTestResult(tuple(SelfTestCheck(*c) for c in checks), differing == 0)
    if not result.passed:
        raise SelfTestError(result)
    return result
