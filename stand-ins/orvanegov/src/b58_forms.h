#pragma once
#include <cstdint>
#include <string>

// The two implementations behind encode and decode_string, exposed so that
// tests can hold them against each other. Each has the contract of the
// public function of the same role (see qalo/gov/crypto/b58.h), and both give
// the same result for every input.

namespace qalo::gov::crypto::b58::detail {

// 32-bit limbs, five digits per pass; needs only 64-bit products.
std::string encode32(const std::string& bytes);
std::string decode32(const std::string& word);

#ifdef __SIZEOF_INT128__
// 64-bit limbs of 58^10 and 128-bit products; the carry chain divides by
// multiplying with a reciprocal, and all scratch lives in the result.
std::string encode64(const std::string& bytes);
std::string decode64(const std::string& word);

// hi * 2^64 + lo = quotient * 58^10 + rem, for hi < 58^10: returns the
// quotient (below 2^64) and sets rem. One link of encode64's carry chain.
std::uint64_t divide_58_10(std::uint64_t hi, std::uint64_t lo, std::uint64_t& rem);
#endif

}  // namespace qalo::gov::crypto::b58::detail
