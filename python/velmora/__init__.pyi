# Types of the velmora module (__init__.py), for type checkers (py.typed).
from os import PathLike
from typing import Any, Iterable, List, Literal, Optional, Sequence, Tuple, TypedDict, Union, overload

import numpy
from numpy.typing import NDArray

__version__: str
__all__: List[str]

KindName = Literal["ambient", "point", "hline", "vline"]
CurveName = Literal["linear", "smooth", "sharp", "soft", "light"]
BlendName = Literal["add", "multiply", "screen"]
# Names are taken in any case ("Point", "SMOOTH", "Linear"); codes as ints.
Kind = Union[str, int]
Curve = Union[str, int]

class _SourceKeys(TypedDict):
    kind: Kind
    x: int
    y: int
    r: int
    g: int
    b: int
    radius: int

class SourceDict(_SourceKeys, total=False):
    curve: Curve

SourceTuple = Union[Tuple[Kind, int, int, int, int, int, int], Tuple[Kind, int, int, int, int, int, int, Curve]]
# A source: a tuple (or any sequence of 7 or 8 fields, a numpy row) or a dict.
Source = Union[SourceTuple, SourceDict, Sequence[Any]]
# A source as the module gives it: the kind by name where it has one, the
# curve only where it is not linear.
SourceRead = Union[Tuple[Union[KindName, int], int, int, int, int, int, int],
                   Tuple[Union[KindName, int], int, int, int, int, int, int, CurveName]]
Path = Union[str, bytes, PathLike[str], PathLike[bytes]]

class Sources(List[SourceRead]):
    size: Optional[Tuple[int, int]]
    def __init__(self, sources: Iterable[SourceRead] = ..., size: Optional[Tuple[int, int]] = ...) -> None: ...

class SourcesError(ValueError):
    line: int
    reason: str
    filename: Optional[str]
    def __init__(self, line: int, reason: str, filename: Optional[str] = ...) -> None: ...

AMBIENT: int
POINT: int
HLINE: int
VLINE: int
EXAMPLE_COUNT: int
CURVES: Tuple[CurveName, ...]
CURVE_LINEAR: int
CURVE_SMOOTH: int
CURVE_SHARP: int
CURVE_SOFT: int
CURVE_LIGHT: int
BLENDS: Tuple[BlendName, ...]

@overload
def render(sources: Iterable[Source], width: Optional[int] = ..., height: Optional[int] = ..., *, left: int = ...,
           top: int = ..., depth: Literal[8] = ..., dither: bool = ..., light: str = ...,
           over: Optional[NDArray[Any]] = ..., blend: Optional[str] = ..., alpha: bool = ...) -> NDArray[numpy.uint8]: ...
@overload
def render(sources: Iterable[Source], width: Optional[int] = ..., height: Optional[int] = ..., *, left: int = ...,
           top: int = ..., depth: Literal[16], dither: bool = ..., light: str = ...,
           over: Optional[NDArray[Any]] = ..., blend: Optional[str] = ..., alpha: bool = ...) -> NDArray[numpy.uint16]: ...
@overload
def render(sources: Iterable[Source], width: Optional[int] = ..., height: Optional[int] = ..., *, left: int = ...,
           top: int = ..., depth: int, dither: bool = ..., light: str = ...,
           over: Optional[NDArray[Any]] = ..., blend: Optional[str] = ..., alpha: bool = ...) -> NDArray[Any]: ...
def save_png(path: Path, picture: NDArray[Any]) -> None: ...
def modes() -> List[Tuple[int, bool, Literal["srgb", "linear"]]]: ...
def parse_sources(text: Union[str, bytes, bytearray, memoryview]) -> Sources: ...
def read_sources(path: Path) -> Sources: ...
def example(n: int) -> Sources: ...

class SelfTestCheck:
    case: str
    kernels: str
    threads: int
    passed: bool
    got: str
    published: str
    line: str

class SelfTestResult:
    checks: Tuple[SelfTestCheck, ...]
    passed: bool
    @property
    def kernel_sets(self) -> Tuple[str, ...]: ...
    @property
    def threads(self) -> Tuple[int, ...]: ...
    @property
    def differing(self) -> Tuple[SelfTestCheck, ...]: ...

class SelfTestError(RuntimeError):
    result: SelfTestResult
    def __init__(self, result: SelfTestResult) -> None: ...

def self_test(full: bool = ...) -> SelfTestResult: ...
