#include "render/HelpText.h"

#ifndef CORVANA_VERSION
#error "CORVANA_VERSION must name the program's version"
#endif

std::string HelpText() {
  return R"(Usage: corvana-render [OPTION]... FILE
Render the triangle that the Corvana window draws, without a window, and
write it to FILE: a 24-bit BMP picture when FILE ends in .bmp, a PNG picture
when it ends in .png.  At the default size the picture equals the window's
drawing area for the same settings, pixel for pixel.

Row 0 of the triangle is 1; entry i of row n is K*a(i-1) + L*a(i) + M of row
n-1, in 32-bit arithmetic that wraps, and its remainder by the modulus, which
keeps the sign of the dividend.

  -m, --modulus=NUM      the modulus, 1 to 10000 (default 2)
  -r, --range=NUM        the number of rows, 2 to 500000 (default 128)
  -K, --k=NUM            coefficient K, a 32-bit whole number (default 1)
  -L, --l=NUM            coefficient L (default 1)
  -M, --m=NUM            coefficient M (default 0)
      --mode=MODE        colour mode: 'divisible' (value 0 takes colour 0 and
                           positive values colour 1; the default) or
                           'remainder' (value i takes colour i)
      --lock-ones        keep the left edge of every row at 1
      --black-zero       make colour 0 black (the default)
      --no-black-zero    leave colour 0 as the palette gives it

Colours:
  -d, --drawing=N        the palette of the window's Nth "Draw It" in a run
                           that kept "Shuffle on Draw" on and this modulus:
                           with modulus m, colour i for i below m is colour
                           (N-1)*m+i, counting from 0, of the window's fixed
                           random sequence, which begins #889E5A, #D6961C;
                           colours m to 23 are black; N is 1 to 1000000000
                           (default 1: the first drawing of a run)
  -c, --colors=FILE      take colour i from line i of FILE, counting from 0:
                           "#RRGGBB" in hexadecimal, or "-" to keep the
                           colour of --drawing; no empty lines; colour 0 is
                           black all the same unless --no-black-zero

Picture:
  -s, --size=WxH         the picture's width and height, each 1 to 16384
                           (default 592x506, the window's drawing area)
      --shade            shade every pixel by the share of its area that
                           each colour covers, white where no cell lies,
                           instead of painting the window's cells and
                           one-pixel columns; shows the structure of
                           triangles with many more rows than pixels
      --threads=NUM      compute the rows on NUM threads, 1 to 1024 (default:
                           one per processor); the picture is the same
  -f, --force            replace FILE if it exists
  -q, --quiet            show no progress bar
      --help             display this help and exit
      --version          output version information and exit

FILE appears whole or not at all: the picture is written under a temporary
name beside it and then renamed.  Without --force an existing FILE is never
replaced.  When standard error is a terminal, renders that take longer than a
second show a progress bar there.

Exit status:
 0  if OK,
 1  if a file could not be read or written, or memory ran out,
 2  if the command line or the colour file is wrong.

Examples:
  corvana-render triangle.bmp
  corvana-render --modulus=5 --mode=remainder --range=250 five.png
  corvana-render --range=500000 --size=8192x7000 --shade poster.png

Full documentation: man corvana-render
)";
}

std::string VersionText() {
  return "corvana-render (Corvana) " CORVANA_VERSION "\n"
         "Written by the Corvana developers.\n";
}
