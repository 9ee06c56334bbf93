#!/usr/bin/python3
"""binomial_mod over 10^6 random deep (n, k) pairs a second, against plain Python and numpy.

    PYTHONPATH=build/test/python /usr/bin/python3 python/bench/binomial_bench.py [pairs]

Prints pairs a second and ratios for: corvana.binomial_mod on numpy arrays; a plain Python
loop of Lucas' theorem with factorial tables and pow() inverses (a prime modulus) or of
Granville's theorem joined by CRT (a composite modulus); and Lucas vectorised with numpy
(a prime modulus, digit by digit over the whole array). The Python loops run over a slice
of the pairs and are scaled; every method is checked against the module on that slice.
"""
import math
import sys
import time

import numpy as np

import corvana


def factor(m):
    parts, p = [], 2
    while p * p <= m:
        if m % p == 0:
            q = 0
            while m % p == 0:
                m //= p
                q += 1
            parts.append((p, q))
        p += 1
    if m > 1:
        parts.append((m, 1))
    return parts


class PythonGranville:
    """C(n, k) mod m in plain Python: each prime power p^q by Granville's theorem
    (Lucas for q = 1), with tables of (x!)_p, inverses by pow(), joined by CRT."""

    def __init__(self, m):
        self.m = m
        self.parts = []
        for p, q in factor(m):
            pq = p**q
            table = [1] * pq
            for x in range(1, pq):
                table[x] = table[x - 1] * (x if x % p else 1) % pq
            crt = (m // pq) * pow(m // pq, -1, pq) % m
            self.parts.append((p, q, pq, table, crt, not (p == 2 and q >= 3)))

    def part(self, n, k, p, q, pq, table, minus):
        r = n - k
        carries = high = carry = 0
        j = 0
        nn, kk, rr = n, k, r
        while nn:
            carry = 1 if kk % p + rr % p + carry >= p else 0
            carries += carry
            if j >= q - 1:
                high += carry
            nn //= p
            kk //= p
            rr //= p
            j += 1
        if carries >= q:
            return 0
        num = den = 1
        while n:
            num = num * table[n % pq] % pq
            den = den * table[k % pq] * table[r % pq] % pq
            n //= p
            k //= p
            r //= p
        value = p**carries * num * pow(den, -1, pq) % pq
        return (pq - value) % pq if minus and high % 2 else value

    def __call__(self, n, k):
        total = 0
        for p, q, pq, table, crt, minus in self.parts:
            total += self.part(n, k, p, q, pq, table, minus) * crt
        return total % self.m


def numpy_lucas(n, k, p):
    """Lucas' theorem digit by digit over whole arrays, with factorial and inverse tables."""
    fact = np.ones(p, dtype=np.int64)
    for x in range(1, p):
        fact[x] = fact[x - 1] * x % p
    inverse = np.array([pow(int(f), p - 2, p) for f in fact], dtype=np.int64)
    result = np.ones(n.shape, dtype=np.int64)
    n, k = n.copy(), k.copy()
    while n.any():
        ni, ki = n % p, k % p
        ok = ki <= ni
        c = fact[ni] * inverse[ki] % p * inverse[np.where(ok, ni - ki, 0)] % p
        result = np.where(ok, result * c % p, 0)
        n //= p
        k //= p
    return result


def rate(pairs, seconds):
    return pairs / seconds if seconds > 0 else float("inf")


def timed(fn):
    start = time.perf_counter()
    value = fn()
    return value, time.perf_counter() - start


def main():
    pairs = int(sys.argv[1]) if len(sys.argv) > 1 else 10**6
    rng = np.random.default_rng(2026)
    n = rng.integers(10**17, 10**18, size=pairs, dtype=np.int64)
    k = (n.astype(np.float64) * rng.random(pairs)).astype(np.int64).clip(0, n)
    slice_ = min(pairs, 20000)
    for m in (65521, 7, 1000, 65535, 59049):
        module, t_module = timed(lambda: corvana.binomial_mod(n, k, m))
        plain = PythonGranville(m)
        ns, ks = n[:slice_].tolist(), k[:slice_].tolist()
        loop, t_loop = timed(lambda: [plain(a, b) for a, b in zip(ns, ks)])
        assert loop == module[:slice_].tolist(), m
        line = (f"m = {m:5}: corvana {rate(pairs, t_module) / 1e6:8.2f} M pairs/s; "
                f"Python loop {rate(slice_, t_loop) / 1e6:8.4f} M/s (x{t_loop / slice_ * pairs / t_module:,.0f})")
        if len(factor(m)) == 1 and factor(m)[0][1] == 1:
            vec, t_vec = timed(lambda: numpy_lucas(n, k, m))
            assert np.array_equal(vec, module), m
            line += f"; numpy Lucas {rate(pairs, t_vec) / 1e6:6.2f} M/s (x{t_vec / t_module:,.1f})"
        print(line, flush=True)
    # The plain loop itself against math.comb, so that the ratios compare right answers.
    small = [(60, 17, 1000), (61, 30, 65535), (40, 12, 59049)]
    for a, b, m in small:
        assert PythonGranville(m)(a, b) == math.comb(a, b) % m


if __name__ == "__main__":
    main()
