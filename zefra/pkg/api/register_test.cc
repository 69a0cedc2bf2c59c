// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/register.h"

#include <gtest/gtest.h>

#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/types.h"

namespace zefra::api {
namespace {

using runtime::Object;

// Checks the registrations that Register() makes in the shared scheme, then sends a Pod through
// the internal codec and back. The expected kinds come from the same entries list that
// registration uses, so a new API_OBJECT entry is covered without a change here.
TEST(Register, InternalKindsAndCodec) {
  Register();
  Register();  // a second call changes nothing
  std::vector<std::string> kinds;
  Kinds::each([&]<class Kind> { kinds.emplace_back(reflect::type_of<Kind>().name); });
  auto known = Scheme().KnownTypes("");
  // Equal sizes together with the lookups below show that no extra kind is registered.
  EXPECT_EQ(known.size(), kinds.size());
  for (const std::string& kind : kinds) {
    ASSERT_TRUE(known.contains(kind)) << kind;
    EXPECT_EQ(known.at(kind)->package, "api") << kind;
    EXPECT_EQ(known.at(kind)->name, kind);
    auto obj = Scheme().New("", kind);
    ASSERT_TRUE(obj.ok()) << kind;
    auto vk = Scheme().ObjectVersionAndKind(*obj);
    EXPECT_EQ(vk->version, "") << kind;
    EXPECT_EQ(vk->kind, kind);
  }
  Pod pod;
  auto vk = Scheme().ObjectVersionAndKind(Object::ref(pod));
  EXPECT_EQ(vk->kind, "Pod");
  Container container;
  // Container is a record but not a kind, so the scheme must refuse it.
  EXPECT_EQ(Scheme().raw().ObjectVersionAndKind(conversion::ptr_to(container)).error().message,
            "Unregistered type: api.Container");

  pod.TypeMeta.Name = "p";
  auto data = Codec().Encode(Object::ref(pod));
  ASSERT_TRUE(data.ok()) << data.error().message;
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(data->rfind(R"({"kind":"Pod","name":"p","creationTimestamp":null,)", 0), 0u) << *data;
  // Encoding writes the kind into the JSON but must leave the caller's object without it.
  EXPECT_EQ(pod.TypeMeta.Kind, "");
  auto back = Codec().Decode(*data);
  ASSERT_TRUE(back.ok()) << back.error().message;
  EXPECT_EQ(*back->as<Pod>(), pod);
}

}  // namespace
}  // namespace zefra::api
