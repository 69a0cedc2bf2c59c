/*
 * Pins the external shape of the v1beta1 records through their reflected descriptions. One test
 * turns each record's fields into short texts and compares whole lists, so a changed order, key or
 * mark fails; the other checks type names and the api_object flag.
 */
#include "pkg/api/v1beta1/types.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zefra::api::v1beta1 {
namespace {

// "Name key,marks" per field, e.g. "ContainerPort containerPort" or "Name name,omitempty", with
// the JSON and YAML tag texts checked to agree.
template <class T>
std::vector<std::string> fields_of() {
  std::vector<std::string> out;
  for (const reflect::Field& f : reflect::type_of<T>().fields) {
    auto json = reflect::tag_lookup(f.tag, "json");
    auto yaml = reflect::tag_lookup(f.tag, "yaml");
    // A failed expectation does not stop the loop, so the full list is still built. A field with
    // neither tag passes here but shows up as "?" in its text.
    EXPECT_EQ(json, yaml) << f.name;
    out.push_back(std::string(f.name) + " " + json.value_or("?"));
  }
  return out;
}

using Fields = std::vector<std::string>;

TEST(V1beta1Types, ManifestRecordsKeepOrderKeysAndMarks) {
  EXPECT_EQ(fields_of<ContainerManifest>(),
            (Fields{"Version version", "ID id", "UUID uuid,omitempty", "Volumes volumes",
                    "Containers containers", "RestartPolicy restartPolicy,omitempty"}));
  EXPECT_EQ(
      fields_of<Container>(),
      (Fields{"Name name", "Image image", "Command command,omitempty",
              "WorkingDir workingDir,omitempty", "Ports ports,omitempty", "Env env,omitempty",
              "Memory memory,omitempty", "CPU cpu,omitempty", "VolumeMounts volumeMounts,omitempty",
              "LivenessProbe livenessProbe,omitempty", "Lifecycle lifecycle,omitempty",
              "Privileged privileged,omitempty", "ImagePullPolicy imagePullPolicy"}));
  EXPECT_EQ(fields_of<Port>(), (Fields{"Name name,omitempty", "HostPort hostPort,omitempty",
                                       "ContainerPort containerPort", "Protocol protocol,omitempty",
                                       "HostIP hostIP,omitempty"}));
  // Key exists only in this version; the internal EnvVar has just Name and Value.
  EXPECT_EQ(fields_of<EnvVar>(),
            (Fields{"Name name", "Key key,omitempty", "Value value,omitempty"}));
  EXPECT_EQ(fields_of<VolumeMount>(),
            (Fields{"Name name", "ReadOnly readOnly,omitempty", "MountPath mountPath,omitempty",
                    "Path path,omitempty", "MountType mountType,omitempty"}));
  // The key need not follow the field name: TolvPersistentDisk is written as persistentDisk. None
  // of the three carries omitempty.
  EXPECT_EQ(fields_of<VolumeSource>(),
            (Fields{"HostDir hostDir", "EmptyDir emptyDir", "TolvPersistentDisk persistentDisk"}));
  EXPECT_EQ(fields_of<LivenessProbe>(),
            (Fields{"HTTPGet httpGet,omitempty", "TCPSocket tcpSocket,omitempty",
                    "Exec exec,omitempty", "InitialDelaySeconds initialDelaySeconds,omitempty"}));
  EXPECT_EQ(fields_of<HTTPGetAction>(),
            (Fields{"Path path,omitempty", "Port port,omitempty", "Host host,omitempty"}));
  // Records without fields; for RestartPolicyAlways the information lies in whether the pointer to
  // it is set.
  EXPECT_EQ(fields_of<EmptyDir>(), Fields{});
  EXPECT_EQ(fields_of<RestartPolicyAlways>(), Fields{});
}

TEST(V1beta1Types, DisplayTextsAndFieldTypes) {
  struct Row {
    const reflect::Type& type;
    std::string display;
  };
  // The indexes rely on the field order pinned by the test above: Container 6 is Memory,
  // LivenessProbe 3 is InitialDelaySeconds and VolumeSource 2 is TolvPersistentDisk. A field
  // inserted earlier shifts them.
  const Row rows[] = {
      {reflect::type_of<ContainerManifest>(), "v1beta1.ContainerManifest"},
      {reflect::type_of<Ptr<ContainerManifest>>(), "*v1beta1.ContainerManifest"},
      {reflect::type_of<List<Container>>(), "[]v1beta1.Container"},
      {reflect::type_of<Protocol>(), "v1beta1.Protocol"},
      {reflect::type_of<PullPolicy>(), "v1beta1.PullPolicy"},
      {reflect::type_of<Container>().fields[6].type(), "int"},
      {reflect::type_of<LivenessProbe>().fields[3].type(), "int64"},
      {reflect::type_of<TCPSocketAction>().fields[0].type(), "util.IntOrString"},
      {reflect::type_of<VolumeSource>().fields[2].type(), "*v1beta1.TolvPersistentDisk"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.type.display, r.display);
  // The manifest carries the flag, while the Container records nested in it do not.
  EXPECT_TRUE(reflect::type_of<ContainerManifest>().api_object);
  EXPECT_FALSE(reflect::type_of<Container>().api_object);
}

}  // namespace
}  // namespace zefra::api::v1beta1
