"""render() gives the C library's pixels: the examples, a region of one and
galleries of every fall-off curve against the C renders, in every mode this
build has, and a few pixels worked out by hand from the arithmetic (weight
1 - d / radius or its curve's, sums truncated)."""

import numpy
import pytest

import velmora


def test_every_c_render_is_matched_byte_for_byte(c_renders):
    assert {c.example for c in c_renders} >= set(range(1, 6)), "the C renders lack an example"
    galleries = [c.sources() for c in c_renders if c.sources_path]
    curves = {s[7] for sources in galleries for s in sources if len(s) == 8}
    assert curves == {"smooth", "sharp", "soft", "light"}, "the curves of the galleries, as read"
    for case in c_renders:
        got = velmora.render(case.sources(), case.width, case.height,
                             left=case.left, top=case.top, depth=case.depth,
                             dither=case.dither, light=case.light)
        expected = case.expected()
        assert got.dtype == expected.dtype, case
        assert got.shape == expected.shape, case
        assert got.flags["C_CONTIGUOUS"], case
        assert got.tobytes() == expected.tobytes(), case


# (sources, width, height, left, top, {(row, column): (r, g, b)}), each
# expectation worked out by hand.
HAND_WORKED = [
    # 40 % of white: 0.4 * 255 = 102.
    ([("ambient", 40, 0, 255, 255, 255, 0)], 3, 2, 0, 0,
     {(0, 0): (102, 102, 102), (1, 2): (102, 102, 102)}),
    # A point at (10, 5) of radius 10: full at its centre, half at distance 5
    # (dx 4, dy 3), 0.4 at distance 6, and 1 - 0.9 (just under 0.1 in doubles)
    # at 9, truncated to 19, 9, 4; nothing at its radius.
    ([("point", 10, 5, 200, 100, 50, 10)], 30, 10, 0, 0,
     {(5, 10): (200, 100, 50), (8, 14): (100, 50, 25), (5, 16): (80, 40, 20),
      (5, 19): (19, 9, 4), (5, 20): (0, 0, 0)}),
    # The same point seen through a region of the plane that starts at it.
    ([("point", 10, 5, 200, 100, 50, 10)], 7, 4, 10, 5,
     {(0, 0): (200, 100, 50), (3, 4): (100, 50, 25), (0, 6): (80, 40, 20)}),
    # A horizontal line at row 3 of radius 4: 0.25 and 0.5 of 255 at rows 0 and 1.
    ([("hline", 0, 3, 0, 0, 255, 4)], 2, 8, 0, 0,
     {(0, 1): (0, 0, 63), (1, 0): (0, 0, 127), (3, 0): (0, 0, 255), (7, 1): (0, 0, 0)}),
    # Red from a vertical line and green from ambient light add up.
    ([("vline", 2, 0, 255, 0, 0, 2), ("ambient", 50, 0, 0, 200, 0, 0)], 5, 1, 0, 0,
     {(0, 0): (0, 100, 0), (0, 1): (127, 100, 0), (0, 2): (255, 100, 0)}),
    # Nothing at all is black.
    ([], 2, 2, 0, 0, {(1, 1): (0, 0, 0)}),
    # The point's curves at distance 5 (dx 4, dy 3), q = 0.5: smooth
    # 0.25 * (3 - 1) = 0.5, sharp 0.25, soft 0.75, light 0.5625 / 4.75 =
    # 0.1184..., times 200, 100 and 40, truncated; at the centre all of it.
    ([("point", 10, 5, 200, 100, 40, 10, "smooth")], 20, 10, 0, 0,
     {(5, 10): (200, 100, 40), (8, 14): (100, 50, 20)}),
    ([("point", 10, 5, 200, 100, 40, 10, "sharp")], 20, 10, 0, 0, {(8, 14): (50, 25, 10)}),
    ([("point", 10, 5, 200, 100, 40, 10, "soft")], 20, 10, 0, 0, {(8, 14): (150, 75, 30)}),
    ([("point", 10, 5, 200, 100, 40, 10, "light")], 21, 10, 0, 0,
     {(5, 10): (200, 100, 40), (8, 14): (23, 11, 4), (5, 20): (0, 0, 0)}),
]


@pytest.mark.parametrize("sources, width, height, left, top, pixels", HAND_WORKED)
def test_pixels_worked_out_by_hand(sources, width, height, left, top, pixels):
    picture = velmora.render(sources, width, height, left=left, top=top)
    assert picture.shape == (height, width, 3)
    for (row, column), colour in pixels.items():
        assert tuple(picture[row, column]) == colour, (row, column)


def test_kinds_by_name_any_case_by_code_and_in_numpy_rows():
    by_code = [(velmora.POINT, 320, 240, 0, 0, 255, 500), (velmora.AMBIENT, 40, 0, 255, 255, 255, 0)]
    forms = [
        [("point", 320, 240, 0, 0, 255, 500), ("ambient", 40, 0, 255, 255, 255, 0)],
        [("POINT", 320, 240, 0, 0, 255, 500), ["Ambient", 40, 0, 255, 255, 255, 0]],
        numpy.array(by_code, dtype=numpy.int64),
        iter(by_code),
    ]
    expected = velmora.render(by_code, 64, 48, left=290, top=220)
    assert expected[24, 30].tolist() != [0, 0, 0]
    for sources in forms:
        assert velmora.render(sources, 64, 48, left=290, top=220).tobytes() == expected.tobytes()


def test_curves_by_name_in_any_case_or_code_and_linear_as_when_left_out():
    sources = [("point", 40, 30, 255, 128, 0, 40, "smooth"), ("hline", 0, 10, 0, 0, 255, 25, "light"),
               ("ambient", 20, 0, 9, 9, 9, 0)]
    expected = velmora.render(sources, 80, 60)
    forms = [
        [("point", 40, 30, 255, 128, 0, 40, "SMOOTH"), ["hline", 0, 10, 0, 0, 255, 25, "Light"],
         ("ambient", 20, 0, 9, 9, 9, 0, "linear")],
        [(velmora.POINT, 40, 30, 255, 128, 0, 40, velmora.CURVE_SMOOTH),
         (velmora.HLINE, 0, 10, 0, 0, 255, 25, velmora.CURVE_LIGHT),
         (velmora.AMBIENT, 20, 0, 9, 9, 9, 0, velmora.CURVE_LINEAR)],
        numpy.array([[1, 40, 30, 255, 128, 0, 40, 1], [2, 0, 10, 0, 0, 255, 25, 4],
                     [0, 20, 0, 9, 9, 9, 0, 0]], dtype=numpy.int32),
    ]
    for sources_form in forms:
        assert velmora.render(sources_form, 80, 60).tobytes() == expected.tobytes()
    linear = [s[:7] for s in sources]
    assert velmora.render(linear, 80, 60).tobytes() != expected.tobytes()
    written_out = [s + ("linear",) for s in linear]
    assert velmora.render(written_out, 80, 60).tobytes() == velmora.render(linear, 80, 60).tobytes()
    assert velmora.CURVES == ("linear", "smooth", "sharp", "soft", "light")
    assert [velmora.CURVES[c] for c in (velmora.CURVE_LINEAR, velmora.CURVE_SMOOTH, velmora.CURVE_SHARP,
                                        velmora.CURVE_SOFT, velmora.CURVE_LIGHT)] == list(velmora.CURVES)


def test_empty_pictures_have_their_shape():
    for width, height in [(0, 0), (0, 3), (4, 0)]:
        picture = velmora.render(velmora.example(1), width, height)
        assert picture.shape == (height, width, 3) and picture.dtype == numpy.uint8


def test_fine_modes_worked_out_by_hand():
    white_40 = [("ambient", 40, 0, 255, 255, 255, 0)]  # v = 0.4 * 255 = 102 exactly
    white_50 = [("ambient", 50, 0, 255, 255, 255, 0)]
    # 16 bits: v * 257.
    assert velmora.render(white_40, 3, 2, depth=16).tolist() == [[[26214] * 3] * 3] * 2
    # Linear light: half of white is 0.7353569... in sRGB (1.055 * 0.5 ** (1 / 2.4)
    # - 0.055): 187.516 of 255, 48191.62 of 65535, rounded to the nearest.
    assert velmora.render(white_50, 2, 1, light="linear").tolist() == [[[188] * 3] * 2]
    assert velmora.render(white_50, 2, 1, depth=16, light="linear").tolist() == [[[48192] * 3] * 2]
    # Dithered, 102 stays 102: no threshold of the tile reaches 1.
    assert set(velmora.render(white_40, 70, 70, dither=True).ravel().tolist()) == {102}
    # Dithered, 127.5 (half of 255): over any 64 x 64 square of the plane, the
    # tile's 4096 thresholds (k + 0.5) / 4096 once each, half of them 0.5 or
    # more, so exactly half the pixels 128, half 127.
    red_50 = [("ambient", 50, 0, 255, 0, 0, 0)]
    for left, top in [(0, 0), (-21, 1000), (63, 5)]:
        square = velmora.render(red_50, 64, 64, left=left, top=top, dither=True)
        values, counts = numpy.unique(square[..., 0], return_counts=True)
        assert values.tolist() == [127, 128] and counts.tolist() == [2048, 2048], (left, top)
        assert not square[..., 1:].any()
