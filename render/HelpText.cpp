#include "render/HelpText.h"

#include <string_view>
#include <vector>

#include "picture/OutputFormats.h"
#include "render/OptionTable.h"

#ifndef CORVANA_VERSION
#error "CORVANA_VERSION must name the program's version"
#endif

namespace {

constexpr std::size_t kWidth = 77;        // the longest line of the help
constexpr std::size_t kTextColumn = 25;   // where an option's description starts
constexpr std::size_t kMoreIndent = 27;   // its further lines

// The words of `text` in lines of at most kWidth columns, the first starting
// after `first`, the others after `indent` spaces. A run of spaces between two
// words on one line stays as it is ("end.  Next"); at a line break it goes.
std::string Wrap(std::string_view text, const std::string& first, std::size_t indent) {
  std::string out = first;
  std::size_t lineStart = 0;
  bool lineHasWord = false;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t wordAt = text.find_first_not_of(' ', at);
    if (wordAt == std::string_view::npos) break;
    std::size_t wordEnd = text.find(' ', wordAt);
    if (wordEnd == std::string_view::npos) wordEnd = text.size();
    const std::string_view gap = lineHasWord ? text.substr(at, wordAt - at) : std::string_view();
    const std::string_view word = text.substr(wordAt, wordEnd - wordAt);
    if (lineHasWord && out.size() - lineStart + gap.size() + word.size() > kWidth) {
      out += '\n';
      lineStart = out.size();
      out.append(indent, ' ');
    } else {
      out += gap;
    }
    out += word;
    lineHasWord = true;
    at = wordEnd;
  }
  return out + '\n';
}

std::string Paragraph(std::string_view text) { return Wrap(text, "", 0); }

// "  -m, --modulus=NUM", padded to where the description starts; an option
// too long for that has its description on the next line.
std::string OptionLine(const TOptionSpec& option) {
  std::string head = option.Short != 0 ? std::string("  -") + option.Short + ", " : std::string(6, ' ');
  head += "--";
  head += option.Long;
  if (option.ValueOptional()) {
    head += "[=";
    head += option.Argument.substr(1);
  } else if (option.TakesValue()) {
    head += '=';
    head += option.Argument;
  }
  if (head.size() + 1 >= kTextColumn) return head + '\n' + Wrap(option.Help, std::string(kTextColumn, ' '), kMoreIndent);
  head.resize(kTextColumn, ' ');
  return Wrap(option.Help, head, kMoreIndent);
}

// "a 24-bit BMP picture when FILE ends in .bmp, a PNG picture when it ends in .png"
std::string FormatSentence() {
  std::string text;
  bool firstFormat = true;
  for (const TOutputFormatInfo& format : OutputFormats()) {
    if (!firstFormat) text += ", ";
    text += format.Description;
    text += firstFormat ? " when FILE ends in " : " when it ends in ";
    for (std::size_t i = 0; i < format.Suffixes.size(); ++i) {
      if (i > 0) text += " or ";
      text += format.Suffixes[i];
    }
    firstFormat = false;
  }
  return text;
}

std::string OptionsText() {
  std::string text;
  for (const TOptionSpec& option : OptionTable()) {
    if (!option.Heading.empty()) {
      text += '\n';
      text += option.Heading;
      text += ":\n";
    }
    text += OptionLine(option);
  }
  return text;
}

}  // namespace

std::string HelpText() {
  return "Usage: corvana-render [OPTION]... FILE\n" +
         Paragraph("Render the triangle that the Corvana window draws, without a window, and write it to FILE: " +
                   FormatSentence() +
                   ".  At the default size the picture equals the window's drawing area for the same settings, "
                   "pixel for pixel.") +
         "\n" +
         Paragraph("Row 0 of the triangle is 1; entry i of row n is K*a(i-1) + L*a(i) + M of row n-1, in 32-bit "
                   "arithmetic that wraps, and its remainder by the modulus, which keeps the sign of the dividend.") +
         "\n" + OptionsText() + "\n" +
         Paragraph("FILE appears whole or not at all: the picture is written to an unnamed file beside it (a "
                   "hidden temporary one where the file system has none) and named only when whole.  Without --force an existing FILE is never replaced.  When standard error is a "
                   "terminal, renders that take longer than a second show a progress bar there.") +
         R"(
Exit status:
 0  if OK,
 1  if a file could not be read or written, or memory ran out,
 2  if the command line or the colour file is wrong, or a region cannot be
    drawn (a rule with no closed form past row 2097151, too little memory).

Examples:
  corvana-render triangle.bmp
  corvana-render --modulus=5 --mode=remainder --range=250 five.png
  corvana-render --range=500000 --size=8192x7000 --shade poster.png
  corvana-render -m 10000 --mode=remainder \
      --rows=1000000000000000:1000000000000505 deep.png
  corvana-render -m 3 --rows=999:1999 --entries=500:1499 --shade zoom.png
  corvana-render -m 10 --print=1000000000000000000:0:9
  corvana-render -m 3 -r 243 --stats=csv
  corvana-render --animate=modulus:2:30 --delay=200 moduli.gif
  corvana-render --animate=rows:2:256:64 --frames=grow-%03d.png

Full documentation: man corvana-render
)";
}

std::string VersionText() {
  return "corvana-render (Corvana) " CORVANA_VERSION "\n"
         "Written by the Corvana developers.\n";
}
