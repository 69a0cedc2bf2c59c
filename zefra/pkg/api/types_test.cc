// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/types.h"

#include <gtest/gtest.h>

#include <memory>

#include "zefra/base/reflect/values.h"

namespace zefra::api {
namespace {

// The internal records are compared with v1beta1 field by field in the v1beta1 tests; here the
// values themselves: kinds built by setting fields, compared deeply.
TEST(InternalTypes, RecordsAreValuesComparedDeeply) {
  Pod a;
  a.TypeMeta.Name = "web";
  a.TypeMeta.ResourceVersion = "42";
  a.DesiredState.Manifest.Containers.emplace().push_back(Container{.Name = "web"});
  Pod b = a;
  EXPECT_EQ(a, b);
  b.DesiredState.Manifest.Containers->at(0).Env.emplace();
  EXPECT_NE(a, b);  // a present empty list differs from an absent one

  Status s;
  s.Status = "Failure";
  s.Details = std::make_shared<StatusDetails>();
  Status t = s;
  EXPECT_EQ(s, t);
  t.Details->Kind = "pods";  // copies share the referenced record
  EXPECT_EQ(s.Details->Kind, "pods");

  EXPECT_EQ(reflect::go_syntax(EnvVar{.Name = "A", .Value = "1"}),
            R"(api.EnvVar{Name:"A", Value:"1"})");
}

}  // namespace
}  // namespace zefra::api
