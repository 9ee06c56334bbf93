"""The corvana package under test is the built one (PYTHONPATH, set by ctest); corvana-render's
path comes in CORVANA_RENDER."""
import os
import pathlib

import pytest


@pytest.fixture(scope="session")
def renderer():
    path = os.environ.get("CORVANA_RENDER")
    if not path or not pathlib.Path(path).exists():
        pytest.fail("CORVANA_RENDER must name the built corvana-render (ctest sets it)")
    return path
