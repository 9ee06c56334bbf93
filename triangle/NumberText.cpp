/*
 * Turns typed text into an exact magnitude with an optional sign. ParseNumberText takes the sign
 * first, then has TReader read factors joined by '*', and accepts the result only if nothing is
 * left over. TReader holds one position that its methods move forward, so the order of calls
 * matters. Multiply and Digits test against kMax before they compute, and an excess travels up as
 * false, with TooLarge setting the flag that the caller copies.
 */
#include "triangle/NumberText.h"

#include <cctype>

namespace {

constexpr std::uint64_t kMax = TNumberText::kMaxValue;

// Dividing kMax first keeps the product from wrapping; a = 0 passes before the division.
bool Multiply(std::uint64_t a, std::uint64_t b, std::uint64_t& out) {
  if (a != 0 && b > kMax / a) return false;
  out = a * b;
  return true;
}

bool Power(std::uint64_t base, std::uint64_t e, std::uint64_t& out) {
  std::uint64_t r = 1;
  for (std::uint64_t i = 0; i < e; ++i) {
    if (!Multiply(r, base, r)) {
      // 0 and 1 never grow; any other base passes kMax within 63 steps.
      return false;
    }
    // Without this stop 1^9000000000000000000 would run that many steps. With e = 0 the loop is
    // skipped and the result is 1, even for base 0.
    if (r == 0 || r == 1) break;
  }
  out = r;
  return true;
}

class TReader {
 public:
  explicit TReader(std::string_view text) : text_(text) {}

  void SkipSpaces() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  bool AtEnd() const { return pos_ >= text_.size(); }
  char Peek() const { return AtEnd() ? '\0' : text_[pos_]; }
  // Skips spaces even when c is not there, so a failed Take can still move the position.
  bool Take(char c) {
    SkipSpaces();
    if (Peek() != c) return false;
    ++pos_;
    return true;
  }
  bool TakeMinusSign() {
    // U+2212 in UTF-8.
    if (text_.substr(pos_, 3) == "\xE2\x88\x92") {
      pos_ += 3;
      return true;
    }
    if (Peek() == '-') {
      ++pos_;
      return true;
    }
    return false;
  }

  // Digits, with commas between groups of three when there are any commas.
  bool Digits(std::uint64_t& value, std::string& error) {
    SkipSpaces();
    if (!std::isdigit(static_cast<unsigned char>(Peek()))) {
      error = AtEnd() ? "a number is missing at the end" : "expected a digit at \"" + std::string(text_.substr(pos_)) + "\"";
      return false;
    }
    value = 0;
    int group = 0;
    bool commas = false;
    bool firstGroup = true;
    while (!AtEnd()) {
      const char c = Peek();
      if (std::isdigit(static_cast<unsigned char>(c))) {
        const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying: after 922337203685477580 a 7 still fits, giving kMax itself,
        // while an 8 lowers the bound to 922337203685477579 and is refused.
        if (value > (kMax - d) / 10) return TooLarge(error);
        value = value * 10 + d;
        ++group;
        ++pos_;
      } else if (c == ',') {
        // The first group may have one to three digits, later ones exactly three: 1,234 passes and
        // 1234,567 fails at its comma.
        if ((firstGroup && (group < 1 || group > 3)) || (!firstGroup && group != 3) ||
            pos_ + 1 >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[pos_ + 1]))) {
          error = "commas go between groups of three digits";
          return false;
        }
        commas = true;
        firstGroup = false;
        group = 0;
        ++pos_;
      } else {
        break;
      }
    }
    // The last group has no comma after it to trigger the check above, so 1,23 is caught here.
    if (commas && group != 3) {
      error = "commas go between groups of three digits";
      return false;
    }
    return true;
  }

  // digits [. digits] [e digits] | digits ^ digits: a decimal is taken when
  // its value is a whole number (1.5e3).
  bool Factor(std::uint64_t& value, std::string& error) {
    SkipSpaces();
    const std::size_t start = pos_;
    std::uint64_t base = 0;
    if (!Digits(base, error)) return false;
    std::string fraction;
    if (Peek() == '.') {
      ++pos_;
      while (std::isdigit(static_cast<unsigned char>(Peek()))) fraction += text_[pos_++];
      if (fraction.empty()) {
        error = "a digit must follow the decimal point";
        return false;
      }
      while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    }
    std::uint64_t e = 0;
    if (Peek() == 'e' || Peek() == 'E') {
      ++pos_;
      if (!Digits(e, error)) return false;
    } else if (fraction.empty() && Take('^')) {
      // Trailing zeros are already dropped from the fraction, so 2.0^3 gets here too and gives 8.
      std::uint64_t power = 0;
      if (!Digits(power, error)) return false;
      if (!Power(base, power, value)) return TooLarge(error);
      return true;
    }
    // Each fraction digit left needs one power of ten: 1.25e1 fails, while 1.250e2 is 125. The
    // check also keeps e - fraction.size() below from wrapping.
    if (e < fraction.size()) {
      error = std::string(text_.substr(start, pos_ - start)) + " is not a whole number";
      return false;
    }
    // (base 10^f + fraction) 10^(e - f), f the fraction's digits.
    std::uint64_t mantissa = base;
    for (const char c : fraction) {
      if (!Multiply(mantissa, 10, mantissa) || mantissa > kMax - static_cast<std::uint64_t>(c - '0')) {
        return TooLarge(error);
      }
      mantissa += static_cast<std::uint64_t>(c - '0');
    }
    // For 1.25e4 the mantissa is 125 and p is 10^2, giving 12500.
    std::uint64_t p = 0;
    if (!Power(10, e - fraction.size(), p) || !Multiply(mantissa, p, value)) return TooLarge(error);
    return true;
  }

  // Records that the text is a number too large, and says so; false.
  bool TooLarge(std::string& error) {
    error = "the number is too large (the largest is 2^63 - 1)";
    tooLarge_ = true;
    return false;
  }
  bool WasTooLarge() const { return tooLarge_; }

  std::string Rest() const { return std::string(text_.substr(pos_)); }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  bool tooLarge_ = false;
};

}  // namespace

bool TNumberText::ApplyTo(std::uint64_t current, std::uint64_t& result) const {
  if (!Ok) return false;
  if (!Relative) {
    result = Value;
    return true;
  }
  if (Negative) {
    if (Value > current) return false;
    result = current - Value;
    return true;
  }
  // Testing current first keeps kMax - current from wrapping.
  if (current > kMax || Value > kMax - current) return false;
  result = current + Value;
  return true;
}

TNumberText ParseNumberText(std::string_view text) {
  TNumberText out;
  TReader reader(text);
  reader.SkipSpaces();
  if (reader.AtEnd()) {
    out.Error = "type a number, e.g. 1e12, 2^40 or +5000";
    return out;
  }
  if (reader.Peek() == '+') {
    reader.Take('+');
    out.Relative = true;
  } else if (reader.TakeMinusSign()) {
    out.Relative = true;
    out.Negative = true;
  }
  std::uint64_t value = 0;
  if (!reader.Factor(value, out.Error)) {
    out.TooLarge = reader.WasTooLarge();
    return out;
  }
  while (reader.Take('*')) {
    std::uint64_t factor = 0;
    if (!reader.Factor(factor, out.Error)) {
      out.TooLarge = reader.WasTooLarge();
      return out;
    }
    if (!Multiply(value, factor, value)) {
      reader.TooLarge(out.Error);
      out.TooLarge = true;
      return out;
    }
  }
  reader.SkipSpaces();
  // Text such as 12 34 ends up here: reading stops at the space and 34 is left.
  if (!reader.AtEnd()) {
    out.Error = "unexpected \"" + reader.Rest() + "\"";
    return out;
  }
  out.Value = value;
  out.Ok = true;
  return out;
}
