// SPDX-License-Identifier: Apache-2.0
#include "zefra/base/yaml/internal/keyorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace zefra::yaml {
namespace {

TEST(KeyOrder, PairsInOrder) {
  // Each row: a key that sorts strictly before another.
  const std::pair<std::string_view, std::string_view> rows[] = {
      {"a2", "a10"},           // digit runs compare by value
      {"_x", "ax"},            // a non-letter before a letter
      {"1", "a"},              // digits are non-letters
      {"a", "b"},              // letters by code point
      {"B", "a"},              // upper case has the smaller code point
      {"a", "ab"},             // a beginning comes first
      {"", "a"},               // the empty key first
      {"a1", "a01"},           // equal numbers: the shorter run first
      {"a1x", "a01"},          // equal numbers: the shorter run first, whatever follows
      {"x-1", "x1"},           // "-" has no digit run (0) before 1
      {"a_", "a0"},            // empty run (0) equals 0; shorter run first
      {"v1beta1", "v1beta3"},  // later digit runs
      {"z9", "z10"},
      {"\xC3\xA9", "\xC3\xAA"},  // non-ASCII letters by code point
      {"1\xD9\xA0", "1a"},       // Arabic-Indic digit is a digit, not a letter
      {"\xFF", "a"},             // an invalid byte reads as U+FFFD, a non-letter
  };
  for (auto [a, b] : rows) {
    SCOPED_TRACE(std::string(a) + " < " + std::string(b));
    EXPECT_TRUE(natural_less(a, b));
    EXPECT_FALSE(natural_less(b, a));
  }
  EXPECT_FALSE(natural_less("same", "same"));
}

TEST(KeyOrder, SortsAList) {
  std::vector<std::string_view> keys = {"b", "a10", "a2",  "A",   "_z",    "a",
                                        "9", "10",  "a2b", "cpu", "memory"};
  // An empty digit run counts 0, so "_z" comes before "9".
  std::vector<std::string_view> sorted;
  for (std::size_t i : natural_order(keys)) sorted.push_back(keys[i]);
  EXPECT_EQ(sorted, (std::vector<std::string_view>{"_z", "9", "10", "A", "a", "a2", "a2b", "a10",
                                                   "b", "cpu", "memory"}));
}

TEST(KeyOrder, HugeDigitRunsDoNotBreakSorting) {
  // Digit runs longer than 64 bits wrap around; sorting must still finish and keep every key.
  std::vector<std::string> storage = {
      std::string(40, '9'), std::string(30, '9') + "1", "1", std::string(25, '5'), "0",
      std::string(50, '1')};
  std::vector<std::string_view> keys(storage.begin(), storage.end());
  std::vector<std::size_t> order = natural_order(keys);
  std::sort(order.begin(), order.end());
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
}

}  // namespace
}  // namespace zefra::yaml
