#include "render/CommandLine.h"

#include <charconv>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "picture/OutputFormats.h"
#include "picture/PictureLimits.h"
#include "render/UsageError.h"
#include "triangle/Limits.h"

namespace {

using std::string_view;

std::optional<std::int64_t> ParseWhole(string_view text) {
  if (!text.empty() && text.front() == '+') {
    text.remove_prefix(1);
    if (text.empty() || text.front() == '-') return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::int64_t WholeIn(string_view what, string_view text, std::int64_t lo, std::int64_t hi) {
  const std::optional<std::int64_t> value = ParseWhole(text);
  if (!value || *value < lo || *value > hi) {
    throw TUsageError("invalid " + std::string(what) + " '" + std::string(text) + "': must be a whole number from " +
                      std::to_string(lo) + " to " + std::to_string(hi));
  }
  return *value;
}

std::int32_t Coefficient(string_view what, string_view text) {
  return static_cast<std::int32_t>(WholeIn(what, text, std::numeric_limits<std::int32_t>::min(),
                                           std::numeric_limits<std::int32_t>::max()));
}

void ParseSize(string_view text, TRenderOptions& options) {
  const auto invalid = [&] {
    return TUsageError("invalid size '" + std::string(text) + "': must be WIDTHxHEIGHT, each from 1 to " +
                       std::to_string(kMaxPictureSide));
  };
  const std::size_t x = text.find_first_of("xX");
  if (x == string_view::npos) throw invalid();
  const std::optional<std::int64_t> width = ParseWhole(text.substr(0, x));
  const std::optional<std::int64_t> height = ParseWhole(text.substr(x + 1));
  const auto fits = [](std::optional<std::int64_t> side) {
    return side && *side >= 1 && *side <= kMaxPictureSide;
  };
  if (!fits(width) || !fits(height)) throw invalid();
  options.Width = static_cast<int>(*width);
  options.Height = static_cast<int>(*height);
}

TColorMode ParseMode(string_view text) {
  if (text == "divisible") return TColorMode::DivisibleOnly;
  if (text == "remainder") return TColorMode::Remainder;
  throw TUsageError("invalid mode '" + std::string(text) + "': must be 'divisible' or 'remainder'");
}

TOutputFormat FormatOf(const std::string& name) {
  const TOutputFormatInfo* format = OutputFormatOfName(name);
  if (format == nullptr) {
    throw TUsageError("cannot tell the format of '" + name + "': the name must end in " + OutputSuffixList());
  }
  return format->Format;
}

struct TOption {
  char Short = 0;  // 0: long form only
  string_view Long;
  bool TakesValue = false;
  std::function<void(string_view value, TCommandLine& line)> Apply;
};

const std::vector<TOption>& Options() {
  static const std::vector<TOption> options = {
      {'m', "modulus", true,
       [](string_view v, TCommandLine& c) {
         c.Options.Settings.Modulus = static_cast<std::int32_t>(
             WholeIn("modulus", v, kMinModulus, kMaxModulus));
       }},
      {'r', "range", true,
       [](string_view v, TCommandLine& c) {
         c.Options.Settings.Range =
             static_cast<int>(WholeIn("range", v, kMinRange, kMaxRange));
       }},
      {'K', "k", true, [](string_view v, TCommandLine& c) { c.Options.Settings.K = Coefficient("K", v); }},
      {'L', "l", true, [](string_view v, TCommandLine& c) { c.Options.Settings.L = Coefficient("L", v); }},
      {'M', "m", true, [](string_view v, TCommandLine& c) { c.Options.Settings.M = Coefficient("M", v); }},
      {0, "mode", true, [](string_view v, TCommandLine& c) { c.Options.Mode = ParseMode(v); }},
      {0, "lock-ones", false, [](string_view, TCommandLine& c) { c.Options.LockOnes = true; }},
      {0, "black-zero", false, [](string_view, TCommandLine& c) { c.Options.BlackZero = true; }},
      {0, "no-black-zero", false, [](string_view, TCommandLine& c) { c.Options.BlackZero = false; }},
      {'d', "drawing", true,
       [](string_view v, TCommandLine& c) {
         c.Options.Drawing = WholeIn("drawing", v, 1, TRenderOptions::kMaxDrawing);
       }},
      {'c', "colors", true,
       [](string_view v, TCommandLine& c) {
         if (v.empty()) throw TUsageError("invalid colour file '': the name is empty");
         c.Options.ColorFile = std::string(v);
       }},
      {'s', "size", true, [](string_view v, TCommandLine& c) { ParseSize(v, c.Options); }},
      {0, "shade", false, [](string_view, TCommandLine& c) { c.Options.Shade = true; }},
      {'q', "quiet", false, [](string_view, TCommandLine& c) { c.Options.Quiet = true; }},
      {'f', "force", false, [](string_view, TCommandLine& c) { c.Options.Force = true; }},
      {0, "help", false, [](string_view, TCommandLine& c) { c.Action = TCommandAction::Help; }},
      {0, "version", false, [](string_view, TCommandLine& c) { c.Action = TCommandAction::Version; }},
  };
  return options;
}

const TOption* FindLong(string_view name) {
  for (const TOption& o : Options()) {
    if (o.Long == name) return &o;
  }
  return nullptr;
}

const TOption* FindShort(char name) {
  for (const TOption& o : Options()) {
    if (o.Short != 0 && o.Short == name) return &o;
  }
  return nullptr;
}

}  // namespace

TCommandLine ParseCommandLine(std::span<const std::string> args) {
  TCommandLine line;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const string_view arg = args[i];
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
      const std::size_t equals = body.find('=');
      const string_view name = body.substr(0, equals);
      const TOption* option = FindLong(name);
      if (option == nullptr) throw TUsageError("unrecognized option '--" + std::string(name) + "'");
      string_view value;
      if (option->TakesValue) {
        if (equals != string_view::npos) {
          value = body.substr(equals + 1);
        } else if (i + 1 < args.size()) {
          value = args[++i];
        } else {
          throw TUsageError("option '--" + std::string(name) + "' requires an argument");
        }
      } else if (equals != string_view::npos) {
        throw TUsageError("option '--" + std::string(name) + "' doesn't allow an argument");
      }
      option->Apply(value, line);
      if (line.Action != TCommandAction::Render) return line;
      continue;
    }
    // Short options: flags may be grouped; a value is the rest of the word or the next word.
    for (std::size_t k = 1; k < arg.size(); ++k) {
      const TOption* option = FindShort(arg[k]);
      if (option == nullptr) throw TUsageError(std::string("invalid option -- '") + arg[k] + "'");
      if (!option->TakesValue) {
        option->Apply({}, line);
        continue;
      }
      string_view value;
      if (k + 1 < arg.size()) {
        value = arg.substr(k + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw TUsageError(std::string("option requires an argument -- '") + arg[k] + "'");
      }
      option->Apply(value, line);
      break;
    }
  }
  if (operands.empty()) throw TUsageError("missing output file");
  if (operands.size() > 1) throw TUsageError("extra operand '" + operands[1] + "'");
  line.Options.Format = FormatOf(operands[0]);
  line.Options.Output = operands[0];
  return line;
}
