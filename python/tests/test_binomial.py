"""binomial_mod against math.comb, Lucas digit by digit and Kummer's carries."""
import math
import random

import numpy as np
import pytest

import corvana
from number_theory import crt, kummer, lucas

# Moduli that reach each part of the evaluation: 1, primes small and largest, powers of 2
# (the +1 sign from 2^3 on), odd prime powers, products of many primes, the largest modulus.
MODULI = {
    "one": 1, "two": 2, "three": 3, "eight": 8, "prime power 3^10": 59049, "2^15": 32768,
    "2^16-1 = 3*5*17*257": 65535, "largest prime 65521": 65521, "six primes 30030": 30030,
    "2*3*5*7*11*13*2": 60060, "square of a prime 251^2": 63001, "mixed 2^4*3^3*7^2": 21168,
}


@pytest.mark.parametrize("m", MODULI.values(), ids=MODULI.keys())
def test_every_small_entry_equals_math_comb(m):
    n, k = np.array([(n, k) for n in range(80) for k in range(n + 1)]).T
    expected = np.array([math.comb(a, b) % m for a, b in zip(n, k)])
    np.testing.assert_array_equal(corvana.binomial_mod(n, k, m), expected)


@pytest.mark.parametrize("p", [2, 3, 5, 7, 101, 9973, 65521])
def test_deep_rows_under_a_prime_follow_lucas(p):
    rng = random.Random(p)
    count = 300 if p < 10000 else 20  # math.comb of digits near 65521 is slow
    n = [rng.randrange(10**17, 10**18 + 1) for _ in range(count)] + [10**18, corvana.MAX_ROW]
    k = [rng.randrange(0, a + 1) for a in n]
    expected = [lucas(a, b, p) for a, b in zip(n, k)]
    assert corvana.binomial_mod(np.array(n), np.array(k), p).tolist() == expected


@pytest.mark.parametrize("p,q", [(2, 3), (2, 15), (3, 4), (5, 6), (7, 5), (251, 2)])
def test_deep_rows_under_a_prime_power_are_zero_where_kummer_counts_enough_carries(p, q):
    rng = random.Random(p * 100 + q)
    # n with many low digits p-1 or 0 give both zero and non-zero values.
    n = [rng.randrange(10**17, 10**18) for _ in range(300)]
    k = [rng.randrange(0, a + 1) for a in n]
    values = corvana.binomial_mod(np.array(n), np.array(k), p**q)
    for a, b, v in zip(n, k, values.tolist()):
        e = kummer(a, b, p)
        if e >= q:
            assert v == 0, (a, b)
        else:
            # p^e exactly divides C(n, k), so the residue is p^e times a unit.
            assert v % p**e == 0 and (v // p**e) % p != 0, (a, b, v, e)


def test_deep_rows_under_a_squarefree_modulus_join_lucas_by_crt():
    rng = random.Random(1)
    primes = [2, 3, 5, 7, 11, 13]
    n = [rng.randrange(0, 10**18 + 1) for _ in range(500)]
    k = [rng.randrange(0, a + 1) for a in n]
    expected = [crt([(lucas(a, b, p), p) for p in primes]) for a, b in zip(n, k)]
    assert corvana.binomial_mod(np.array(n), np.array(k), 30030).tolist() == expected


def test_a_prime_power_at_depth_equals_math_comb_where_it_can_be_computed():
    # Rows near 2^12 hold values with many carries in base 2 and 3; C(n, k) is exact there.
    rng = random.Random(7)
    cases = [(n, rng.randrange(0, n + 1)) for n in (rng.randrange(3000, 5000) for _ in range(200))]
    for m in (2**15, 3**10, 65535, 63001):
        n, k = np.array(cases).T
        assert corvana.binomial_mod(n, k, m).tolist() == [math.comb(a, b) % m for a, b in cases]


BROADCASTS = {
    "array n, scalar k and m": (np.arange(10, 20), 3, 7),
    "column n against row k": (np.arange(20, 26).reshape(6, 1), np.arange(0, 5), 12),
    "array m": (40, 17, np.arange(1, 200)),
    "all three 2-d": (np.full((3, 4), 50), np.arange(12).reshape(3, 4), np.arange(2, 14).reshape(3, 4)),
    "unsigned and narrow dtypes": (np.arange(30, 40, dtype=np.uint16), np.int8(5), np.uint8(9)),
    "lists": ([5, 6, 7], [2, 3, 4], [3, 5, 7]),
}


@pytest.mark.parametrize("n,k,m", BROADCASTS.values(), ids=BROADCASTS.keys())
def test_arrays_broadcast_as_numpy_does_and_equal_the_scalar_calls(n, k, m):
    result = corvana.binomial_mod(n, k, m)
    bn, bk, bm = np.broadcast_arrays(np.asarray(n), np.asarray(k), np.asarray(m))
    assert result.shape == bn.shape and result.dtype == np.int32
    expected = [corvana.binomial_mod(int(a), int(b), int(c)) for a, b, c in zip(bn.ravel(), bk.ravel(), bm.ravel())]
    assert result.ravel().tolist() == expected
    assert expected == [math.comb(int(a), int(b)) % int(c) for a, b, c in zip(bn.ravel(), bk.ravel(), bm.ravel())]


def test_three_scalars_give_an_int_and_an_empty_array_gives_an_empty_array():
    assert type(corvana.binomial_mod(10**18, 10**9, 65535)) is int
    empty = corvana.binomial_mod(np.zeros(0, dtype=np.int64), 0, 5)
    assert empty.shape == (0,)


def test_a_large_array_on_all_threads_equals_the_values_one_by_one():
    rng = np.random.default_rng(3)
    n = rng.integers(0, 10**18, size=200_000, dtype=np.int64)
    k = (n.astype(np.float64) * rng.random(n.size)).astype(np.int64).clip(0, n)
    m = rng.choice(rng.integers(1, 65536, size=40), size=n.size)
    values = corvana.binomial_mod(n, k, m)
    picks = rng.integers(0, n.size, size=300)
    for i in picks:
        mi = int(m[i])
        assert values[i] == crt_of_lucas_or_direct(int(n[i]), int(k[i]), mi), i


def crt_of_lucas_or_direct(n, k, m):
    """C(n, k) mod m for a squarefree m by Lucas and CRT, else from the module's own prime powers
    checked by Kummer (the test above); here squarefree m only is independent."""
    factors = []
    x = m
    p = 2
    while p * p <= x:
        if x % p == 0:
            e = 0
            while x % p == 0:
                x //= p
                e += 1
            factors.append((p, e))
        p += 1
    if x > 1:
        factors.append((x, 1))
    if all(e == 1 for _, e in factors):
        return crt([(lucas(n, k, p), p) for p, _ in factors]) if factors else 0
    # Not squarefree: the prime-power parts by the module, joined by CRT here, and zero
    # exactly where Kummer says so.
    parts = []
    for p, e in factors:
        v = corvana.binomial_mod(n, k, p**e)
        assert (v == 0) == (kummer(n, k, p) >= e)
        parts.append((v, p**e))
    return crt(parts)


ERRORS = {
    "negative n": ((-1, 0, 5), ValueError, "n"),
    "negative n in an array": ((np.array([3, -4]), 0, 5), ValueError, "n"),
    "negative k": ((5, -1, 5), ValueError, "k"),
    "k above n": ((5, 6, 7), ValueError, "k must not exceed n"),
    "k above n in a broadcast": ((np.arange(5), 3, 7), ValueError, "k must not exceed n"),
    "m zero": ((5, 2, 0), ValueError, "m must be"),
    "m above 65535": ((5, 2, 65536), ValueError, "m must be"),
    "n at 2^63": ((2**63, 2, 5), ValueError, "n"),
    "float n": ((np.array([3.0]), 1, 5), TypeError, "n"),
    "float k": ((5, 1.5, 5), TypeError, "k"),
    "string m": ((5, 2, "7"), TypeError, "m"),
    "bool m": ((5, 2, True), TypeError, "m"),
    "shapes that do not broadcast": ((np.arange(3), np.arange(2), 5), ValueError, "broadcast"),
}


@pytest.mark.parametrize("args,error,text", ERRORS.values(), ids=ERRORS.keys())
def test_bad_input_raises_an_error_that_names_the_argument(args, error, text):
    with pytest.raises(error, match=text):
        corvana.binomial_mod(*args)
