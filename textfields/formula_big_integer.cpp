/*
 * Does exact whole-number arithmetic on a sign and a list of base 10^9 limbs. The operators settle
 * the sign and leave the digits to helpers that see magnitudes only. Sums, products and parsed
 * digits then pass through from_signed_magnitude, which gives each value a single form; equality,
 * is_zero and compare_magnitudes rely on that form.
 */
#include "textfields/formula_big_integer.h"

#include <algorithm>
#include <charconv>
#include <limits>

namespace zv {

namespace {

// Two limbs and a carry add up to at most 1,999,999,999, which fits in 32 bits. LIMB_DIGITS must
// stay the number of zeros in this base, since parsing and printing cut the text by it.
constexpr std::uint32_t LIMB_BASE = 1'000'000'000;
constexpr int LIMB_DIGITS = 9;

}  // namespace

BigInteger::BigInteger(std::int64_t value) : negative_(value < 0)
{
    // Negate in unsigned arithmetic so that the smallest int64 does not overflow.
    std::uint64_t magnitude = negative_ ? 0 - static_cast<std::uint64_t>(value)
                                        : static_cast<std::uint64_t>(value);
    // Zero adds no limb, which is its required form. 12000000005 becomes {5, 12}.
    while (magnitude != 0) {
        limbs_.push_back(static_cast<std::uint32_t>(magnitude % LIMB_BASE));
        magnitude /= LIMB_BASE;
    }
}

std::optional<BigInteger> BigInteger::from_digits(std::string_view digits)
{
    // The empty text needs its own test, because all_of is true for an empty range.
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                       [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    Limbs limbs;
    // Cut the text into 9-digit chunks from the right: each chunk is one limb.
    for (auto end = digits.size(); end > 0;) {
        // Stops at 0 for the leftmost chunk, as the unsigned subtraction would wrap. "1234567890"
        // gives 234567890, then 1.
        const auto begin = end > LIMB_DIGITS ? end - LIMB_DIGITS : 0;
        std::uint32_t limb = 0;
        std::from_chars(digits.data() + begin, digits.data() + end, limb);
        limbs.push_back(limb);
        end = begin;
    }
    return from_signed_magnitude(false, std::move(limbs));
}

std::string BigInteger::to_string() const
{
    if (limbs_.empty()) {
        return "0";
    }
    std::string text = negative_ ? "-" : "";
    text += std::to_string(limbs_.back());
    for (auto it = limbs_.rbegin() + 1; it != limbs_.rend(); ++it) {
        const std::string chunk = std::to_string(*it);
        // Limbs below the top one need their leading zeros back: {5, 12} prints as 12000000005,
        // not 125.
        text.append(LIMB_DIGITS - chunk.size(), '0');
        text += chunk;
    }
    return text;
}

double BigInteger::to_double() const
{
    // Going through the decimal text lets the standard library round correctly.
    // A whole number cannot be too small, so a range error means too large:
    // rounding to the nearest then gives the infinity of its sign.
    const std::string text = to_string();
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) {
        return negative_ ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    }
    return value;
}

BigInteger operator-(BigInteger value)
{
    // Zero must stay non-negative, or it would compare unequal to a plain zero.
    if (!value.is_zero()) {
        value.negative_ = !value.negative_;
    }
    return value;
}

BigInteger operator+(const BigInteger& a, const BigInteger& b)
{
    if (a.negative_ == b.negative_) {
        return BigInteger::from_signed_magnitude(
            a.negative_, BigInteger::add_magnitudes(a.limbs_, b.limbs_));
    }
    // Opposite signs: the result takes the sign of the larger magnitude.
    if (BigInteger::compare_magnitudes(a.limbs_, b.limbs_) >= 0) {
        // The larger magnitude must go first. Equal ones also come here and leave only zero limbs,
        // which become plain zero. For 5 + (-8) the other branch computes 8 - 5 and takes the
        // minus of b.
        return BigInteger::from_signed_magnitude(
            a.negative_, BigInteger::subtract_magnitudes(a.limbs_, b.limbs_));
    }
    return BigInteger::from_signed_magnitude(
        b.negative_, BigInteger::subtract_magnitudes(b.limbs_, a.limbs_));
}

BigInteger operator-(const BigInteger& a, const BigInteger& b)
{
    return a + (-b);
}

BigInteger operator*(const BigInteger& a, const BigInteger& b)
{
    if (a.is_zero() || b.is_zero()) {
        return {};
    }
    // The product needs at most this many limbs; an unused top one is stripped at the end.
    BigInteger::Limbs product(a.limbs_.size() + b.limbs_.size(), 0);
    for (std::size_t i = 0; i < a.limbs_.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.limbs_.size(); ++j) {
            // At most (10^9 - 1)^2 + 2 * 10^9: fits in 64 bits.
            const std::uint64_t current = product[i + j] +
                                          std::uint64_t{a.limbs_[i]} * b.limbs_[j] + carry;
            product[i + j] = static_cast<std::uint32_t>(current % LIMB_BASE);
            carry = current / LIMB_BASE;
        }
        // Plain assignment is enough: earlier rows reached no further than the slot before this
        // one.
        product[i + b.limbs_.size()] = static_cast<std::uint32_t>(carry);
    }
    return BigInteger::from_signed_magnitude(a.negative_ != b.negative_, std::move(product));
}

int BigInteger::compare_magnitudes(const Limbs& a, const Limbs& b)
{
    // More limbs means a larger magnitude only because the top limb is never zero.
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    for (auto i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

BigInteger::Limbs BigInteger::add_magnitudes(const Limbs& a, const Limbs& b)
{
    Limbs sum;
    sum.reserve(std::max(a.size(), b.size()) + 1);
    std::uint32_t carry = 0;
    // A carry left after the last limb runs the loop once more: {999999999} + {1} gives {0, 1}.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()) || carry != 0; ++i) {
        std::uint32_t current = carry;
        current += i < a.size() ? a[i] : 0;
        current += i < b.size() ? b[i] : 0;
        carry = current >= LIMB_BASE ? 1 : 0;
        sum.push_back(current - carry * LIMB_BASE);
    }
    return sum;
}

BigInteger::Limbs BigInteger::subtract_magnitudes(const Limbs& larger, const Limbs& smaller)
{
    Limbs difference = larger;
    std::uint32_t borrow = 0;
    for (std::size_t i = 0; i < difference.size(); ++i) {
        // Requires larger >= smaller; otherwise a borrow would be left over after the top limb and
        // lost.
        const std::uint32_t subtrahend = (i < smaller.size() ? smaller[i] : 0) + borrow;
        borrow = difference[i] < subtrahend ? 1 : 0;
        // The base is added before subtracting. {0, 1} - {1} gives 999999999 with a borrow, then
        // 0, so the top limb may end up zero.
        difference[i] = difference[i] + borrow * LIMB_BASE - subtrahend;
    }
    return difference;
}

BigInteger BigInteger::from_signed_magnitude(bool negative, Limbs limbs)
{
    while (!limbs.empty() && limbs.back() == 0) {
        limbs.pop_back();
    }
    BigInteger result;
    // Has to be set before the move below, while limbs can still tell whether the value is zero.
    result.negative_ = negative && !limbs.empty();
    result.limbs_ = std::move(limbs);
    return result;
}

}  // namespace zv
