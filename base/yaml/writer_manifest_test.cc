// The manifest the command prints, rendered from the real API records.
#include <gtest/gtest.h>

#include "base/yaml/writer.h"
#include "pkg/api/v1beta1/types.h"

namespace zefra::yaml {
namespace {

namespace v1 = ::zefra::api::v1beta1;

// Sets one container with no ports and leaves Volumes and ImagePullPolicy alone, so the tests also
// show how unset members print.
v1::ContainerManifest manifest(std::string name, std::string image, std::string id) {
  v1::ContainerManifest m;
  m.Version = "v1beta1";
  m.ID = std::move(id);
  // An empty record behind a non-null pointer, which is what prints as `always: {}`.
  m.RestartPolicy.Always = std::make_shared<v1::RestartPolicyAlways>();
  v1::Container c;
  c.Name = std::move(name);
  c.Image = std::move(image);
  m.Containers.emplace().push_back(std::move(c));
  return m;
}

TEST(YamlManifest, WorkedExample) {
  v1::ContainerManifest m = manifest("web", "user/web", "web-pod");
  v1::Port port;
  port.Name = "web-tcp-80";
  port.ContainerPort = 80;
  port.Protocol = "TCP";
  (*m.Containers)[0].Ports.emplace().push_back(port);
  auto out = marshal(m);
  ASSERT_TRUE(out.ok()) << out.error().message;
  // List items start in the column of their key, and an ImagePullPolicy that was never set is
  // still written, as an empty string.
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
  // 1234, on and null are quoted as names because plain they could be read as a number, a boolean
  // or a null; after `user/` they stay plain. A leading # would start a comment, hence the single
  // quotes. The bytes C3 A9 are U+00E9, expected as the escape \xE9 inside double quotes.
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
    auto out = marshal(manifest(row.name, row.image, row.id));
    ASSERT_TRUE(out.ok()) << out.error().message;
    EXPECT_EQ(*out, "version: v1beta1\nid: " + row.expected_id + "\nvolumes: []\ncontainers:\n" +
                        row.expected_container +
                        "  imagePullPolicy: \"\"\nrestartPolicy:\n  always: {}\n");
  }
}

// With the Always pointer null, restartPolicy shrinks to {}. Lists that were never set print as
// [], not as null.
TEST(YamlManifest, ZeroManifestWritesEmptyListsAndNoUuid) {
  auto out = marshal(v1::ContainerManifest{});
  ASSERT_TRUE(out.ok()) << out.error().message;
  EXPECT_EQ(*out, "version: \"\"\nid: \"\"\nvolumes: []\ncontainers: []\nrestartPolicy: {}\n");
}

}  // namespace
}  // namespace zefra::yaml
