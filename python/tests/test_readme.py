"""The README's Python lines run as written."""
import pathlib
import re

import pytest

README = pathlib.Path(__file__).resolve().parents[2] / "README.md"


def python_lines():
    text = README.read_text()
    section = text[text.index("## Corvana in Python"):]
    section = section[:section.index("\n## ", 1)]
    lines = [line[4:] for line in section.splitlines() if line.startswith("    ")]
    return [re.sub(r"\s+# .*$", "", line) for line in lines]


def test_the_readme_example_runs(tmp_path, monkeypatch):
    lines = python_lines()
    assert lines[0].startswith("import corvana") and any("picture(" in line for line in lines)
    monkeypatch.chdir(tmp_path)
    scope = {}
    for line in lines:
        exec(line, scope)
    assert scope["p"].image.shape == (506, 729, 3)
    scope["p"].save("t.png")
    assert (tmp_path / "t.png").read_bytes() == scope["p"].png()
