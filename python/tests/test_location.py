"""Location.parse and str() with the programs' text."""
import pytest

import corvana

TEXTS = {
    "a region at depth": "corvana:m=10000;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
                         "rows=1000000000000000:1000000000000505;entries=0:1000000000000505;size=592x506",
    "a scale view": "corvana:m=7;K=2;L=3;M=0;lock-ones=yes;mode=divisible;drawing=4;black-zero=no;"
                    "top=100;left=-20;scale=3/2;size=300x200",
    "a named palette": "corvana:m=5;K=1;L=1;M=0;lock-ones=no;mode=remainder;drawing=1;black-zero=yes;"
                       "palette=viridis;rows=0:99;entries=0:99;size=200x100",
}


@pytest.mark.parametrize("text", TEXTS.values(), ids=TEXTS.keys())
def test_a_full_location_reads_back_as_the_same_text(text):
    location = corvana.Location.parse(text)
    assert str(location) == text
    assert corvana.Location.parse(str(location)) == location
    assert eval(repr(location), {"corvana": corvana}) == location


def test_fields_left_out_take_their_defaults_and_the_properties_read_them():
    location = corvana.Location.parse("corvana:m=3;K=2;rows=10:20;size=40x30")
    assert (location.modulus, location.K, location.L, location.M, location.lock_ones) == (3, 2, 1, 0, False)
    assert location.size == (40, 30)
    assert str(location).startswith("corvana:m=3;K=2;L=1;M=0;lock-ones=no;mode=divisible;")


BAD = {
    "no prefix": ("m=3;rows=0:9;size=10x10", "corvana:"),
    "modulus out of range": ("corvana:m=10001;rows=0:9;size=10x10", "m="),
    "a field twice": ("corvana:m=3;m=4;rows=0:9;size=10x10", "m"),
    "an unknown field": ("corvana:m=3;colour=red;rows=0:9;size=10x10", "colour"),
    "no size": ("corvana:m=3;rows=0:9", "size"),
}


@pytest.mark.parametrize("text,field", BAD.values(), ids=BAD.keys())
def test_a_malformed_location_raises_value_error_naming_the_field(text, field):
    with pytest.raises(ValueError, match=field):
        corvana.Location.parse(text)
