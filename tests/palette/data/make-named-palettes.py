#!/usr/bin/python3
# Writes named-palettes.txt, the colours the named palettes must give, from
# matplotlib (Debian's python3-matplotlib) as an independent oracle: for a map
# and a count n, colour i of matplotlib's cmap.resampled(n), as RRGGBB.
# Run once from this folder:  /usr/bin/python3 make-named-palettes.py > named-palettes.txt
import matplotlib
from matplotlib.colors import ListedColormap, to_hex

# "greys" is the linear ramp from black to white in 256 steps: matplotlib's
# "gray" taken at its 256 entries.
gray = matplotlib.colormaps["gray"]
maps = {name: matplotlib.colormaps[name] for name in ["viridis", "cividis", "magma", "inferno", "plasma", "turbo"]}
maps["greys"] = ListedColormap([gray(k) for k in range(256)])

print("# name count index RRGGBB, from matplotlib %s's resampled(count)" % matplotlib.__version__)
for name, whole in maps.items():
    for n in [1, 2, 3, 7, 24, 100, 256, 1000, 10000]:
        cmap = whole.resampled(n)
        for i in sorted({0, 1, n // 3, n // 2, n - 2, n - 1} & set(range(n))):
            print(name, n, i, to_hex(cmap(i))[1:].upper())
for name in ["Dark2", "Set2"]:
    cmap = matplotlib.colormaps[name]
    for i in range(cmap.N):
        print(name.lower(), cmap.N, i, to_hex(cmap(i))[1:].upper())
