"""render(over=..., blend=...) and render(alpha=True) give the C library's
bytes (render_gradient_over(), render_gradient_layer()): every kind of
picture, blend and mode of the C renders, whatever the array's strides and
byte order; a few results worked out by hand from the formulas; and what is
refused, with why."""

import numpy
import pytest

import velmora


def kwargs_of(case):
    return dict(left=case.left, top=case.top, depth=case.depth, dither=case.dither, light=case.light)


def test_every_c_render_over_a_picture_and_every_layer_is_matched_byte_for_byte(c_over_renders):
    kinds = {(c.picture_kind[2], c.picture_kind[3]) for c in c_over_renders if c.picture_kind}
    assert kinds == {(d, ch) for d in (8, 16) for ch in (1, 2, 3, 4)}, "the kinds of picture of the C renders"
    assert {c.blend for c in c_over_renders} == {"add", "multiply", "screen", "layer"}
    for case in c_over_renders:
        sources = velmora.example(case.example)
        if case.blend == "layer":
            got = velmora.render(sources, case.width, case.height, alpha=True, **kwargs_of(case))
        else:
            picture = case.picture()
            if picture.shape[2] == 1:
                picture = picture[:, :, 0]  # grey as (height, width)
            got = velmora.render(sources, over=picture, blend=case.blend, **kwargs_of(case))
        expected = case.expected()
        assert got.dtype == expected.dtype and got.shape == expected.shape, case
        assert got.tobytes() == expected.tobytes(), case


def strided_forms(picture):
    """The picture as arrays that are not C-contiguous in the machine's byte
    order: every other column of a wider one, Fortran order, a view with
    negative strides, and big-endian (16 bits)."""
    height, width, channels = picture.shape
    wider = numpy.zeros((height, 2 * width, channels), picture.dtype)
    wider[:, ::2] = picture
    flipped = picture[::-1, ::-1].copy()
    forms = {"every other column": wider[:, ::2], "Fortran order": numpy.asfortranarray(picture),
             "negative strides": flipped[::-1, ::-1]}
    if picture.dtype.itemsize == 2:
        forms["big-endian"] = picture.astype(">u2")
    return forms


def test_arrays_of_any_strides_and_byte_order_give_the_same_bytes(c_over_renders):
    by_name = {c.name: c for c in c_over_renders}
    for name in ("over-rgba8-screen", "over-rgb16-multiply-16", "over-grey-alpha16-add", "over-grey8-multiply"):
        case = by_name[name]
        expected = case.expected().tobytes()
        for what, picture in strided_forms(case.picture()).items():
            got = velmora.render(velmora.example(case.example), over=picture, blend=case.blend, **kwargs_of(case))
            assert got.tobytes() == expected, (name, what)


def test_width_and_height_may_be_given_if_they_are_the_pictures(c_over_renders):
    case = next(c for c in c_over_renders if c.name == "over-rgb8-multiply")
    picture = case.picture()
    got = velmora.render(velmora.example(case.example), case.width, case.height, over=picture,
                         blend="multiply", left=case.left, top=case.top)
    assert got.tobytes() == case.expected().tobytes()


# (light, picture value, blend, 8-bit code, 16-bit code): 40 % of white, g =
# 102, over a picture value i of 100 (8 bits) or 100 * 257 (16 bits):
# add min(i + g, 255), multiply i * g / 255, screen i + g - i * g / 255; the
# 16-bit code v * 257.
WHITE_40 = [("ambient", 40, 0, 255, 255, 255, 0)]
HAND_WORKED = [
    ("add", 202, 202 * 257),
    ("multiply", 40, 40 * 257),
    ("screen", 162, 162 * 257),
]


@pytest.mark.parametrize("blend, code8, code16", HAND_WORKED)
def test_blends_worked_out_by_hand(blend, code8, code16):
    for dtype, value in ((numpy.uint8, 100), (numpy.uint16, 100 * 257)):
        rgba = numpy.full((2, 3, 4), value, dtype)
        rgba[..., 3] = [[0, 1, 2], [3, 200, 255]] if dtype == numpy.uint8 else [[0, 1, 257], [3, 200, 65535]]
        for name in (blend, blend.upper(), blend.title()):
            lit = velmora.render(WHITE_40, over=rgba, blend=name)
            assert lit.dtype == numpy.uint8 and lit.shape == (2, 3, 4)
            assert (lit[..., :3] == code8).all(), (dtype, name)
        # The alpha kept, moved to the result's depth (8 to 16 bits: times
        # 257; 16 to 8: / 257, to the nearest).
        alpha8 = velmora.render(WHITE_40, over=rgba, blend=blend)[..., 3]
        alpha16 = velmora.render(WHITE_40, over=rgba, blend=blend, depth=16)[..., 3]
        if dtype == numpy.uint8:
            assert alpha8.tolist() == rgba[..., 3].tolist()
            assert alpha16.tolist() == (rgba[..., 3].astype(int) * 257).tolist()
        else:
            assert alpha8.tolist() == [[0, 0, 1], [0, 1, 255]]
            assert alpha16.tolist() == rgba[..., 3].tolist()
        deep = velmora.render(WHITE_40, over=rgba[..., :3], blend=blend, depth=16)
        assert deep.shape == (2, 3, 3) and (deep == code16).all()


def test_grey_goes_to_every_channel_and_the_default_blend_is_add():
    grey = numpy.array([[0, 100], [155, 255]], numpy.uint8)
    lit = velmora.render(WHITE_40, over=grey)
    assert lit.shape == (2, 2, 3)
    assert lit[..., 0].tolist() == [[102, 202], [255, 255]] and (lit == lit[..., :1]).all()
    # Adding over black and multiplying over white give the light's own codes.
    light = velmora.render(velmora.example(2), 64, 48, left=280, top=220)
    black, white = numpy.zeros((48, 64), numpy.uint8), numpy.full((48, 64, 1), 255, numpy.uint8)
    assert (velmora.render(velmora.example(2), over=black, left=280, top=220) == light).all()
    assert (velmora.render(velmora.example(2), over=white, blend="multiply", left=280, top=220) == light).all()


def test_the_layer_over_black_gives_the_light_back_within_rounding():
    light = velmora.render(velmora.example(2), 64, 48, left=280, top=220).astype(int)
    layer = velmora.render(velmora.example(2), 64, 48, left=280, top=220, alpha=True).astype(int)
    assert layer.shape == (48, 64, 4)
    assert layer[..., 3].tolist() == light.max(axis=2).tolist()
    assert numpy.abs(layer[..., :3] * layer[..., 3:] / 255 - light).max() <= 1


def test_empty_pictures_have_their_shape():
    for height, width in [(0, 0), (0, 3), (4, 0)]:
        got = velmora.render(WHITE_40, over=numpy.zeros((height, width, 2), numpy.uint16), blend="screen")
        assert got.shape == (height, width, 4) and got.dtype == numpy.uint8


RGB = numpy.zeros((2, 3, 3), numpy.uint8)

# (what, arguments, keywords, exception, words its message has)
BAD_CALLS = [
    ("a picture of floats", (WHITE_40,), {"over": RGB.astype(float)}, TypeError, "uint8 or uint16, not float64"),
    ("a picture of int64", (WHITE_40,), {"over": RGB.astype(numpy.int64)}, TypeError, "not int64"),
    ("a picture of 32-bit values", (WHITE_40,), {"over": RGB.astype(numpy.uint32)}, TypeError, "uint32"),
    ("a picture that is a list", (WHITE_40,), {"over": [[1, 2], [3, 4]]}, TypeError, "uint8 or uint16"),
    ("five channels", (WHITE_40,), {"over": numpy.zeros((2, 3, 5), numpy.uint8)}, ValueError,
     "1 to 4 channels; it is of shape (2, 3, 5)"),
    ("a row of pixels", (WHITE_40,), {"over": numpy.zeros(6, numpy.uint8)}, ValueError, "shape (6,)"),
    ("four dimensions", (WHITE_40,), {"over": numpy.zeros((1, 2, 3, 3), numpy.uint8)}, ValueError, "shape"),
    ("a width not the picture's", (WHITE_40, 4, 2), {"over": RGB}, ValueError,
     "width is 4, but the picture under the light (over=) is 3 wide"),
    ("a height not the picture's", (WHITE_40, 3, 3), {"over": RGB}, ValueError, "is 2 high"),
    ("a fractional width beside a picture", (WHITE_40, 3.0), {"over": RGB}, TypeError, "width"),
    ("no width or height", (WHITE_40,), {}, TypeError, "width and height"),
    ("no height", (WHITE_40, 3), {}, TypeError, "width and height"),
    ("a blend of no name", (WHITE_40,), {"over": RGB, "blend": "overlay"}, ValueError,
     "blend is 'overlay'; use 'add', 'multiply' or 'screen'"),
    ("a blend by code", (WHITE_40,), {"over": RGB, "blend": 1}, TypeError, "blend"),
    ("a blend without a picture", (WHITE_40, 3, 2), {"blend": "multiply"}, ValueError, "give the picture (over=)"),
    ("linear light over 16 bits", (WHITE_40,), {"over": RGB.astype(numpy.uint16), "light": "linear"}, ValueError,
     "light='linear' lays the light over 8-bit pictures only (uint8); this one is uint16"),
    ("a layer over a picture", (WHITE_40,), {"over": RGB, "alpha": True}, ValueError, "takes no picture"),
    ("a dithered layer", (WHITE_40, 3, 2), {"alpha": True, "dither": True}, ValueError, "never dithered"),
    ("alpha as a number", (WHITE_40, 3, 2), {"alpha": 1}, TypeError, "alpha must be True or False"),
    ("a picture past 2**31 - 1 on the plane", (WHITE_40,), {"over": RGB, "left": 2**31 - 2}, ValueError, "2**31"),
]


@pytest.mark.parametrize("what, args, keywords, error, words", BAD_CALLS, ids=[c[0] for c in BAD_CALLS])
def test_render_over_refuses(what, args, keywords, error, words):
    with pytest.raises(error) as raised:
        velmora.render(*args, **keywords)
    assert words in str(raised.value)


def test_the_blends_are_listed():
    assert velmora.BLENDS == ("add", "multiply", "screen")
