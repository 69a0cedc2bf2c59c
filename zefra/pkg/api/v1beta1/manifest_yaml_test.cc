// The manifest the command prints, rendered from the real API records.
#include <gtest/gtest.h>

#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace zefra::api::v1beta1 {
namespace {

// Renders v1beta1 records with the YAML writer and compares the whole text, so member order,
// quoting and the treatment of empty members are all pinned. The helper builds a manifest with one
// container and an "always" restart policy, which the first two tests share. The others start from
// zero records to show what is written when nothing is set. No scheme or codec takes part: the
// records go straight to the writer, so nothing needs to be registered.
ContainerManifest manifest(std::string name, std::string image, std::string id) {
  ContainerManifest m;
  m.Version = "v1beta1";
  m.ID = std::move(id);
  // The policy is chosen by which reference is set, not by a value: an empty record here prints as
  // "always: {}", while leaving it null prints "restartPolicy: {}".
  m.RestartPolicy.Always = std::make_shared<RestartPolicyAlways>();
  Container c;
  c.Name = std::move(name);
  c.Image = std::move(image);
  // The list is absent until emplace() makes it; tests may then index element 0 of the result.
  m.Containers.emplace().push_back(std::move(c));
  return m;
}

// Only three members of the port are set, and only those three are printed. An absent volume list
// still prints as "[]" and an empty pull policy as "\"\"", because those members are written even
// when empty.
TEST(YamlManifest, WorkedExample) {
  ContainerManifest m = manifest("web", "user/web", "web-pod");
  Port port;
  port.Name = "web-tcp-80";
  port.ContainerPort = 80;
  port.Protocol = "TCP";
  (*m.Containers)[0].Ports.emplace().push_back(port);
  auto out = yaml::marshal(m);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out,
            "version: v1beta1\n"
            "id: web-pod\n"
            "volumes: []\n"
            "containers:\n"
            "- name: web\n"
            "  image: user/web\n"
            "  ports:\n"
            "  - name: web-tcp-80\n"
            "    containerPort: 80\n"
            "    protocol: TCP\n"
            "  imagePullPolicy: \"\"\n"
            "restartPolicy:\n"
            "  always: {}\n");
}

TEST(YamlManifest, NamesAndImagesTakeTheFormTheirTextNeeds) {
  struct Row {
    std::string name, image, id;
    std::string expected_container;  // the "- name:" and "image:" lines
    std::string expected_id;
  };
  // Plain 1234, on and null would read back as a number, a boolean and a null, so they are put in
  // double quotes. With "user/" in front they are ordinary text and stay plain. The colon in
  // redis:2.8 has no space after it and needs no quotes, while a leading # would start a comment
  // and gets single quotes. The bytes C3 A9 are one character, U+00E9, written as the escape \xE9.
  const Row rows[] = {
      {"1234", "user/1234", "1234-pod", "- name: \"1234\"\n  image: user/1234\n", "1234-pod"},
      {"on", "user/on", "on-pod", "- name: \"on\"\n  image: user/on\n", "on-pod"},
      {"null", "user/null", "x-pod", "- name: \"null\"\n  image: user/null\n", "x-pod"},
      {"redis:2.8", "user/redis:2.8", "my pod-pod", "- name: redis:2.8\n  image: user/redis:2.8\n",
       "my pod-pod"},
      {"", "user/", "#x-pod", "- name: \"\"\n  image: user/\n", "'#x-pod'"},
      {"caf\xC3\xA9", "user/caf\xC3\xA9", "caf\xC3\xA9-pod",
       "- name: \"caf\\xE9\"\n  image: \"user/caf\\xE9\"\n", "\"caf\\xE9-pod\""},
  };
  for (const Row& row : rows) {
    auto out = yaml::marshal(manifest(row.name, row.image, row.id));
    ASSERT_TRUE(out.ok()) << out.error().message;
    // The id and the container lines are the only parts that vary; the rest is the same for each
    // row.
    EXPECT_EQ(*out, "version: v1beta1\nid: " + row.expected_id + "\nvolumes: []\ncontainers:\n" +
                        row.expected_container +
                        "  imagePullPolicy: \"\"\nrestartPolicy:\n  always: {}\n");
  }
}

// Absent lists print as "[]" rather than null, and the empty UUID leaves no line at all.
TEST(YamlManifest, ZeroManifestWritesEmptyListsAndNoUuid) {
  auto out = yaml::marshal(ContainerManifest{});
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out, "version: \"\"\nid: \"\"\nvolumes: []\ncontainers: []\nrestartPolicy: {}\n");
}

TEST(YamlManifest, ApiValueTypesWriteTheirOwnForms) {
  // Time: null when zero, RFC 3339 text without the fraction otherwise, in its own offset.
  Event event;
  event.TypeMeta.Kind = "Event";
  // The 750000000 nanoseconds are 0.75 s, which the expected text drops.
  event.TypeMeta.CreationTimestamp =
      time::date(2014, 10, 1, 12, 0, 0, 750000000, time::Location::utc());
  // An offset of 7200 seconds prints as +02:00, and the hour stays 14 instead of being turned into
  // 12 UTC.
  event.Timestamp = time::date(2014, 10, 1, 14, 0, 0, 0, time::Location::fixed("", 7200));
  auto out = yaml::marshal(event);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out,
            "kind: Event\ncreationTimestamp: 2014-10-01T12:00:00Z\ninvolvedObject: {}\n"
            "timestamp: 2014-10-01T14:00:00+02:00\n");
  // Resetting the event clears its kind too, so that line disappears, while both zero times stay
  // as null.
  event = {};
  out = yaml::marshal(event);
  ASSERT_TRUE(out.ok());
  EXPECT_EQ(*out, "creationTimestamp: null\ninvolvedObject: {}\ntimestamp: null\n");

  // IntOrString: a number, or a text quoted when it would read back as a number.
  Minion minion;
  // Entries come out with digits compared as numbers: pods9 goes before pods10, although plain
  // text order, which std::map uses for strings, would put pods10 first. The text "8080" is quoted
  // and the number 8080 is not, so the two stay distinct when read back.
  minion.NodeResources.Capacity = ResourceList(
      std::map<ResourceName, util::IntOrString>{{"memory", util::IntOrString::from_string("8080")},
                                                {"cpu", util::IntOrString::from_int(8080)},
                                                {"pods10", util::IntOrString::from_string("web")},
                                                {"pods9", util::IntOrString::from_int(-1)}});
  out = yaml::marshal(minion);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out,
            "creationTimestamp: null\nresources:\n  capacity:\n    cpu: 8080\n"
            "    memory: \"8080\"\n    pods9: -1\n    pods10: web\n");

  // The platform time value has no members to write, whatever its time.
  ContainerStateRunning running;
  running.StartedAt = time::date(2014, 10, 1, 12, 0, 0, 0, time::Location::utc());
  out = yaml::marshal(running);
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out, "startedAt: {}\n");

  // A pod list without pods has no "items" in YAML.
  out = yaml::marshal(PodList{});
  ASSERT_TRUE(out.ok()) << out.error().message;
  // On failure the whole text is shown, since the search result alone would say little.
  EXPECT_EQ(out->find("items"), std::string::npos) << *out;
}

}  // namespace
}  // namespace zefra::api::v1beta1
