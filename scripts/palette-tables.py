#!/usr/bin/python3
"""Writes palette/PerceptualTables.cpp: the 256-entry tables of the sequential
maps, as 8-bit RRGGBB values, from the published data matplotlib carries
(Debian's python3-matplotlib, matplotlib/_cm_listed.py).

Run from the top of the tree:  /usr/bin/python3 scripts/palette-tables.py
"""
from matplotlib import _cm_listed
from matplotlib.colors import to_hex

MAPS = [
    ("viridis", _cm_listed._viridis_data,
     "viridis: Nathaniel J. Smith, Stefan van der Walt and Eric Firing, CC0"),
    ("cividis", _cm_listed._cividis_data,
     "cividis: Jamie R. Nunez, Christopher R. Anderton and Ryan S. Renslow (PLoS ONE 13(7), 2018), CC0"),
    ("magma", _cm_listed._magma_data, "magma: Nathaniel J. Smith and Stefan van der Walt, CC0"),
    ("inferno", _cm_listed._inferno_data, "inferno: Nathaniel J. Smith and Stefan van der Walt, CC0"),
    ("plasma", _cm_listed._plasma_data, "plasma: Nathaniel J. Smith and Stefan van der Walt, CC0"),
    ("turbo", _cm_listed._turbo_data,
     "turbo: Anton Mikhailov, Copyright 2019 Google LLC, Apache License 2.0"),
]

out = []
out.append("// Written by scripts/palette-tables.py from the published tables matplotlib")
out.append("// carries (matplotlib/_cm_listed.py); do not edit by hand. Each map is 256")
out.append("// colours 0xRRGGBB, each channel the published value times 255, rounded.")
out.append("// Sources and licences:")
for _, _, source in MAPS:
    out.append("//   " + source)
out.append('#include "palette/PerceptualTables.h"')
out.append("")
for name, data, _ in MAPS:
    assert len(data) == 256
    values = ["0x" + to_hex(rgb)[1:].upper() for rgb in data]
    out.append("const std::array<std::uint32_t, kPerceptualSize> k%sTable = {" % name.capitalize())
    for i in range(0, 256, 8):
        out.append("    " + ", ".join(values[i:i + 8]) + ",")
    out.append("};")
    out.append("")
open("palette/PerceptualTables.cpp", "w").write("\n".join(out))
