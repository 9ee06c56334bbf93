"""picture() against corvana-render's file for the same location, byte for byte."""
import subprocess

import numpy as np
import pytest

import corvana

LOCATIONS = {
    "whole triangle mod 3": "corvana:m=3;rows=0:80;size=200x150",
    "whole triangle by remainder, lock ones": "corvana:m=7;lock-ones=yes;mode=remainder;rows=0:63;size=128x100",
    "deep region mod 10000": "corvana:m=10000;mode=remainder;rows=1000000000000000:1000000000000120;size=160x120",
    "zoom into entries": "corvana:m=5;mode=remainder;rows=999:1999;entries=500:1499;size=150x140",
    "valuation of 2": "corvana:m=12;mode=valuation;p=2;rows=0:300;size=160x120",
    "named palette, rule without a closed form": "corvana:m=9;K=-2;L=3;M=1;mode=remainder;palette=viridis;"
                                                 "rows=0:150;size=150x100",
    "scale view with hidden residues": "corvana:m=6;mode=remainder;hide=0,3;top=50;left=-40;scale=1/2;size=120x90",
    "arithmetic colouring": "corvana:m=11;mode=log;rows=0:120;size=140x110",
}


def render(renderer, location, path):
    result = subprocess.run([renderer, "--quiet", "--location=" + location, str(path)], capture_output=True,
                            text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    return path.read_bytes()


@pytest.mark.parametrize("location", LOCATIONS.values(), ids=LOCATIONS.keys())
@pytest.mark.parametrize("suffix", [".png", ".bmp"])
def test_the_saved_file_equals_corvana_renders_file(renderer, tmp_path, location, suffix):
    expected = render(renderer, location, tmp_path / ("render" + suffix))
    picture = corvana.picture(location)
    picture.save(tmp_path / ("module" + suffix))
    assert (tmp_path / ("module" + suffix)).read_bytes() == expected
    if suffix == ".png":
        assert picture._repr_png_() == expected and picture.png() == expected


def test_keywords_give_the_location_they_name():
    by_keywords = corvana.picture(modulus=5, rows=(999, 1999), entries=(500, 1499), size=(150, 140),
                                  coloring="remainder")
    by_text = corvana.picture(LOCATIONS["zoom into entries"])
    assert by_keywords.location == by_text.location
    assert np.array_equal(by_keywords.image, by_text.image)


def test_the_image_reads_the_pixels_as_rgb_and_the_values_agree_with_it():
    picture = corvana.picture(modulus=2, rows=(2**59 - 101, 2**59 - 1), size=(200, 100))
    image, values = picture.image, picture.values
    assert image.shape == (100, 200, 3) and image.dtype == np.uint8 and not image.flags.writeable
    assert values.shape == (100, 200) and values.dtype == np.int32
    # Divisibility: every zero cell takes colour 0 (black), every other colour 1, white beside the cells.
    assert (image[values == 0] == 0).all()
    ones = image[values == 1]
    assert len(ones) > 0 and (ones == ones[0]).all() and ones[0].tolist() != [0, 0, 0]
    assert (image[values == -1] == 255).all()
    # The value of a pixel on the last row is the binomial of the entry there (the last row spans the width).
    last = values[-1]
    assert set(np.unique(last)) <= {0, 1}
    # Image rows keep their memory: the same pixels each time, no copy.
    assert picture.image.__array_interface__["data"][0] == image.__array_interface__["data"][0]


def collapsed(values):
    return [v for i, v in enumerate(values) if i == 0 or v != values[i - 1]]


def test_each_line_of_values_shows_its_row_in_order():
    # 12 rows on 12 lines, each cell two pixels wide: every entry shows, none twice in a row.
    picture = corvana.picture(modulus=10, rows=(0, 11), size=(24, 12), coloring="remainder")
    for y in range(12):
        shown = picture.values[y][picture.values[y] >= 0].tolist()
        assert len(shown) == 2 * (y + 1)
        assert collapsed(shown) == collapsed(corvana.row(y, 10).tolist()), y


ERRORS = {
    "bad location text": (("corvana:m=3;size=1x1;bogus=1",), {}, ValueError, "bogus"),
    "modulus too large for a picture": ((), dict(modulus=10001), ValueError, "m"),
    "rows not a pair": ((), dict(rows=5), TypeError, "rows"),
    "size not whole numbers": ((), dict(size=(1.5, 2)), TypeError, "size"),
    "location of the wrong type": ((42,), {}, TypeError, "location"),
    "too deep for its rule": ((), dict(modulus=5, K=-1, rows=(0, 10**7)), ValueError, "row"),
}


@pytest.mark.parametrize("args,kwargs,error,text", ERRORS.values(), ids=ERRORS.keys())
def test_bad_input_raises_an_error_that_names_the_argument(args, kwargs, error, text):
    with pytest.raises(error, match=text):
        corvana.picture(*args, **kwargs)


def test_save_refuses_an_unknown_suffix_and_an_existing_file_when_asked(tmp_path):
    picture = corvana.picture(modulus=2, rows=(0, 15), size=(32, 16))
    with pytest.raises(ValueError, match="path"):
        picture.save(tmp_path / "picture.jpeg")
    (tmp_path / "taken.png").write_bytes(b"x")
    with pytest.raises(OSError, match="taken.png"):
        picture.save(tmp_path / "taken.png", replace=False)
    assert (tmp_path / "taken.png").read_bytes() == b"x"
    with pytest.raises(OSError, match="no-such-dir"):
        picture.save(tmp_path / "no-such-dir" / "p.png")
