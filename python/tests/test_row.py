"""row() against a plain row loop written here, and against binomial_mod at depth."""
import math

import numpy as np
import pytest

import corvana


def plain_rows(last, m, K, L, M, lock_ones):
    """Rows 0 ... last of the rule as the programs compute them: 32-bit wrapping, the
    remainder keeping the dividend's sign, entry 0 set to 1 after row 0 with lock_ones."""
    def wrap(x):
        return (x + 2**31) % 2**32 - 2**31

    row = [1]
    rows = [row]
    for _ in range(last):
        new = []
        for i in range(len(row) + 1):
            left = row[i - 1] if i > 0 else 0
            mid = row[i] if i < len(row) else 0
            new.append(int(math.fmod(wrap(K * left + L * mid + M), m)))
        if lock_ones:
            new[0] = 1
        row = new
        rows.append(row)
    return rows


RULES = {
    "binomials mod 10": (10, 1, 1, 0, False),
    "binomials with Lock Ones": (7, 1, 1, 0, True),
    "weighted K=2 L=3": (11, 2, 3, 0, False),
    "injected M=4": (9, 1, 1, 4, False),
    "negative coefficients, no closed form": (13, -3, 5, 2, False),
    "sums that wrap in 32 bits": (9999, 2**30, 2**30 + 7, -5, True),
    "modulus one": (1, 3, 4, 5, True),
}


@pytest.mark.parametrize("m,K,L,M,lock_ones", RULES.values(), ids=RULES.keys())
def test_rows_equal_the_plain_row_loop(m, K, L, M, lock_ones):
    rows = plain_rows(60, m, K, L, M, lock_ones)
    for n in (0, 1, 17, 60):
        got = corvana.row(n, m, K=K, L=L, M=M, lock_ones=lock_ones)
        assert got.dtype == np.int32
        assert got.tolist() == rows[n], n
    assert corvana.row(60, m, first=20, last=33, K=K, L=L, M=M, lock_ones=lock_ones).tolist() == rows[60][20:34]


@pytest.mark.parametrize("m", [2, 1000, 65535])
def test_deep_binomial_rows_equal_binomial_mod(m):
    n = 10**18 + 12345
    first, last = 10**17, 10**17 + 999
    ks = np.arange(first, last + 1, dtype=np.int64)
    np.testing.assert_array_equal(corvana.row(n, m, first, last), corvana.binomial_mod(n, ks, m))


ERRORS = {
    "negative n": (dict(n=-1, m=3), ValueError, "n must be at least 0"),
    "m zero": (dict(n=5, m=0), ValueError, "m must be at least 1"),
    "m above 65535": (dict(n=5, m=65536), ValueError, "m must be at most"),
    "last past the row": (dict(n=5, m=3, last=6), ValueError, "last"),
    "first past last": (dict(n=5, m=3, first=4, last=3), ValueError, "first"),
    "a whole deep row": (dict(n=10**18, m=3), ValueError, "entries"),
    "float n": (dict(n=5.0, m=3), TypeError, "n must be a whole number"),
    "K beyond 32 bits": (dict(n=5, m=3, K=2**31), ValueError, "K"),
    "lock_ones not a bool": (dict(n=5, m=3, lock_ones=1), TypeError, "lock_ones"),
    "no closed form too deep": (dict(n=10**9, m=5, first=0, last=3, K=-1), ValueError, "row"),
}


@pytest.mark.parametrize("kwargs,error,text", ERRORS.values(), ids=ERRORS.keys())
def test_bad_input_raises_an_error_that_names_the_argument(kwargs, error, text):
    with pytest.raises(error, match=text):
        corvana.row(**kwargs)
