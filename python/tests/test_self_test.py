"""velmora.self_test(): the corpus and the random lists' checksum checked
through the module against the digests docs/conformance.md publishes, on
each kernel set and number of threads; and a wrong digest, planted through
the module's private hook, reported by name."""

import re
from pathlib import Path

import pytest

import velmora
from velmora import _self_test

CONFORMANCE_PAGE = Path(__file__).resolve().parents[2] / "docs" / "conformance.md"
PLANTED = 5  # the corpus's sixth picture: example 2, --depth 16


def published_digests():
    """{case: digest} from the page's tables: "example 2, --dither" for
    each picture (its list and mode), "random lists (20000)" for the short
    checksum."""
    text = CONFORMANCE_PAGE.read_text()
    digests = {"%s, %s" % (name, mode): digest
               for name, mode, digest in re.findall(r"^\| ([^|]+?) \| [^|]+ \| ([^|]+?) \| `([0-9a-f]{64})` \|$",
                                                    text, re.M)}
    for lists, crc in re.findall(r"^\| (\d+) \| `([0-9a-f]{8})` \|$", text, re.M):
        digests["random lists (%s)" % lists] = crc
    return digests


@pytest.fixture(scope="module")
def passed():
    return velmora.self_test()


def test_every_published_case_is_checked_on_every_kernel_set_and_threads(passed):
    published = published_digests()
    short = {case: digest for case, digest in published.items() if case != "random lists (1000000)"}
    assert len(short) == 67  # the page's 66 pictures and the short checksum
    assert passed.passed
    assert "portable" in passed.kernel_sets
    assert passed.threads[:2] == (1, 2)
    for kernels in passed.kernel_sets:
        for threads in passed.threads:
            checks = [c for c in passed.checks if (c.kernels, c.threads) == (kernels, threads)]
            assert {c.case: c.published for c in checks} == short, (kernels, threads)
            assert len(checks) == len(short)
    for check in passed.checks:
        assert check.passed and check.got == check.published, check
        assert str(check).startswith("ok      %s: %s, %d thread" % (check.case, check.kernels, check.threads))
    assert len(passed.checks) == len(short) * len(passed.kernel_sets) * len(passed.threads)


def test_a_wrong_digest_is_reported_by_name(passed):
    planted_case = passed.checks[PLANTED].case
    with pytest.raises(velmora.SelfTestError) as raised:
        _self_test._run(False, PLANTED)
    result = raised.value.result
    assert not result.passed
    assert [c.case for c in result.checks] == [c.case for c in passed.checks]
    differing = result.differing
    assert {(c.kernels, c.threads) for c in differing} == {
        (k, t) for k in passed.kernel_sets for t in passed.threads}
    assert {c.case for c in differing} == {planted_case}
    for check in differing:
        assert check.got == passed.checks[PLANTED].published != check.published
        assert str(check).startswith("DIFFERS %s: " % planted_case)
    message = str(raised.value)
    assert message.startswith("velmora's self-test: %d of %d checks differ from what is published: "
                              % (len(differing), len(result.checks)))
    assert message.count(planted_case) == len(differing)


def test_full_is_true_or_false():
    with pytest.raises(TypeError, match="full must be True or False"):
        velmora.self_test(full="yes")
