"""save_png(): numpy pictures as PNG files, by velmora-render's own encoder
and its safe way of replacing files."""

import errno
import os

import numpy

from . import _velmora

_SHAPES = "(height, width, 3) (RGB) or (height, width, 4) (RGBA)"
# errno values by their text, for the reasons the file writer gives.
_ERRNO_OF = {os.strerror(number): number for number in errno.errorcode}


def save_png(path, picture):
    """Writes ``picture``, a numpy array of ``uint8`` or ``uint16`` of shape
    (height, width, 3) (RGB) or (height, width, 4) (RGBA), any strides or
    byte order, as a PNG file at ``path`` (str, bytes or os.PathLike) of 8 or
    16 bits a channel: the bytes velmora-render writes for the same picture
    (its encoder, its compression level 6, its bands; marked sRGB).

    The file is replaced safely, as velmora-render replaces its output: the
    new one is written beside it, synced and renamed into place, so the file
    that was there stays whole until then and nothing is left behind when
    writing fails. Raises TypeError or ValueError for a picture of another
    type or shape (or without pixels), OSError (PermissionError,
    FileNotFoundError, ...) naming the file when it cannot be written,
    MemoryError."""
    path = os.fspath(path)
    if not isinstance(path, (str, bytes)):
        raise TypeError("path must be str, bytes or os.PathLike, not %s" % type(path).__name__)
    values = _png_values(picture)
    height, width, channels = values.shape
    problem = _velmora.save_png(os.fsencode(path), values, width, height, channels, 8 * values.itemsize)
    if problem is not None:
        raise OSError(_errno_in(problem), problem, os.fsdecode(path))


def _png_values(picture):
    """The picture as a C-contiguous array in the machine's byte order."""
    values = numpy.asarray(picture)
    if values.dtype.kind != "u" or values.dtype.itemsize not in (1, 2):
        raise TypeError("the picture must be an array of uint8 or uint16, not %s" % values.dtype)
    if values.ndim != 3 or values.shape[2] not in (3, 4):
        raise ValueError("the picture must be of shape %s; it is of shape %s" % (_SHAPES, values.shape))
    if values.shape[0] == 0 or values.shape[1] == 0:
        raise ValueError("a PNG file has at least one pixel; the picture is %d x %d"
                         % (values.shape[1], values.shape[0]))
    if values.shape[0] > 2**31 - 1 or values.shape[1] * values.shape[2] > 2**31 - 1:
        raise ValueError("the picture is %d x %d, beyond what a PNG file holds" % (values.shape[1], values.shape[0]))
    return numpy.ascontiguousarray(values, dtype=numpy.uint8 if values.itemsize == 1 else numpy.uint16)


def _errno_in(problem):
    """The errno value whose text ends the writer's reason, or None."""
    for text, number in _ERRNO_OF.items():
        if problem == text or problem.endswith(": " + text):
            return number
    return None
