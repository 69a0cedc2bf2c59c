// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/register.h"

#include <gtest/gtest.h>

#include <set>

#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/internal/kinds.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {
namespace {

using runtime::Object;

TEST(Register, KindsOfBothVersions) {
  Register();
  // The second call must change nothing: the size checks below hold after both.
  Register();
  // Both versions have the same kinds, each version its own records.
  std::set<std::string> internal_kinds;
  api::Kinds::each([&]<class Kind> { internal_kinds.emplace(reflect::type_of<Kind>().name); });
  std::set<std::string> v1beta1_kinds;
  Kinds::each([&]<class Kind> { v1beta1_kinds.emplace(reflect::type_of<Kind>().name); });
  EXPECT_EQ(internal_kinds, v1beta1_kinds);
  for (const std::string& version : {std::string(""), std::string("v1beta1")}) {
    const std::set<std::string>& kinds = version.empty() ? internal_kinds : v1beta1_kinds;
    auto known = api::Scheme().KnownTypes(version);
    // Equal sizes here, with each expected name found below, mean that the scheme knows exactly
    // these kinds and no extra ones.
    EXPECT_EQ(known.size(), kinds.size()) << version;
    for (const std::string& kind : kinds) {
      ASSERT_TRUE(known.contains(kind)) << version << " " << kind;
      EXPECT_EQ(known.at(kind)->package, version.empty() ? "api" : "v1beta1");
      auto obj = api::Scheme().New(version, kind);
      ASSERT_TRUE(obj.ok());
      // The new object's type alone must lead back to the version and kind it was made from.
      auto vk = api::Scheme().ObjectVersionAndKind(*obj);
      EXPECT_EQ(vk->version, version);
      EXPECT_EQ(vk->kind, kind);
    }
  }
  auto pod = api::Scheme().New("v1beta1", "Pod");
  ASSERT_NE(pod->as<Pod>(), nullptr);
  EXPECT_EQ(*pod->as<Pod>(), Pod{});
  // Container is a record of v1beta1 but not a registered kind, so the version is found and the
  // kind is refused; the two versions below fail earlier, at the version itself.
  EXPECT_EQ(api::Scheme().New("v1beta1", "Container").error().message,
            "No type 'Container' for version 'v1beta1'");
  EXPECT_EQ(api::Scheme().New("v1beta3", "Pod").error().message, "No version 'v1beta3'");
  EXPECT_EQ(api::Scheme().New("v1beta2", "Pod").error().message, "No version 'v1beta2'");
  // This Any holds the record itself instead of a pointer to it, which the raw scheme refuses.
  Pod by_value;
  EXPECT_EQ(api::Scheme().raw().ObjectVersionAndKind(reflect::Any::of(by_value)).error().message,
            "expected pointer, but got Pod");
}

TEST(Register, Codecs) {
  Register();
  api::Pod pod;
  pod.TypeMeta.Name = "web";
  pod.TypeMeta.ResourceVersion = "5";
  auto data = Codec().Encode(Object::ref(pod));
  ASSERT_TRUE(data.ok()) << data.error().message;
  // Searching backwards from position 0 can match only at the start, so this checks a prefix. The
  // internal Name "web" is written as "id", and the ResourceVersion text "5" as the number 5.
  EXPECT_EQ(data->rfind(R"({"kind":"Pod","id":"web","creationTimestamp":null,"resourceVersion":5,)"
                        R"("apiVersion":"v1beta1",)",
                        0),
            0u)
      << *data;
  // Kind and version appear in the text only; the caller's object must keep both empty, and the
  // comparisons with pod below count on that.
  EXPECT_EQ(pod.TypeMeta.Kind, "");
  EXPECT_EQ(pod.TypeMeta.APIVersion, "");
  // Both codecs decode any registered version into an internal object.
  for (const runtime::Codec* codec : {&Codec(), &api::Codec()}) {
    auto obj = codec->Decode(*data);
    ASSERT_TRUE(obj.ok());
    ASSERT_NE(obj->as<api::Pod>(), nullptr);
    EXPECT_EQ(*obj->as<api::Pod>(), pod);
  }
  // The internal version's name is the empty string, so its text carries no apiVersion and keeps
  // resourceVersion as the text "5". Read into a v1beta1 Pod at the end of this test, it is taken
  // as v1beta1 data and fails, because a number is needed there.
  auto internal_data = api::Codec().Encode(Object::ref(pod));
  ASSERT_TRUE(internal_data.ok());
  EXPECT_EQ(internal_data->find("apiVersion"), std::string::npos);
  // DecodeInto converts data of another version into the object's version...
  api::Pod target;
  ASSERT_TRUE(Codec().DecodeInto(*data, Object::ref(target)).ok());
  EXPECT_EQ(target, pod);
  // ...and reads data without a version as the object's own.
  Pod external;
  // The target's type decides the version here, not the codec: even the internal codec reads "id"
  // and the number 3 as v1beta1 members.
  ASSERT_TRUE(
      api::Codec()
          .DecodeInto(R"({"kind":"Pod","id":"x","resourceVersion":3})", Object::ref(external))
          .ok());
  EXPECT_EQ(external.TypeMeta.ID, "x");
  EXPECT_EQ(external.TypeMeta.ResourceVersion, 3u);
  EXPECT_EQ(external.TypeMeta.Kind, "");
  EXPECT_FALSE(Codec().DecodeInto(*internal_data, Object::ref(external)).ok());  // "5" is text
}

TEST(Register, YamlDecodes) {
  Register();
  // The same Decode takes YAML and converts to the internal record, so "id" arrives as Name. A
  // plain 4 is kept as an integer and 8Gi as a string, hence the two different IntOrString forms
  // expected below.
  auto obj = Codec().Decode(
      "apiVersion: v1beta1\nkind: Minion\nid: node-1\nhostIP: 10.0.0.1\n"
      "resources:\n  capacity:\n    cpu: 4\n    memory: 8Gi\n");
  ASSERT_TRUE(obj.ok()) << obj.error().message;
  auto* minion = obj->as<api::Minion>();
  ASSERT_NE(minion, nullptr);
  EXPECT_EQ(minion->TypeMeta.Name, "node-1");
  EXPECT_EQ(minion->HostIP, "10.0.0.1");
  ASSERT_TRUE(minion->NodeResources.Capacity);
  EXPECT_EQ(minion->NodeResources.Capacity->at(api::ResourceName("cpu")),
            util::IntOrString::from_int(4));
  EXPECT_EQ(minion->NodeResources.Capacity->at(api::ResourceName("memory")),
            util::IntOrString::from_string("8Gi"));
}

}  // namespace
}  // namespace zefra::api::v1beta1
