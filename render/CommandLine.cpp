/*
 * Turns the argument words into a TCommandLine. ParseCommandLine looks up each option in the
 * option table, lets its entry apply the value, and notes its long name in Given; words that are
 * no options become operands. Options may come in any order, so whether they go together is tested
 * only after the last word, first for the region and then for the output. The first problem found
 * is thrown as a TUsageError.
 */
#include "render/CommandLine.h"

#include <string_view>
#include <vector>

#include "picture/OutputFormats.h"
#include "picture/VideoEncoder.h"
#include "render/OptionTable.h"
#include "triangle/Limits.h"
#include "render/UsageError.h"

namespace {

using std::string_view;

TOutputFormat FormatOf(const std::string& name) {
  const TOutputFormatInfo* format = OutputFormatOfName(name);
  if (format == nullptr) {
    throw TUsageError("cannot tell the format of '" + name + "': the name must end in " + OutputSuffixList());
  }
  return format->Format;
}

// Only the full name matches; a shortened one is not completed. The result points into the option
// table, and null means there is no such option.
const TOptionSpec* FindLong(string_view name) {
  for (const TOptionSpec& o : OptionTable()) {
    if (o.Long == name) return &o;
  }
  return nullptr;
}

const TOptionSpec* FindShort(char name) {
  for (const TOptionSpec& o : OptionTable()) {
    // An option without a short form holds 0 in Short, and the first test keeps it from ever
    // matching.
    if (o.Short != 0 && o.Short == name) return &o;
  }
  return nullptr;
}

// Short options are noted under their long names too, so asking for the long name finds both
// spellings.
bool WasGiven(const TRenderOptions& options, string_view name) {
  for (const std::string& given : options.Given) {
    if (given == name) return true;
  }
  return false;
}

// The options of a region that make sense only together, or not at all.
void CheckRegionOptions(const TRenderOptions& options) {
  if (!options.Location.empty()) {
    // These are asked for by name and not by value, so an option that merely repeats a default is
    // refused as well.
    for (const string_view other : {"modulus", "range", "k", "l", "m", "mode", "lock-ones", "black-zero",
                                    "no-black-zero", "drawing", "palette", "size", "rows", "entries"}) {
      if (WasGiven(options, other)) {
        throw TUsageError("--location gives the rule, the colours and the view; it does not go with --" +
                          std::string(other));
      }
    }
  }
  const TAnimateRequest& animate = options.Animate;
  if (animate.Kind == TAnimateKind::Zoom) {
    // The flight's ends give the views, and a location end the rule and colours too.
    for (const string_view other : {"location", "rows", "entries", "range"}) {
      if (WasGiven(options, other)) {
        throw TUsageError("--animate=zoom flies between its own two views; it does not go with --" +
                          std::string(other));
      }
    }
    // With two home ends the rule comes from the command line, so these options are refused only
    // if at least one end is a location. --size and --palette are not in the list and pass here.
    if (animate.ZoomFrom != "home" || animate.ZoomTo != "home") {
      for (const string_view other : {"modulus", "k", "l", "m", "mode", "lock-ones", "black-zero", "no-black-zero",
                                      "drawing"}) {
        if (WasGiven(options, other)) {
          throw TUsageError("the location of --animate=zoom gives the rule and the colours; it does not go with --" +
                            std::string(other));
        }
      }
    }
  }
  const bool region = options.Rows || options.Entries || !options.Location.empty();
  if (animate.Kind == TAnimateKind::Rows) {
    // Rows 0 ... range-1 grow; a region's view moves down (or up), its top row going from FROM to TO.
    const std::int64_t lo = region ? 0 : kMinRange;
    // The numbers mean different things: for a region they are row numbers and may be 0, otherwise
    // they count the rows drawn.
    const std::int64_t hi = region ? static_cast<std::int64_t>(kMaxDeepRow) : kMaxRange;
    const char* what = region ? "top row" : "range";
    for (const auto& [value, text] : {std::pair{animate.From, animate.FromText}, std::pair{animate.To, animate.ToText}}) {
      if (value < lo || value > hi) {
        throw TUsageError("invalid " + std::string(what) + " '" + text + "' in --animate: must be a whole number from " +
                          std::to_string(lo) + " to " + (region ? std::string("10^18") : std::to_string(hi)));
      }
    }
    // One frame can show only one value, so rows:100:100:1 passes and rows:100:200:1 is refused.
    if (animate.Frames == 1 && animate.From != animate.To) {
      throw TUsageError("invalid --animate 'rows:" + animate.FromText + ":" + animate.ToText + ":1': one frame cannot go from " +
                        std::to_string(animate.From) + " to " + std::to_string(animate.To) +
                        (region ? " as the top row" : " rows"));
    }
  }
  if (region && options.Print.Active) {
    throw TUsageError("--print names its own row and entries; it does not go with --rows, --entries or --location");
  }
  if (options.Rows && WasGiven(options, "range")) {
    throw TUsageError("--rows and --range both say which rows to draw; give one of them");
  }
  if (options.SamplesGiven && !options.Shade) throw TUsageError("--samples is for shaded pictures: add --shade");
  if (options.Entries) {
    // --rows names its last row, while --range is a count whose last row is one less: a range of
    // 128 ends at row 127.
    const std::uint64_t lastRow =
        options.Rows ? options.Rows->second : static_cast<std::uint64_t>(options.Settings.Range - 1);
    // Row n has the entries 0 to n, so the last row is the widest, and an entry beyond it lies in
    // no row shown. With last row 7, entries 3:7 pass and 3:8 are refused.
    if (options.Entries->second > lastRow) {
      throw TUsageError("invalid entries " + std::to_string(options.Entries->first) + ":" +
                        std::to_string(options.Entries->second) + ": entry " + std::to_string(options.Entries->second) +
                        " lies outside the last row shown, row " + std::to_string(lastRow) + ", whose entries are 0 to " +
                        std::to_string(lastRow));
    }
  }
}

// What is written, and whether the options asking for it go together.
void CheckOutputs(TRenderOptions& o, const std::string* file) {
  TAnimateRequest& animate = o.Animate;
  const bool animating = animate.Kind != TAnimateKind::None;
  if (!animating && !animate.FramePattern.empty()) throw TUsageError("--frames needs --animate");
  if (!animating && animate.DelayGiven) throw TUsageError("--delay needs --animate");
  if (o.Print.Active) {
    if (o.Stats != TStatsFormat::None) throw TUsageError("--print and --stats cannot be given together");
    if (animating) throw TUsageError("--print and --animate cannot be given together");
    if (file != nullptr) {
      throw TUsageError("--print writes entries to standard output and draws no picture: give no FILE ('" + *file +
                        "')");
    }
    // Printing draws nothing, so Format and Output are left as they were.
    return;
  }
  if (animating && o.Stats != TStatsFormat::None) throw TUsageError("--stats and --animate cannot be given together");
  if (animating && !animate.FramePattern.empty()) {
    if (animate.FpsGiven || animate.QualityGiven) throw TUsageError("--fps and --quality are for videos, not --frames");
    if (file != nullptr) throw TUsageError("--frames writes numbered pictures: give no FILE ('" + *file + "')");
    // The pattern must end in a known suffix by now, because OutputFormatOfName gives null for an
    // unknown one and the result is not tested here.
    o.Format = OutputFormatOfName(animate.FramePattern)->Format;
    return;
  }
  if (file == nullptr) {
    if (o.Stats != TStatsFormat::None && !animating) return;  // the counts alone
    throw TUsageError("missing output file");
  }
  // The name's suffix alone chooses the format, and the tests below depend on it.
  o.Format = FormatOf(*file);
  o.Output = *file;
  const TOutputFormatInfo& format = OutputFormatInfo(o.Format);
  if (format.Video) {
    if (!animating) throw TUsageError("'" + *file + "' names a video, which needs --animate");
    if (animate.DelayGiven) throw TUsageError("a video's frames all last 1/FPS s: give --fps, not --delay");
    if (animate.QualityGiven && *format.Video == TVideoCodec::Ffv1) {
      throw TUsageError("a .mkv video is lossless: --quality is for .mp4 and .webm");
    }
    // For a flight the refusal is held back, because Width and Height need not be its size:
    // PlanZoom takes the size from the locations when --size is missing.
    if (const std::string refusal = VideoSizeRefusal(*format.Video, o.Width, o.Height); !refusal.empty()) {
      // The size of a flight's locations is checked once they are read (Run).
      if (animate.Kind != TAnimateKind::Zoom) throw TUsageError(refusal);
    }
    // The tests below are for still pictures and animated images, so a video leaves here.
    return;
  }
  if (animate.FpsGiven || animate.QualityGiven) {
    throw TUsageError(std::string("--") + (animate.FpsGiven ? "fps" : "quality") +
                      " is for videos (.mp4, .webm, .mkv)" + (animate.FpsGiven ? "; GIF and WebP take --delay" : ""));
  }
  const bool animatedFormat = format.Animation.has_value();
  if (animating && !animatedFormat) {
    throw TUsageError("cannot animate '" + *file + "': " + std::string(OutputFormatInfo(o.Format).Name) +
                      " holds one picture; name a .gif, .webp, .mp4, .webm or .mkv file, or give --frames=PATTERN");
  }
}

}  // namespace

TCommandLine ParseCommandLine(std::span<const std::string> args) {
  TCommandLine line;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const string_view arg = args[i];
    // A lone "-" is shorter than two characters and counts as an operand, as does every word after
    // "--", even one that starts with a dash.
    if (optionsEnded || arg.size() < 2 || arg.front() != '-') {
      operands.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg.starts_with("--")) {
      const string_view body = arg.substr(2);
      // Splits at the first '=', so a value may hold more of them: --name=a=b has the value a=b.
      // Without one, find gives npos and substr takes the whole body as the name.
      const std::size_t equals = body.find('=');
      const string_view name = body.substr(0, equals);
      const TOptionSpec* option = FindLong(name);
      if (option == nullptr) throw TUsageError("unrecognized option '--" + std::string(name) + "'");
      string_view value;
      // A value that may be left out is taken only after '='. The next word is not used, since it
      // could just as well be an operand.
      if (option->ValueOptional()) {
        if (equals != string_view::npos) value = body.substr(equals + 1);
      } else if (option->TakesValue()) {
        if (equals != string_view::npos) {
          value = body.substr(equals + 1);
        } else if (i + 1 < args.size()) {
          // Takes the next word whatever it looks like, even with a leading dash, and moves i past
          // it so that it is not parsed again.
          value = args[++i];
        } else {
          throw TUsageError("option '--" + std::string(name) + "' requires an argument");
        }
      } else if (equals != string_view::npos) {
        throw TUsageError("option '--" + std::string(name) + "' doesn't allow an argument");
      }
      option->Apply(value, line);
      line.Options.Given.emplace_back(option->Long);
      // A long option that sets another action ends the parsing at once: later words are not read
      // and the checks at the end do not run, so mistakes there go unreported.
      if (line.Action != TCommandAction::Render) return line;
      continue;
    }
    // Short options: flags may be grouped; a value is the rest of the word or the next word.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const TOptionSpec* option = FindShort(arg[k]);
      if (option == nullptr) throw TUsageError(std::string("invalid option -- '") + arg[k] + "'");
      if (!option->TakesValue()) {
        option->Apply({}, line);
        line.Options.Given.emplace_back(option->Long);
        // A flag uses only its own letter, so the loop goes on with the next one in the same word.
        continue;
      }
      string_view value;
      if (k + 1 < arg.size()) {
        // If f is a flag and v takes a value, -fv12 applies f and then v with 12, and so does -fv
        // 12. An '=' is not skipped here: -v=12 gives the value =12.
        value = arg.substr(k + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw TUsageError(std::string("option requires an argument -- '") + arg[k] + "'");
      }
      option->Apply(value, line);
      line.Options.Given.emplace_back(option->Long);
      // The value used up the word, so its characters must not be read as further options.
      break;
    }
  }
  CheckRegionOptions(line.Options);
  if (operands.size() > 1) throw TUsageError("extra operand '" + operands[1] + "'");
  // A null pointer stands for no FILE at all, which keeps an empty operand distinct from a missing
  // one.
  CheckOutputs(line.Options, operands.empty() ? nullptr : &operands[0]);
  return line;
}
