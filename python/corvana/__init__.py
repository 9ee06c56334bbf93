"""Corvana: Pascal's triangle modulo m and its generalisations, for notebooks and scripts.

The rule of a triangle is new[i] = K*a[i-1] + L*a[i] + M (mod m), row 0 being [1];
K = L = 1, M = 0 gives the binomial coefficients C(n, k) mod m.

    >>> import corvana
    >>> corvana.binomial_mod(10**18, 12345, 1000)       # exact at any depth
    >>> corvana.row(20, 7)                               # row 20 mod 7 as a numpy array
    >>> corvana.picture(modulus=3, rows=(0, 242))        # Jupyter shows it

Functions:
    binomial_mod(n, k, m)   C(n, k) mod m, scalars or numpy arrays (broadcast)
    row(n, m, ...)          the entries of one row under a rule
    picture(...)            a Picture: RGB pixels, the cells' values, PNG, save()
    stats(...)              the counts corvana-render --stats prints, as a dict
    Location.parse(text)    the location text both programs open; str() writes it

Long work runs on all the machine's threads with the interpreter's lock released.
"""

import numbers

import numpy as _np

from . import _corvana
from ._corvana import Location, Picture

__all__ = ["binomial_mod", "row", "picture", "stats", "Location", "Picture",
           "MAX_ROW", "MAX_MODULUS"]

#: The largest n (and k) binomial_mod and row take: 2^63 - 1.
MAX_ROW = int(_corvana.MAX_BINOMIAL_ROW)
#: The largest modulus binomial_mod and the binomial rows take.
MAX_MODULUS = int(_corvana.MAX_BINOMIAL_MODULUS)
#: The most entries one call of row() returns.
MAX_ROW_ENTRIES = 1 << 27


def _integers(value, name):
    """value as an int64 array, TypeError naming the argument for anything but whole numbers."""
    if isinstance(value, bool) or (isinstance(value, _np.ndarray) and value.dtype == _np.bool_):
        raise TypeError(f"{name} must be whole numbers, not booleans")
    if isinstance(value, numbers.Integral):
        if not -(1 << 63) <= int(value) < (1 << 63):
            raise ValueError(f"{name} = {int(value)} is out of range (at most {MAX_ROW})")
        return _np.asarray(int(value), dtype=_np.int64)
    array = _np.asarray(value)
    if array.dtype == object:
        try:
            array = _np.asarray(value, dtype=_np.int64)
        except (OverflowError, TypeError, ValueError):
            raise TypeError(f"{name} must be whole numbers below 2^63") from None
    if array.dtype.kind == "u":
        if array.size and int(array.max()) > MAX_ROW:
            raise ValueError(f"{name} holds {int(array.max())}, above the largest, {MAX_ROW}")
        return array.astype(_np.int64)
    if array.dtype.kind != "i":
        raise TypeError(f"{name} must be whole numbers (an integer dtype), not {array.dtype}")
    return array.astype(_np.int64, copy=False)


def _first_bad(mask, array):
    return int(array[mask].flat[0])


def binomial_mod(n, k, m):
    """C(n, k) mod m, exactly, for 0 <= k <= n <= 2^63 - 1 and 1 <= m <= 65535.

    n, k and m may be Python ints or numpy arrays of integers; arrays broadcast against
    each other as numpy's operators do. The result is an int for three scalars, else
    an int32 array of the broadcast shape.

    Each value takes a few dozen operations at any depth: m is split into prime
    powers p^q, each part by Granville's extension of Lucas' theorem (the carries of
    k + (n - k) in base p by Kummer's theorem), and the parts are joined by the
    Chinese remainder theorem.

    Raises ValueError naming the argument for negative n or k, k > n, or m outside
    1 ... 65535; TypeError for values that are not whole numbers.

        >>> binomial_mod(10, 3, 7)
        1
        >>> binomial_mod(np.arange(2, 7), 2, 3)     # C(2, 2) ... C(6, 2) mod 3
        array([1, 0, 0, 1, 0], dtype=int32)
    """
    scalar = all(isinstance(v, numbers.Integral) for v in (n, k, m))
    ns = _integers(n, "n")
    ks = _integers(k, "k")
    ms = _integers(m, "m")
    if (ns < 0).any():
        raise ValueError(f"n must not be negative (n = {_first_bad(ns < 0, ns)})")
    if (ks < 0).any():
        raise ValueError(f"k must not be negative (k = {_first_bad(ks < 0, ks)})")
    bad_m = (ms < 1) | (ms > MAX_MODULUS)
    if bad_m.any():
        raise ValueError(f"m must be 1 ... {MAX_MODULUS} (m = {_first_bad(bad_m, ms)})")
    try:
        ns, ks, ms = _np.broadcast_arrays(ns, ks, ms)
    except ValueError as e:
        raise ValueError(f"n, k and m do not broadcast together: {e}") from None
    above = ks > ns
    if above.any():
        i = _np.argmax(above.ravel())
        raise ValueError(f"k must not exceed n (k = {int(ks.ravel()[i])}, n = {int(ns.ravel()[i])})")
    shape = ns.shape
    out = _corvana.binomial_mod(_np.ascontiguousarray(ns).ravel(), _np.ascontiguousarray(ks).ravel(),
                                _np.ascontiguousarray(ms, dtype=_np.int32).ravel())
    if scalar:
        return int(out[0])
    return out.reshape(shape)


def _whole(value, name, low=None, high=None):
    """value as an int, TypeError naming the argument for anything else, ValueError out of low ... high."""
    if isinstance(value, bool) or not isinstance(value, numbers.Integral):
        raise TypeError(f"{name} must be a whole number, not {type(value).__name__}")
    value = int(value)
    if low is not None and value < low:
        raise ValueError(f"{name} must be at least {low} ({name} = {value})")
    if high is not None and value > high:
        raise ValueError(f"{name} must be at most {high} ({name} = {value})")
    return value


_INT32 = (-(1 << 31), (1 << 31) - 1)


def row(n, m, first=0, last=None, K=1, L=1, M=0, lock_ones=False):
    """Entries first ... last of row n (last: the whole row) under new[i] = K*a[i-1] + L*a[i] + M (mod m).

    Returns an int32 numpy array of last - first + 1 entries, exactly what the row loop of
    the programs computes (32-bit wrapping, truncating remainder, entry 0 set to 1 after
    row 0 with lock_ones). Where a closed form is proved exact (the binomials, K^k L^(n-k)
    C(n, k), and K = L = 1 with M > 0, see the manual) each entry is read straight from
    n and k at any depth up to 2^63 - 3; other rules are computed row by row from row 0
    and refused (ValueError with the reason) beyond the programs' row limit.

        >>> row(4, 10)
        array([1, 4, 6, 4, 1], dtype=int32)
    """
    n = _whole(n, "n", 0, MAX_ROW)
    m = _whole(m, "m", 1, MAX_MODULUS)
    first = _whole(first, "first", 0)
    last = n if last is None else _whole(last, "last", 0)
    K = _whole(K, "K", *_INT32)
    L = _whole(L, "L", *_INT32)
    M = _whole(M, "M", *_INT32)
    if not isinstance(lock_ones, (bool, _np.bool_)):
        raise TypeError(f"lock_ones must be True or False, not {type(lock_ones).__name__}")
    if last > n:
        raise ValueError(f"last must not pass the row's last entry (last = {last}, n = {n})")
    if first > last:
        raise ValueError(f"first must not pass last (first = {first}, last = {last})")
    if last - first + 1 > MAX_ROW_ENTRIES:
        raise ValueError(f"first ... last holds {last - first + 1} entries, more than {MAX_ROW_ENTRIES} at once")
    return _corvana.row(n, m, first, last, K, L, M, bool(lock_ones))


def _location(location, modulus, rows, entries, size, palette, coloring, K, L, M, lock_ones, drawing,
              black_zero):
    """The Location a call of picture() or stats() names: the given one, or one made from the keywords."""
    if location is not None:
        if isinstance(location, Location):
            return location
        if isinstance(location, str):
            return Location.parse(location)
        raise TypeError(f"location must be a Location or its text, not {type(location).__name__}")
    modulus = _whole(modulus, "modulus", 1)
    if rows is None:
        rows = (0, 127)
    try:
        first_row, last_row = (_whole(v, "rows", 0) for v in rows)
    except TypeError:
        raise TypeError("rows must be (first, last), two whole numbers") from None
    fields = [f"m={modulus}", f"K={_whole(K, 'K', *_INT32)}", f"L={_whole(L, 'L', *_INT32)}",
              f"M={_whole(M, 'M', *_INT32)}", f"lock-ones={'yes' if lock_ones else 'no'}",
              f"mode={coloring}", f"drawing={_whole(drawing, 'drawing', 1)}",
              f"black-zero={'yes' if black_zero else 'no'}"]
    if palette is not None:
        fields.append(f"palette={palette}")
    fields.append(f"rows={first_row}:{last_row}")
    if entries is not None:
        try:
            first_entry, last_entry = (_whole(v, "entries", 0) for v in entries)
        except TypeError:
            raise TypeError("entries must be (first, last), two whole numbers") from None
        fields.append(f"entries={first_entry}:{last_entry}")
    try:
        width, height = (_whole(v, "size", 1) for v in size)
    except TypeError:
        raise TypeError("size must be (width, height), two whole numbers") from None
    fields.append(f"size={width}x{height}")
    return Location.parse("corvana:" + ";".join(fields))


_DEFAULT_SIZE = (592, 506)


def picture(location=None, *, modulus=2, rows=None, entries=None, size=_DEFAULT_SIZE, palette=None,
            coloring="divisible", K=1, L=1, M=0, lock_ones=False, drawing=1, black_zero=True):
    """A Picture of a place in the triangle, painted as corvana-render paints it.

    Either location (a Location, or its text as corvana-explore's "Copy location" gives it),
    or the keywords:
        modulus    m, 1 ... 10000 (as both programs draw)
        rows       (first, last), default (0, 127); down to row 10^18
        entries    (first, last) of the rows shown, default the whole of the last row
        size       (width, height) in pixels, default the window's (592, 506)
        palette    a named palette (e.g. "viridis"), default the drawing's random colours
        coloring   "divisible", "remainder", "valuation", "log", "order", "character",
                   "digit" or "unit" (the location's mode field)
        K, L, M, lock_ones   the rule new[i] = K*a[i-1] + L*a[i] + M (mod m)
        drawing, black_zero  the window's Nth "Draw It" palette, colour 0 black

    picture(...).image is the RGB array, .values the cells' values, .location the text that
    corvana-render --location=... and corvana-explore open, .save(path) writes a file byte
    for byte as corvana-render does. ValueError, naming the field, for a bad location.

        >>> p = corvana.picture(modulus=5, rows=(0, 124), size=(400, 346), coloring="remainder")
        >>> p.image.shape
        (346, 400, 3)
    """
    loc = _location(location, modulus, rows, entries, size, palette, coloring, K, L, M, lock_ones, drawing,
                    black_zero)
    return _corvana.paint(loc)


def stats(location=None, *, modulus=2, rows=None, entries=None, size=_DEFAULT_SIZE, K=1, L=1, M=0,
          lock_ones=False):
    """The counts of the cells by value that corvana-render --stats prints, as a dict.

    Takes a location or the keywords of picture() (the colouring does not matter).
    Keys:
        counts          {value: cells}
        cells           which cells were counted, in words ("rows 0 to 7, every entry")
        all_cells       how many cells the rows hold (None when too many to sum)
        counted         "every" (every cell), "pixels" (the cells the pixels show) or "split"
                        (zero and not zero over every cell, the residues over the pixels' cells)
        exact           True when every value's count covers every cell
        non_zero, non_zero_of, non_zero_exact, non_zero_text
                        the cells not zero, of how many, whether exact ("exact" / "sampled"
                        as the renderer says)
        method          how they were counted; split_method and note where the renderer has them
    Counts are exact Python ints (deep regions hold more than 2^64 cells).

        >>> corvana.stats(modulus=2, rows=(0, 7))["counts"]
        {0: 9, 1: 27}
    """
    loc = _location(location, modulus, rows, entries, size, None, "divisible", K, L, M, lock_ones, 1, True)
    return _corvana.stats(loc)
