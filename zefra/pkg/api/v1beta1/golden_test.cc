// SPDX-License-Identifier: Apache-2.0
// The wire form of every kind of both versions, pinned byte for byte: the JSON (indented) and the
// YAML text of one fully populated object of each kind (every field set, every list and map with
// two entries), and of a skeleton of it (the same lists, maps and references, every text, number,
// boolean and time left zero), which shows the members left out when empty at every depth.
//
// The texts live in testdata/<version>/<Kind>[.skeleton].{json,yaml}. After a deliberate change
// of the wire form, regenerate them and review the diff:
//
//     ZEFRA_UPDATE_GOLDEN=1 ctest --test-dir build -R api_serialization_test.Golden
//     git diff zefra/pkg/api/v1beta1/testdata
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/testing/populate.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/internal/kinds.h"
#include "zefra/pkg/api/v1beta1/types.h"

#ifndef ZEFRA_GOLDEN_DIR
#error "ZEFRA_GOLDEN_DIR names the testdata folder"
#endif

namespace zefra::api {
namespace {

namespace ext = ::zefra::api::v1beta1;

struct GoldenText {
  std::string file;  // relative to the testdata folder
  Result<std::string> text;
};

template <class T>
void add_kind(std::vector<GoldenText>& out, const std::string& version) {
  const std::string base = version + "/" + std::string(reflect::type_of<T>().name);
  for (bool leaves : {true, false}) {
    testing::PopulateOptions options;
    options.leaves = leaves;
    const T value = testing::populated<T>(options);
    const std::string name = leaves ? base : base + ".skeleton";
    out.push_back({name + ".json", json::marshal_indent(value, "", "  ")});
    out.push_back({name + ".yaml", yaml::marshal(value)});
  }
}

std::vector<GoldenText> golden_texts() {
  std::vector<GoldenText> out;
  ext::Kinds::each([&]<class Kind> { add_kind<Kind>(out, "v1beta1"); });
  api::Kinds::each([&]<class Kind> { add_kind<Kind>(out, "internal"); });
  return out;
}

std::string golden_path(const std::string& file) {
  return std::string(ZEFRA_GOLDEN_DIR) + "/" + file;
}

bool updating() {
  const char* update = std::getenv("ZEFRA_UPDATE_GOLDEN");
  return update != nullptr && *update != '\0' && std::string_view(update) != "0";
}

TEST(Golden, EveryKindOfBothVersionsInJsonAndYaml) {
  const std::vector<GoldenText> texts = golden_texts();
  std::set<std::string> expected;
  for (const GoldenText& golden : texts) {
    expected.insert(golden.file);
    ASSERT_TRUE(golden.text.ok()) << golden.file << ": " << golden.text.error().message;
    if (updating()) {
      std::ofstream out(golden_path(golden.file), std::ios::binary | std::ios::trunc);
      out << *golden.text;
      ASSERT_TRUE(out.good()) << "cannot write " << golden.file;
      continue;
    }
    std::ifstream in(golden_path(golden.file), std::ios::binary);
    ASSERT_TRUE(in.good()) << golden.file << " is missing; see this test's header to create it";
    std::ostringstream want;
    want << in.rdbuf();
    EXPECT_EQ(*golden.text, want.str()) << golden.file;
  }
  // A text of no kind, left behind by a kind renamed or removed, pins nothing: it goes too.
  for (const char* version : {"v1beta1", "internal"}) {
    for (const auto& file : std::filesystem::directory_iterator(golden_path(version))) {
      const std::string name = std::string(version) + "/" + file.path().filename().string();
      EXPECT_TRUE(expected.contains(name)) << name << " is the text of no kind";
    }
  }
  EXPECT_FALSE(expected.empty());
}

}  // namespace
}  // namespace zefra::api
