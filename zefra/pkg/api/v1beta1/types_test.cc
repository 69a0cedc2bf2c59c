// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/api/v1beta1/types.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "zefra/pkg/api/internal/kinds.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/api/v1beta1/internal/kinds.h"

// The records both versions share, as their one entries file lists them, in each version.
namespace zefra::api {
namespace {
// The expansion takes its input from these two macros: the entries file to read and the name to
// give the resulting list, used below as api::CommonEntries.
#define ZEFRA_RECORDS "zefra/pkg/api/common_types.def"
#define ZEFRA_ENTRIES CommonEntries
#include "zefra/pkg/api/internal/expand_entries.h"
}  // namespace
}  // namespace zefra::api

namespace zefra::api::v1beta1 {
namespace {

// The same entries are expanded again inside this namespace, where their names resolve to the
// v1beta1 records. The macro text matches the earlier definitions exactly, and C++ allows such a
// repeated definition.
#define ZEFRA_RECORDS "zefra/pkg/api/common_types.def"
#define ZEFRA_ENTRIES CommonEntries
#include "zefra/pkg/api/internal/expand_entries.h"

using Fields = std::vector<std::string>;

// "Name key,marks" per field, e.g. "ContainerPort containerPort" or "Name name,omitempty"; the
// JSON and YAML tag texts must agree except where `yaml_differs` names the field.
Fields fields_of(const reflect::Type& type, std::string_view yaml_differs = "") {
  Fields out;
  for (const reflect::Field& f : type.fields) {
    auto json = reflect::tag_lookup(f.tag, "json");
    auto yaml = reflect::tag_lookup(f.tag, "yaml");
    // With the default empty name no field is exempt. A field missing both tags compares equal
    // here, but then shows up as "?" in the returned text.
    if (f.name != yaml_differs) {
      EXPECT_EQ(json, yaml) << type.display << "." << f.name;
    }
    // Reports the JSON tag even for the exempt field. An embedded record has an empty key, so
    // TypeMeta comes out as "TypeMeta ,inline".
    out.push_back(std::string(f.name) + " " + json.value_or("?"));
  }
  return out;
}

template <class T>
Fields fields_of() {
  return fields_of(reflect::type_of<T>());
}

// The lists are compared as ordered vectors, so moving a field fails the test just as renaming its
// key or changing its marks does.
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
  // Key exists only in this version; the internal EnvVar has just Name and Value. Path and
  // MountType in VolumeMount below are likewise absent from the internal record.
  EXPECT_EQ(fields_of<EnvVar>(),
            (Fields{"Name name", "Key key,omitempty", "Value value,omitempty"}));
  EXPECT_EQ(fields_of<VolumeMount>(),
            (Fields{"Name name", "ReadOnly readOnly,omitempty", "MountPath mountPath,omitempty",
                    "Path path,omitempty", "MountType mountType,omitempty"}));
  EXPECT_EQ(fields_of<Volume>(), (Fields{"Name name", "Source source"}));
  // None of the three keys is marked omitempty, unlike the RestartPolicy choices below, and the
  // third key is shorter than its field name.
  EXPECT_EQ(fields_of<VolumeSource>(),
            (Fields{"HostDir hostDir", "EmptyDir emptyDir", "TolvPersistentDisk persistentDisk"}));
  EXPECT_EQ(fields_of<TolvPersistentDisk>(),
            (Fields{"PDName pdName", "FSType fsType,omitempty", "Partition partition,omitempty",
                    "ReadOnly readOnly,omitempty"}));
  EXPECT_EQ(fields_of<RestartPolicy>(),
            (Fields{"Always always,omitempty", "OnFailure onFailure,omitempty",
                    "Never never,omitempty"}));
  EXPECT_EQ(fields_of<LivenessProbe>(),
            (Fields{"HTTPGet httpGet,omitempty", "TCPSocket tcpSocket,omitempty",
                    "Exec exec,omitempty", "InitialDelaySeconds initialDelaySeconds,omitempty"}));
  EXPECT_EQ(fields_of<HTTPGetAction>(),
            (Fields{"Path path,omitempty", "Port port,omitempty", "Host host,omitempty"}));
  EXPECT_EQ(fields_of<Handler>(), (Fields{"Exec exec,omitempty", "HTTPGet httpGet,omitempty"}));
  // Records without fields still have descriptions; what matters about them is whether a pointer
  // to one is set.
  EXPECT_EQ(fields_of<EmptyDir>(), Fields{});
  EXPECT_EQ(fields_of<RestartPolicyAlways>(), Fields{});
}

TEST(V1beta1Types, ObjectRecordsKeepOrderKeysAndMarks) {
  EXPECT_EQ(fields_of<TypeMeta>(),
            (Fields{"Kind kind,omitempty", "ID id,omitempty", "UID uid,omitempty",
                    "CreationTimestamp creationTimestamp,omitempty", "SelfLink selfLink,omitempty",
                    "ResourceVersion resourceVersion,omitempty", "APIVersion apiVersion,omitempty",
                    "Namespace namespace,omitempty", "Annotations annotations,omitempty"}));
  EXPECT_EQ(fields_of<Pod>(),
            (Fields{"TypeMeta ,inline", "Labels labels,omitempty",
                    "DesiredState desiredState,omitempty", "CurrentState currentState,omitempty"}));
  EXPECT_EQ(fields_of<ReplicationController>(),
            (Fields{"TypeMeta ,inline", "DesiredState desiredState,omitempty",
                    "CurrentState currentState,omitempty", "Labels labels,omitempty"}));
  EXPECT_EQ(fields_of<ContainerStateTerminated>(),
            (Fields{"ExitCode exitCode", "Signal signal,omitempty", "Reason reason,omitempty",
                    "StartedAt startedAt,omitempty", "FinishedAt finishedAt,omitempty"}));
  EXPECT_EQ(fields_of<Service>(),
            (Fields{"TypeMeta ,inline", "Port port", "Protocol protocol,omitempty",
                    "Labels labels,omitempty", "Selector selector,omitempty",
                    "CreateExternalLoadBalancer createExternalLoadBalancer,omitempty",
                    "ContainerPort containerPort,omitempty", "PortalIP portalIP,omitempty",
                    "ProxyPort proxyPort,omitempty"}));
  EXPECT_EQ(fields_of<Minion>(), (Fields{"TypeMeta ,inline", "HostIP hostIP,omitempty",
                                         "NodeResources resources,omitempty"}));
  // Both Minions and Items are listed in this version, while the internal MinionList has Items
  // alone, which makes it one of the records that cannot share an entry.
  EXPECT_EQ(fields_of<MinionList>(),
            (Fields{"TypeMeta ,inline", "Minions minions,omitempty", "Items items,omitempty"}));
  // The field name and the key differ: Type is written under "reason". Renaming either to match
  // the other would change the record or its external form.
  EXPECT_EQ(fields_of<StatusCause>(), (Fields{"Type reason,omitempty", "Message message,omitempty",
                                              "Field field,omitempty"}));
  EXPECT_EQ(fields_of<Status>(), (Fields{"TypeMeta ,inline", "Status status,omitempty",
                                         "Message message,omitempty", "Reason reason,omitempty",
                                         "Details details,omitempty", "Code code,omitempty"}));
  EXPECT_EQ(fields_of<Endpoints>(), (Fields{"TypeMeta ,inline", "Endpoints endpoints,omitempty"}));
  EXPECT_EQ(fields_of<ServerOp>(), (Fields{"TypeMeta ,inline"}));
  EXPECT_EQ(fields_of<ServiceList>(), (Fields{"TypeMeta ,inline", "Items items"}));
  EXPECT_EQ(fields_of<BoundPods>(), (Fields{"TypeMeta ,inline", "Host host", "Items items"}));
  EXPECT_EQ(fields_of<ObjectReference>(),
            (Fields{"Kind kind,omitempty", "Namespace namespace,omitempty", "Name name,omitempty",
                    "UID uid,omitempty", "APIVersion apiVersion,omitempty",
                    "ResourceVersion resourceVersion,omitempty", "FieldPath fieldPath,omitempty"}));

  // The one field whose marks differ between the formats.
  const reflect::Field& items = reflect::type_of<PodList>().fields[1];
  // Index 1 is used because the embedded TypeMeta takes index 0. Checking the name first makes a
  // shifted index show up as such, not as a puzzling tag mismatch.
  EXPECT_EQ(items.name, "Items");
  EXPECT_EQ(items.tag, R"(json:"items" yaml:"items,omitempty")");
  // Without the exemption fields_of would report a failure, since "items" and "items,omitempty"
  // differ. The result shows the JSON side, which has no omitempty.
  EXPECT_EQ(fields_of(reflect::type_of<PodList>(), "Items"),
            (Fields{"TypeMeta ,inline", "Items items"}));
}

TEST(V1beta1Types, DisplayTextsAndFieldTypes) {
  struct Row {
    const reflect::Type& type;
    std::string display;
    reflect::Kind kind;
  };
  // Fields are picked by position, so inserting one earlier in a record shifts these rows. In
  // Service, for example, index 6 is ContainerPort, counting the embedded TypeMeta as 0; in
  // TypeMeta, index 5 is ResourceVersion.
  const Row rows[] = {
      {reflect::type_of<Pod>(), "v1beta1.Pod", reflect::Kind::Record},
      {reflect::type_of<Ptr<Pod>>(), "*v1beta1.Pod", reflect::Kind::Pointer},
      {reflect::type_of<List<Container>>(), "[]v1beta1.Container", reflect::Kind::List},
      {reflect::type_of<Protocol>(), "v1beta1.Protocol", reflect::Kind::String},
      {reflect::type_of<PullPolicy>(), "v1beta1.PullPolicy", reflect::Kind::String},
      {reflect::type_of<PodStatus>(), "v1beta1.PodStatus", reflect::Kind::String},
      {reflect::type_of<ResourceName>(), "v1beta1.ResourceName", reflect::Kind::String},
      {reflect::type_of<StatusReason>(), "v1beta1.StatusReason", reflect::Kind::String},
      {reflect::type_of<CauseType>(), "v1beta1.CauseType", reflect::Kind::String},
      {reflect::type_of<PodInfo>(), "v1beta1.PodInfo", reflect::Kind::Map},
      {reflect::type_of<PodInfo>().elem(), "v1beta1.ContainerStatus", reflect::Kind::Record},
      {reflect::type_of<ResourceList>(), "v1beta1.ResourceList", reflect::Kind::Map},
      {reflect::type_of<ResourceList>().key(), "v1beta1.ResourceName", reflect::Kind::String},
      {reflect::type_of<ResourceList>().elem(), "util.IntOrString", reflect::Kind::Record},
      {reflect::type_of<Pod>().fields[1].type(), "map[string]string", reflect::Kind::Map},
      {reflect::type_of<TypeMeta>().fields[3].type(), "util.Time", reflect::Kind::Record},
      {reflect::type_of<TypeMeta>().fields[5].type(), "uint64", reflect::Kind::Uint},
      {reflect::type_of<ContainerStateRunning>().fields[0].type(), "time.Time",
       reflect::Kind::Record},
      {reflect::type_of<Event>().fields[6].type(), "util.Time", reflect::Kind::Record},
      {reflect::type_of<Container>().fields[6].type(), "int", reflect::Kind::Int},
      {reflect::type_of<LivenessProbe>().fields[3].type(), "int64", reflect::Kind::Int},
      {reflect::type_of<Service>().fields[6].type(), "util.IntOrString", reflect::Kind::Record},
      {reflect::type_of<VolumeSource>().fields[2].type(), "*v1beta1.TolvPersistentDisk",
       reflect::Kind::Pointer},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(r.type.display, r.display);
    EXPECT_EQ(r.type.kind, r.kind) << r.display;
  }
  // Embedding is a property of the field, not of its type, so the display texts and kinds above
  // cannot show it.
  EXPECT_TRUE(reflect::type_of<Pod>().fields[0].embedded);
}

// The descriptions of a list of types, in its order.
template <class Types>
std::vector<const reflect::Type*> types() {
  std::vector<const reflect::Type*> out;
  // The lambda takes no arguments, so the list has to pass each type as an explicit template
  // argument. The addresses stored serve as identities, which the sets and comparisons below rely
  // on.
  Types::each([&]<class T> { out.push_back(&reflect::type_of<T>()); });
  return out;
}

// A version's kinds are exactly its records that are API objects, each once; every kind but
// ContainerManifest embeds the version's TypeMeta first.
template <class Entries, class Kinds, class Meta>
void expect_kinds_are_the_api_objects() {
  const std::vector<const reflect::Type*> kinds = types<Kinds>();
  const std::set<const reflect::Type*> kind_set(kinds.begin(), kinds.end());
  // The set drops duplicates, so equal sizes mean that no kind is listed twice.
  EXPECT_EQ(kind_set.size(), kinds.size());
  std::set<std::string_view> names;
  for (const reflect::Type* t : types<AllRecordsOf<Entries>>()) {
    // Checks both directions at once: an API object missing from the kinds fails, and so does a
    // kind whose record is not marked as an API object.
    EXPECT_EQ(t->api_object, kind_set.contains(t)) << t->display;
    if (kind_set.contains(t)) names.insert(t->name);
  }
  // Names were gathered only from records that are kinds, so the count falls short if a kind is
  // not among the version's records or if two kinds share a name.
  EXPECT_EQ(names.size(), kinds.size());
  // The comparisons above would all hold for empty lists; these known names, and the known parts
  // that must be absent, rule that out.
  for (std::string_view kind : {"Pod", "ContainerManifest", "MinionList", "BoundPods"}) {
    EXPECT_TRUE(names.contains(kind)) << kind;
  }
  for (std::string_view part : {"Container", "TypeMeta", "PodState", "ObjectReference"}) {
    EXPECT_FALSE(names.contains(part)) << part;
  }
  for (const reflect::Type* t : kinds) {
    // A manifest starts with its own Version field and has no TypeMeta, so the checks on the first
    // field do not apply to it.
    if (t->name == "ContainerManifest") continue;
    // Has to be an ASSERT: the next lines read fields[0], which an empty record does not have.
    ASSERT_FALSE(t->fields.empty()) << t->display;
    EXPECT_EQ(t->fields[0].name, "TypeMeta") << t->display;
    EXPECT_TRUE(t->fields[0].embedded) << t->display;
    // Compares addresses, not names, because both versions have a record called TypeMeta and a
    // kind must embed the one from its own version.
    EXPECT_EQ(&t->fields[0].type(), &reflect::type_of<Meta>()) << t->display;
  }
}

TEST(V1beta1Types, TheKindsAreExactlyTheApiObjects) {
  // Unqualified names resolve to v1beta1 here, and the call below names the internal version's
  // lists explicitly, so the two versions go through the same checks.
  expect_kinds_are_the_api_objects<Entries, Kinds, TypeMeta>();
  expect_kinds_are_the_api_objects<api::Entries, api::Kinds, api::TypeMeta>();
}

// The internal record of the same name, and whether it is one of the four that differ.
struct Pair {
  const reflect::Type& internal;
  const reflect::Type& external;
};
template <class Internal, class External>
Pair pair() {
  return {reflect::type_of<Internal>(), reflect::type_of<External>()};
}
// The arguments only carry their type lists. Both packs expand in step, so the first internal
// record meets the first external one, and lists of different lengths do not compile. Pairing is
// by position; the test checks the names afterwards.
template <class... Internal, class... External>
std::vector<Pair> pairs(TypeList<Internal...>, TypeList<External...>) {
  return {pair<Internal, External>()...};
}

// A field's type display with the version's package written as "V.", so the two versions'
// texts compare equal when the types are namesakes.
std::string neutral(std::string display) {
  for (std::string_view package : {"v1beta1.", "api."}) {
    // Searches again from the start after each replacement and ends because "V." contains neither
    // package text. Both "*v1beta1.Pod" and "*api.Pod" become "*V.Pod", while "util.Time" is left
    // as it is.
    for (auto at = display.find(package); at != std::string::npos; at = display.find(package)) {
      display.replace(at, package.size(), "V.");
    }
  }
  return display;
}

TEST(InternalTypes, MirrorV1beta1RecordForRecord) {
  namespace in = ::zefra::api;
  // The shared entries, expanded in each version.
  const std::vector<Pair> same =
      pairs(AllRecordsOf<api::CommonEntries>{}, AllRecordsOf<CommonEntries>{});
  const Pair differing[] = {
      pair<in::TypeMeta, TypeMeta>(),
      pair<in::EnvVar, EnvVar>(),
      pair<in::VolumeMount, VolumeMount>(),
      pair<in::MinionList, MinionList>(),
  };
  // Every other record of each version is one of the four.
  EXPECT_EQ(same.size() + std::size(differing), AllRecordsOf<Entries>::size);
  // Together with the count above, this makes a new record show up: one added to a single version,
  // outside the shared entries, breaks the sum until it is listed among the differing pairs.
  EXPECT_EQ(same.size() + std::size(differing), AllRecordsOf<api::Entries>::size);
  // Guards against an empty expansion, which would let the loop below pass without comparing
  // anything.
  EXPECT_GT(same.size(), 0u);
  for (const Pair& p : same) {
    EXPECT_EQ(p.internal.display, "api." + std::string(p.external.name));
    EXPECT_EQ(p.internal.api_object, p.external.api_object) << p.internal.display;
    // Stops here on a mismatch, since the loop indexes both field lists by the internal record's
    // count.
    ASSERT_EQ(p.internal.fields.size(), p.external.fields.size()) << p.internal.display;
    for (std::size_t i = 0; i < p.internal.fields.size(); ++i) {
      const reflect::Field& a = p.internal.fields[i];
      const reflect::Field& b = p.external.fields[i];
      EXPECT_EQ(a.name, b.name) << p.internal.display;
      // Compares the raw tag text, so the JSON and YAML marks must both match, including the
      // differing pair on PodList's Items.
      EXPECT_EQ(a.tag, b.tag) << p.internal.display << "." << a.name;
      EXPECT_EQ(a.embedded, b.embedded) << p.internal.display << "." << a.name;
      EXPECT_EQ(neutral(a.type().display), neutral(b.type().display))
          << p.internal.display << "." << a.name;
      // Namesakes, never the same type: each version holds its own records.
      if (!a.type().package.empty() && a.type().package != "util" && a.type().package != "time") {
        // Types with no package, or from util and time, may be one description used by both
        // versions, so they are skipped. For the rest, equal addresses would mean that one
        // version's record refers to the other's types.
        EXPECT_NE(&a.type(), &b.type()) << p.internal.display << "." << a.name;
      }
    }
  }
  // Only the name and the API object mark can be compared for these four; their differing fields
  // are spelled out in the next test.
  for (const Pair& p : differing) {
    EXPECT_EQ(p.internal.display, "api." + std::string(p.external.name));
    EXPECT_EQ(p.internal.api_object, p.external.api_object) << p.internal.display;
  }
}

TEST(InternalTypes, TheFourDifferences) {
  namespace in = ::zefra::api;
  // Compared with v1beta1, Name under "name" replaces ID under "id", and UID comes after Namespace
  // instead of right after the identifier.
  EXPECT_EQ(fields_of<in::TypeMeta>(),
            (Fields{"Kind kind,omitempty", "Name name,omitempty",
                    "CreationTimestamp creationTimestamp,omitempty", "SelfLink selfLink,omitempty",
                    "ResourceVersion resourceVersion,omitempty", "APIVersion apiVersion,omitempty",
                    "Namespace namespace,omitempty", "UID uid,omitempty",
                    "Annotations annotations,omitempty"}));
  // Index 4 is ResourceVersion here, against index 5 in v1beta1, where its type is uint64.
  // Conversion between the versions therefore has to turn text into a number and back.
  EXPECT_EQ(reflect::type_of<in::TypeMeta>().fields[4].type().display, "string");
  EXPECT_EQ(fields_of<in::EnvVar>(), (Fields{"Name name", "Value value,omitempty"}));
  EXPECT_EQ(fields_of<in::VolumeMount>(),
            (Fields{"Name name", "ReadOnly readOnly,omitempty", "MountPath mountPath,omitempty"}));
  EXPECT_EQ(fields_of<in::MinionList>(), (Fields{"TypeMeta ,inline", "Items items,omitempty"}));
  // Reads the raw tag because fields_of without an exemption would fail on this field; the
  // internal PodList has the same uneven marks as the external one.
  EXPECT_EQ(reflect::type_of<in::PodList>().fields[1].tag,
            R"(json:"items" yaml:"items,omitempty")");

  struct Row {
    const reflect::Type& type;
    std::string display;
  };
  // The same composite and named types as in the v1beta1 table, now expected under the "api"
  // package; an internal list, map or pointer built on a v1beta1 type would show the wrong prefix.
  const Row rows[] = {
      {reflect::type_of<List<in::Container>>(), "[]api.Container"},
      {reflect::type_of<Ptr<in::Pod>>(), "*api.Pod"},
      {reflect::type_of<in::ResourceList>(), "api.ResourceList"},
      {reflect::type_of<in::ResourceList>().key(), "api.ResourceName"},
      {reflect::type_of<in::PodInfo>().elem(), "api.ContainerStatus"},
      {reflect::type_of<in::Protocol>(), "api.Protocol"},
  };
  for (const Row& r : rows) EXPECT_EQ(r.type.display, r.display);
}

}  // namespace
}  // namespace zefra::api::v1beta1
