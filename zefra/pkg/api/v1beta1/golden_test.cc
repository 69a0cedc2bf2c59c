// The wire form of every kind of both versions, pinned byte for byte: the JSON (indented) and the
// YAML text of one fully populated object of each kind (every field set, every list and map with
// two entries), and of a skeleton of it (the same lists, maps and references, every text, number,
// boolean and time left zero), which shows the members left out when empty at every depth.
//
// The texts live in testdata/<version>/<Kind>[.skeleton].{json,yaml}. After a deliberate change
// of the wire form, regenerate them and review the diff:
//
//     ZEFRA_UPDATE_GOLDEN=1 build/zefra/pkg/api/v1beta1/api_serialization_test --gtest_filter='Golden*'
//     git diff zefra/pkg/api/v1beta1/testdata
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "zefra/base/json/json.h"
#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/testing/populate.h"
#include "zefra/pkg/api/types.h"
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
void add_kind(std::vector<GoldenText>& out, const std::string& version, const std::string& kind) {
  const std::string base = version + "/" + kind;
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
#define ZEFRA_GOLDEN_KIND(kind)                  \
  add_kind<ext::kind>(out, "v1beta1", #kind); \
  add_kind<api::kind>(out, "internal", #kind);
  ZEFRA_GOLDEN_KIND(Pod)
  ZEFRA_GOLDEN_KIND(PodList)
  ZEFRA_GOLDEN_KIND(ReplicationController)
  ZEFRA_GOLDEN_KIND(ReplicationControllerList)
  ZEFRA_GOLDEN_KIND(Service)
  ZEFRA_GOLDEN_KIND(ServiceList)
  ZEFRA_GOLDEN_KIND(Endpoints)
  ZEFRA_GOLDEN_KIND(EndpointsList)
  ZEFRA_GOLDEN_KIND(Minion)
  ZEFRA_GOLDEN_KIND(MinionList)
  ZEFRA_GOLDEN_KIND(Binding)
  ZEFRA_GOLDEN_KIND(Status)
  ZEFRA_GOLDEN_KIND(ServerOp)
  ZEFRA_GOLDEN_KIND(ServerOpList)
  ZEFRA_GOLDEN_KIND(Event)
  ZEFRA_GOLDEN_KIND(EventList)
  ZEFRA_GOLDEN_KIND(ContainerManifest)
  ZEFRA_GOLDEN_KIND(ContainerManifestList)
  ZEFRA_GOLDEN_KIND(BoundPod)
  ZEFRA_GOLDEN_KIND(BoundPods)
#undef ZEFRA_GOLDEN_KIND
  return out;
}

std::string golden_path(const std::string& file) { return std::string(ZEFRA_GOLDEN_DIR) + "/" + file; }

bool updating() {
  const char* update = std::getenv("ZEFRA_UPDATE_GOLDEN");
  return update != nullptr && *update != '\0' && std::string_view(update) != "0";
}

TEST(Golden, EveryKindOfBothVersionsInJsonAndYaml) {
  const std::vector<GoldenText> texts = golden_texts();
  ASSERT_EQ(texts.size(), 40u * 4);
  for (const GoldenText& golden : texts) {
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
}

}  // namespace
}  // namespace zefra::api
