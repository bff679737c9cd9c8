#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zv {

// An exact signed integer of any size. Formulas of up to 200 characters can
// denote integers of about 200 digits, and "+", "-" and "*" on integers must
// stay exact, so 64 bits are not enough. Only what formulas need is here.
class BigInteger {
public:
    BigInteger() = default;
    explicit BigInteger(std::int64_t value);

    // The value of a non-empty run of decimal digits (leading zeros allowed);
    // nothing when the text holds anything else.
    static std::optional<BigInteger> from_digits(std::string_view digits);

    bool is_zero() const { return limbs_.empty(); }
    bool is_negative() const { return negative_; }

    // Decimal digits with a leading "-" when negative; zero is "0".
    std::string to_string() const;
    // The nearest double (correctly rounded); beyond the largest double, the
    // infinity of its sign.
    double to_double() const;

    friend BigInteger operator-(BigInteger value);
    friend BigInteger operator+(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator-(const BigInteger& a, const BigInteger& b);
    friend BigInteger operator*(const BigInteger& a, const BigInteger& b);
    friend bool operator==(const BigInteger& a, const BigInteger& b) = default;

private:
    using Limbs = std::vector<std::uint32_t>;  // base 10^9, least significant first

    static int compare_magnitudes(const Limbs& a, const Limbs& b);
    static Limbs add_magnitudes(const Limbs& a, const Limbs& b);
    static Limbs subtract_magnitudes(const Limbs& larger, const Limbs& smaller);
    static BigInteger from_signed_magnitude(bool negative, Limbs limbs);

    bool negative_ = false;  // never true for zero
    Limbs limbs_;            // no most significant zero limbs; empty for zero
};

}  // namespace zv
