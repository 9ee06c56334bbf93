"""C(n, k) mod m worked out independently of the module, in plain Python: Lucas digit by
digit for a prime, Kummer's carries for the exponent of a prime, the Chinese remainder
theorem to join coprime moduli."""
import math


def lucas(n, k, p):
    """C(n, k) mod p for a prime p: the product of C(n_i, k_i) over the base-p digits."""
    result = 1
    while n or k:
        n, ni = divmod(n, p)
        k, ki = divmod(k, p)
        if ki > ni:
            return 0
        result = result * math.comb(ni, ki) % p
    return result


def kummer(n, k, p):
    """The exponent of p in C(n, k): the carries when k and n - k are added in base p."""
    r = n - k
    carries = carry = 0
    while k or r or carry:
        k, ki = divmod(k, p)
        r, ri = divmod(r, p)
        carry = 1 if ki + ri + carry >= p else 0
        carries += carry
    return carries


def crt(residues):
    """x mod prod(m) with x = r (mod m) for each (r, m), the m coprime."""
    x, modulus = 0, 1
    for r, m in residues:
        t = (r - x) * pow(modulus, -1, m) % m
        x += modulus * t
        modulus *= m
    return x % modulus
