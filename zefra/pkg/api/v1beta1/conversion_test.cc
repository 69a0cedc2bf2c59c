// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/conversion.h"

#include <gtest/gtest.h>

#include "zefra/pkg/api/register.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/register.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {
namespace {

using runtime::Object;

// Checks the registered v1beta1 conversions by running them through the shared scheme instead of
// calling the functions directly. The helper passes pointers to both records to the raw converter
// and folds the result into one string, "<ok>" or the error message, so a table row can hold
// either outcome. The destination belongs to the caller and outlives a failure, which lets tests
// look at what was written before the error. Several tests fill the destination beforehand to tell
// a skipped field from a written one.
template <class In, class Out>
std::string convert(In& in, Out& out) {
  auto s = api::Scheme().raw().Convert(conversion::ptr_to(in), conversion::ptr_to(out));
  return s.ok() ? "<ok>" : s.error().message;
}

// Registers before each test, so any test can run alone or in any order; repeated calls do
// nothing.
class V1beta1ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override { Register(); }
};

// Runs each text through a whole Pod, so the TypeMeta function is reached as a nested conversion
// and its error has to come out unchanged.
TEST_F(V1beta1ConversionTest, ResourceVersionToExternal) {
  struct Case {
    std::string text;
    std::string want;  // the number, or the error
  };
  // The two long numbers sit on either side of the 64-bit limit: 2^64 - 1 still fits, and one more
  // is out of range. A sign or a leading space is a syntax error, not something to be skipped.
  const Case cases[] = {
      {"", "5"},  // left unchanged: the destination held 5
      {"0", "0"},
      {"007", "7"},
      {"42", "42"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616",
       R"(strconv.ParseUint: parsing "18446744073709551616": value out of range)"},
      {"+1", R"(strconv.ParseUint: parsing "+1": invalid syntax)"},
      {"-1", R"(strconv.ParseUint: parsing "-1": invalid syntax)"},
      {" 1", R"(strconv.ParseUint: parsing " 1": invalid syntax)"},
      {"abc", R"(strconv.ParseUint: parsing "abc": invalid syntax)"},
  };
  for (const Case& c : cases) {
    api::Pod in;
    in.TypeMeta.Name = "n";
    in.TypeMeta.ResourceVersion = c.text;
    Pod out;
    // A nonzero start value shows that empty text writes nothing; with 0 here, "left unchanged"
    // and "set to zero" would look the same.
    out.TypeMeta.ResourceVersion = 5;
    std::string result = convert(in, out);
    if (result != "<ok>") {
      EXPECT_EQ(result, c.want) << c.text;
      // The name is assigned ahead of the parse, so it arrives even when the conversion fails.
      EXPECT_EQ(out.TypeMeta.ID, "n") << "fields before the number are written";
      continue;
    }
    EXPECT_EQ(std::to_string(out.TypeMeta.ResourceVersion), c.want) << c.text;
  }
}

// The same destination is used twice: version 0 leaves the text "kept" in place, then 42
// overwrites it with "42".
TEST_F(V1beta1ConversionTest, ResourceVersionToInternal) {
  Pod in;
  api::Pod out;
  out.TypeMeta.ResourceVersion = "kept";
  ASSERT_EQ(convert(in, out), "<ok>");
  EXPECT_EQ(out.TypeMeta.ResourceVersion, "kept");
  in.TypeMeta.ResourceVersion = 42;
  ASSERT_EQ(convert(in, out), "<ok>");
  EXPECT_EQ(out.TypeMeta.ResourceVersion, "42");
}

// Compares whole records instead of single fields, so a field that the conversion forgets shows up
// as a difference.
TEST_F(V1beta1ConversionTest, TypeMetaFields) {
  api::TypeMeta in;
  in.Kind = "Pod";
  in.Name = "name";
  in.CreationTimestamp = *time::parse_rfc3339("2014-10-01T12:00:00Z");
  in.SelfLink = "/api/v1beta1/pods/name";
  in.ResourceVersion = "9";
  in.APIVersion = "v1beta1";
  in.Namespace = "ns";
  in.UID = "uid";
  in.Annotations = std::map<std::string, std::string>{{"a", "b"}};
  TypeMeta out;
  ASSERT_TRUE(api::Scheme().raw().Convert(conversion::ptr_to(in), conversion::ptr_to(out)).ok());
  TypeMeta want;
  want.Kind = "Pod";
  want.ID = "name";
  want.UID = "uid";
  want.CreationTimestamp = in.CreationTimestamp;
  want.SelfLink = in.SelfLink;
  // The text "9" becomes the number 9 and returns as "9"; a text such as "09" would not pass the
  // comparison on the way back.
  want.ResourceVersion = 9;
  want.APIVersion = "v1beta1";
  want.Namespace = "ns";
  want.Annotations = in.Annotations;
  EXPECT_EQ(out, want);
  api::TypeMeta back;
  ASSERT_TRUE(api::Scheme().raw().Convert(conversion::ptr_to(out), conversion::ptr_to(back)).ok());
  EXPECT_EQ(back, in);
}

TEST_F(V1beta1ConversionTest, EnvVars) {
  struct Case {
    std::string name, key, want;
  };
  // The rows cover Key alone, both set, and Name alone; when both are set, Name wins.
  const Case cases[] = {
      {"", "FROM_KEY", "FROM_KEY"}, {"NAME", "KEY", "NAME"}, {"NAME", "", "NAME"}};
  for (const Case& c : cases) {
    Container in;
    in.Env = std::vector<EnvVar>{{c.name, c.key, "v"}};
    api::Container out;
    ASSERT_EQ(convert(in, out), "<ok>");
    ASSERT_TRUE(out.Env);
    EXPECT_EQ((*out.Env)[0].Name, c.want);
    EXPECT_EQ((*out.Env)[0].Value, "v");
  }
  api::Container in;
  in.Env = std::vector<api::EnvVar>{{"HOME", "/root"}};
  Container out;
  ASSERT_EQ(convert(in, out), "<ok>");
  // The members are in the order Name, Key, Value: the one internal name "HOME" fills both of the
  // first two.
  EXPECT_EQ(out.Env, (List<EnvVar>(std::vector<EnvVar>{{"HOME", "HOME", "/root"}})));
}

TEST_F(V1beta1ConversionTest, VolumeMounts) {
  struct Case {
    std::string mount_path, path, want;
  };
  // The rows give MountPath, Path and the expected internal path. Path is used only when MountPath
  // is empty, and with both empty the result stays empty.
  const Case cases[] = {{"", "/p", "/p"}, {"/m", "/p", "/m"}, {"/m", "", "/m"}, {"", "", ""}};
  for (const Case& c : cases) {
    Container in;
    // The mount type "bind" has no place in the internal record, so the expected value below has
    // three members and the type is lost.
    in.VolumeMounts = std::vector<VolumeMount>{{"v", true, c.mount_path, c.path, "bind"}};
    api::Container out;
    ASSERT_EQ(convert(in, out), "<ok>");
    EXPECT_EQ(out.VolumeMounts,
              (List<api::VolumeMount>(std::vector<api::VolumeMount>{{"v", true, c.want}})));
  }
  api::Container in;
  in.VolumeMounts = std::vector<api::VolumeMount>{{"v", false, "/m"}};
  Container out;
  // The destination starts with an old entry; neither its name nor its "stale" mount type may show
  // in the result.
  out.VolumeMounts = std::vector<VolumeMount>{{"old", false, "", "", "stale"}};
  ASSERT_EQ(convert(in, out), "<ok>");
  EXPECT_EQ(out.VolumeMounts,
            (List<VolumeMount>(std::vector<VolumeMount>{{"v", false, "/m", "/m", ""}})));
}

TEST_F(V1beta1ConversionTest, MinionLists) {
  Minion a;
  a.TypeMeta.ID = "a";
  Minion b;
  b.TypeMeta.ID = "b";
  struct Case {
    std::string name;
    List<Minion> minions, items;
    std::vector<std::string> want;
  };
  // An Items list that is present but empty counts as no items, so the third row still takes its
  // nodes from Minions.
  const Case cases[] = {
      {"minions only", std::vector<Minion>{a}, {}, {"a"}},
      {"both: items win", std::vector<Minion>{a}, std::vector<Minion>{b}, {"b"}},
      {"empty items: minions", std::vector<Minion>{a}, std::vector<Minion>{}, {"a"}},
      {"items only", {}, std::vector<Minion>{a, b}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    MinionList in;
    in.TypeMeta.ID = "list";
    in.Minions = c.minions;
    in.Items = c.items;
    api::MinionList out;
    ASSERT_EQ(convert(in, out), "<ok>") << c.name;
    EXPECT_EQ(out.TypeMeta.Name, "list") << c.name;
    std::vector<std::string> got;
    // The list may be absent, in which case got stays empty and the comparison below reports it.
    if (out.Items) {
      for (const api::Minion& m : *out.Items) got.push_back(m.TypeMeta.Name);
    }
    EXPECT_EQ(got, c.want) << c.name;
  }
  api::MinionList in;
  in.Items = std::vector<api::Minion>(2);
  (*in.Items)[0].TypeMeta.Name = "x";
  MinionList out;
  ASSERT_EQ(convert(in, out), "<ok>");
  ASSERT_TRUE(out.Items);
  // Both external lists carry the same nodes, so a reader of either one sees them all.
  EXPECT_EQ(out.Minions, out.Items);
  EXPECT_EQ((*out.Minions)[0].TypeMeta.ID, "x");

  // The bad version is now on the list's own TypeMeta, whose conversion error stops the list
  // function before it reaches the items.
  in.TypeMeta.ResourceVersion = "v7";
  EXPECT_EQ(convert(in, out), R"(strconv.ParseUint: parsing "v7": invalid syntax)");
}

// The fault sits in the third of three pods, so the error has to travel up through the list
// conversion, and then through the codec, with its text unchanged.
TEST_F(V1beta1ConversionTest, BadResourceVersionDeepInsideFails) {
  api::PodList list;
  list.Items = std::vector<api::Pod>(3);
  (*list.Items)[2].TypeMeta.ResourceVersion = "x1";
  PodList out;
  EXPECT_EQ(convert(list, out), R"(strconv.ParseUint: parsing "x1": invalid syntax)");
  ASSERT_TRUE(out.Items);  // the list and the items before the bad one were written
  EXPECT_EQ(out.Items->size(), 3u);
  // Encoding to v1beta1 converts first, so it fails with the same message and gives no bytes.
  auto encoded = Codec().Encode(Object::ref(list));
  ASSERT_FALSE(encoded.ok());
  EXPECT_EQ(encoded.error().message, R"(strconv.ParseUint: parsing "x1": invalid syntax)");
}

// Converts between two different kinds, a pair that ConversionFuncs() does not list, to show that
// the shared scheme still knows it. The source carries no manifest version; "v1beta2" is supplied
// by the conversion.
TEST_F(V1beta1ConversionTest, InternalBoundPodToManifestThroughScheme) {
  api::BoundPod bound;
  bound.TypeMeta.Name = "bp";
  bound.TypeMeta.UID = "u";
  api::ContainerManifest m;
  ASSERT_EQ(convert(bound, m), "<ok>");
  EXPECT_EQ(m.Version, "v1beta2");
  EXPECT_EQ(m.ID, "bp");
  EXPECT_EQ(m.UUID, "u");
}

}  // namespace
}  // namespace zefra::api::v1beta1
