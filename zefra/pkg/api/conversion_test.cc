// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/conversion.h"

#include <gtest/gtest.h>

#include "zefra/base/time/time.h"
#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"

namespace zefra::api {
namespace {

using runtime::Object;

// Runs the internal conversions through the shared scheme and checks which fields cross over and
// which stay behind. The fixture makes sure the converters are registered, and a sample manifest
// with one container, one volume and a restart policy feeds the tests. They cover a manifest's
// round trip, a pod whose identity differs from its manifest's, and lists in both directions.
class InternalConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }

  template <class In, class Out>
  void convert(In& in, Out& out) {
    // A failed ASSERT here leaves only this helper, not the calling test, so the checks after a
    // failed conversion still run and may fail too.
    auto s = Scheme().Convert(Object::ref(in), Object::ref(out));
    ASSERT_TRUE(s.ok()) << s.error().message;
  }

  static ContainerManifest manifest() {
    ContainerManifest m;
    m.Version = "v1beta1";
    m.ID = "manifest-id";
    m.UUID = "manifest-uuid";
    Container c;
    c.Name = "web";
    c.Image = "nginx";
    m.Containers = std::vector<Container>{c};
    Volume v;
    v.Name = "data";
    m.Volumes = std::vector<Volume>{v};
    m.RestartPolicy.Always = std::make_shared<RestartPolicyAlways>();
    return m;
  }
};

TEST_F(InternalConversionTest, ManifestAndBoundPod) {
  ContainerManifest m = manifest();
  BoundPod bound;
  convert(m, bound);
  EXPECT_EQ(bound.TypeMeta.Name, "manifest-id");
  EXPECT_EQ(bound.TypeMeta.UID, "manifest-uuid");
  EXPECT_EQ(bound.Spec.Containers, m.Containers);
  EXPECT_EQ(bound.Spec.Volumes, m.Volumes);
  EXPECT_EQ(bound.Spec.RestartPolicy, m.RestartPolicy);

  // Starts empty, so whatever it holds afterwards came from the bound pod.
  ContainerManifest back;
  convert(bound, back);
  // The sample began as "v1beta1"; the way back writes a fixed version instead of the original
  // one.
  EXPECT_EQ(back.Version, "v1beta2");
  EXPECT_EQ(back.ID, "manifest-id");
  EXPECT_EQ(back.UUID, "manifest-uuid");
  EXPECT_EQ(back.Containers, m.Containers);
  EXPECT_EQ(back.Volumes, m.Volumes);
  EXPECT_EQ(back.RestartPolicy, m.RestartPolicy);
}

TEST_F(InternalConversionTest, PodToBoundPodKeepsThePodsIdentityOnly) {
  Pod pod;
  pod.TypeMeta.Kind = "Pod";
  pod.TypeMeta.Name = "pod-name";
  pod.TypeMeta.UID = "pod-uid";
  pod.TypeMeta.Namespace = "ns";
  pod.TypeMeta.CreationTimestamp = *time::parse_rfc3339("2014-10-01T12:00:00Z");
  // This and the next three TypeMeta fields, like Labels and Host below, are set to prove that
  // they are not carried over.
  pod.TypeMeta.SelfLink = "/api/v1beta1/pods/pod-name";
  pod.TypeMeta.ResourceVersion = "12";
  pod.TypeMeta.APIVersion = "v1beta1";
  pod.TypeMeta.Annotations = std::map<std::string, std::string>{{"a", "b"}};
  pod.Labels = std::map<std::string, std::string>{{"app", "web"}};
  pod.DesiredState.Manifest = manifest();
  pod.CurrentState.Host = "host-1";

  BoundPod bound;
  convert(pod, bound);
  // Built from an empty record and compared as a whole, so a field that crossed over without being
  // listed here would fail the test. The manifest's ID and UUID must not show up either.
  BoundPod want;
  want.TypeMeta.Name = "pod-name";
  want.TypeMeta.UID = "pod-uid";
  want.TypeMeta.Namespace = "ns";
  want.TypeMeta.CreationTimestamp = pod.TypeMeta.CreationTimestamp;
  want.Spec.Containers = pod.DesiredState.Manifest.Containers;
  want.Spec.Volumes = pod.DesiredState.Manifest.Volumes;
  want.Spec.RestartPolicy = pod.DesiredState.Manifest.RestartPolicy;
  EXPECT_EQ(bound, want);
}

TEST_F(InternalConversionTest, ManifestListsAndBoundPods) {
  ContainerManifestList list;
  list.TypeMeta.ResourceVersion = "77";
  list.TypeMeta.Name = "list";
  list.Items = std::vector<ContainerManifest>{manifest(), manifest()};
  (*list.Items)[1].ID = "second";

  BoundPods pods;
  // Host and Name are set beforehand to show that the conversion leaves them alone in its
  // destination.
  pods.Host = "kept";
  pods.TypeMeta.Name = "kept-name";
  convert(list, pods);
  ASSERT_TRUE(pods.Items);
  ASSERT_EQ(pods.Items->size(), 2u);
  EXPECT_EQ((*pods.Items)[1].TypeMeta.Name, "second");
  for (const BoundPod& p : *pods.Items) EXPECT_EQ(p.TypeMeta.ResourceVersion, "77");
  EXPECT_EQ(pods.Host, "kept");
  EXPECT_EQ(pods.TypeMeta.Name, "kept-name");
  // The list's "77" went to the two pods, not to the record that holds them.
  EXPECT_EQ(pods.TypeMeta.ResourceVersion, "");

  // The record now says "78" while its pods still say "77"; the list must take the record's value.
  pods.TypeMeta.ResourceVersion = "78";
  ContainerManifestList back;
  convert(pods, back);
  EXPECT_EQ(back.TypeMeta.ResourceVersion, "78");
  EXPECT_EQ(back.TypeMeta.Name, "");
  ASSERT_TRUE(back.Items);
  EXPECT_EQ((*back.Items)[0].ID, "manifest-id");
  EXPECT_EQ((*back.Items)[0].Version, "v1beta2");

  // A list without items stays without items.
  ContainerManifestList empty;
  BoundPods none;
  convert(empty, none);
  EXPECT_FALSE(none.Items);
}

}  // namespace
}  // namespace zefra::api
