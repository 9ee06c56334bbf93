"""stats() against corvana-render --stats=csv for the same location, and against math.comb."""
import math
import subprocess

import pytest

import corvana

LOCATIONS = {
    "whole triangle under a prime": "corvana:m=3;rows=0:242;size=200x150",
    "deep rows under a prime": "corvana:m=7;rows=1000000000000:1000000000500;size=200x150",
    "deep rows under a prime power": "corvana:m=9;rows=1000000000:1000000300;size=200x150",
    "two primes at depth (sampled)": "corvana:m=6;rows=1000000000000:1000000000100;size=200x150",
    "a rule without a closed form": "corvana:m=5;K=2;L=-1;M=3;rows=0:400;size=200x150",
}


def render_counts(renderer, location):
    result = subprocess.run([renderer, "--quiet", "--location=" + location, "--stats=csv"], capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    counts, words = {}, set()
    for line in result.stdout.splitlines()[1:]:
        value, cells, _, counted = line.split(",")
        words.add(counted)
        if value not in ("not zero", "all"):
            counts[int(value)] = int(cells)
    return counts, words


@pytest.mark.parametrize("location", LOCATIONS.values(), ids=LOCATIONS.keys())
def test_counts_equal_corvana_renders(renderer, location):
    counts, words = render_counts(renderer, location)
    stats = corvana.stats(location)
    assert stats["counts"] == counts
    assert ("sampled" in words) == (not stats["exact"])
    assert stats["non_zero"] == sum(c for v, c in counts.items() if v != 0)


def test_counts_of_small_rows_equal_math_comb():
    stats = corvana.stats(modulus=4, rows=(0, 40))
    expected = {}
    for n in range(41):
        for k in range(n + 1):
            v = math.comb(n, k) % 4
            expected[v] = expected.get(v, 0) + 1
    assert stats["counts"] == expected and stats["exact"] and stats["all_cells"] == 41 * 42 // 2


def test_counts_past_2_to_the_64_are_exact_python_ints():
    stats = corvana.stats(modulus=2, rows=(0, 10**18))
    assert stats["all_cells"] == (10**18 + 1) * (10**18 + 2) // 2
    assert sum(stats["counts"].values()) == stats["all_cells"]
