// SPDX-License-Identifier: Apache-2.0
// Populated internal objects of every kind, for round-trip tests and benchmarks: every field
// that survives a trip through v1beta1 and its JSON form holds a value (maps and lists are
// non-empty, resource versions are decimal numbers without leading zeros, times are whole
// seconds). Pod states hold running, terminated and waiting container states.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "zefra/base/time/time.h"
#include "zefra/pkg/api/types.h"
#include "zefra/pkg/runtime/interfaces.h"

namespace zefra::api::testing {

// An object that owns `value`.
template <class T>
runtime::Object own(T value) {
  // Takes the value by move into a new shared allocation, so the Object keeps it alive by itself
  // and a caller may pass a temporary, as in own(pod(1)).
  return runtime::Object::of(std::make_shared<T>(std::move(value)));
}

// The parse result is dereferenced without a check, so the argument must be a valid RFC 3339 time;
// the callers here pass fixed literals.
inline util::Time at(const std::string& rfc3339) { return *time::parse_rfc3339(rfc3339); }

// The index makes the name, self link, resource version, UID and annotation differ between objects
// of one kind, while time and namespace stay fixed. For ("pod", 1) the name is pod-1 and the UID
// uid-1.
inline TypeMeta meta(const std::string& kind_name, int i) {
  TypeMeta m;
  m.Name = kind_name + "-" + std::to_string(i);
  m.CreationTimestamp = at("2014-10-01T12:00:00Z");
  m.SelfLink = "/api/v1beta1/things/" + m.Name;
  // The v1beta1 TypeMeta holds this as a uint64 while the internal one holds a string, so only
  // canonical decimal text comes back unchanged. Starting at 100 gives "101" for i = 1.
  m.ResourceVersion = std::to_string(100 + i);
  m.Namespace = "default";
  m.UID = "uid-" + std::to_string(i);
  m.Annotations = std::map<std::string, std::string>{{"note", "n" + std::to_string(i)}};
  return m;
}

inline Container container(int i) {
  Container c;
  c.Name = "c" + std::to_string(i);
  c.Image = "registry/image:" + std::to_string(i);
  c.Command = std::vector<std::string>{"/bin/run", "--port=80"};
  c.WorkingDir = "/srv";
  Port web;
  web.Name = "web";
  web.HostPort = 8080;
  web.ContainerPort = 80;
  web.Protocol = "TCP";
  web.HostIP = "10.0.0.1";
  // Name, HostPort and HostIP stay unset here, and their keys are marked omitempty, so the list
  // has one port with the optional members and one without them.
  Port dns;
  dns.ContainerPort = 53;
  dns.Protocol = "UDP";
  c.Ports = std::vector<Port>{web, dns};
  c.Env = std::vector<EnvVar>{{"HOME", "/root"}, {"MODE", "fast"}};
  c.Memory = 1 << 20;
  c.CPU = 500;
  // Filled by position: Name, ReadOnly, MountPath. Reordering the record's fields would change
  // what these values mean. The name matches the "data" volume that manifest() defines.
  c.VolumeMounts = std::vector<VolumeMount>{{"data", true, "/data"}};
  // The probe and its action are pointers, so each level has to be created before a member below
  // it is set; the same goes for Lifecycle and its handlers.
  c.LivenessProbe = std::make_shared<LivenessProbe>();
  c.LivenessProbe->HTTPGet = std::make_shared<HTTPGetAction>();
  c.LivenessProbe->HTTPGet->Path = "/healthz";
  c.LivenessProbe->HTTPGet->Port = util::IntOrString::from_int(8080);
  c.LivenessProbe->HTTPGet->Host = "localhost";
  c.LivenessProbe->InitialDelaySeconds = 5;
  c.Lifecycle = std::make_shared<Lifecycle>();
  c.Lifecycle->PostStart = std::make_shared<Handler>();
  c.Lifecycle->PostStart->Exec = std::make_shared<ExecAction>();
  c.Lifecycle->PostStart->Exec->Command = std::vector<std::string>{"echo", "started"};
  c.Lifecycle->PreStop = std::make_shared<Handler>();
  c.Lifecycle->PreStop->HTTPGet = std::make_shared<HTTPGetAction>();
  // A port given by name, where the liveness probe above gives a number, so both forms of
  // IntOrString pass through a container. The two handlers likewise differ: one runs a command,
  // the other makes an HTTP request.
  c.Lifecycle->PreStop->HTTPGet->Port = util::IntOrString::from_string("admin");
  c.Privileged = true;
  c.ImagePullPolicy = "PullIfNotPresent";
  return c;
}

inline ContainerManifest manifest(int i) {
  ContainerManifest m;
  m.Version = "v1beta1";
  m.ID = "manifest-" + std::to_string(i);
  m.UUID = "uuid-" + std::to_string(i);
  Volume host;
  host.Name = "data";
  host.Source = std::make_shared<VolumeSource>();
  host.Source->HostDir = std::make_shared<HostDir>();
  host.Source->HostDir->Path = "/var/data";
  Volume scratch;
  scratch.Name = "scratch";
  scratch.Source = std::make_shared<VolumeSource>();
  // EmptyDir has no fields, so the non-null pointer alone records the choice of source. The three
  // volumes set one VolumeSource member each, which covers them all.
  scratch.Source->EmptyDir = std::make_shared<EmptyDir>();
  Volume disk;
  disk.Name = "disk";
  disk.Source = std::make_shared<VolumeSource>();
  disk.Source->TolvPersistentDisk = std::make_shared<TolvPersistentDisk>();
  disk.Source->TolvPersistentDisk->PDName = "pd";
  disk.Source->TolvPersistentDisk->FSType = "ext4";
  disk.Source->TolvPersistentDisk->Partition = 1;
  disk.Source->TolvPersistentDisk->ReadOnly = true;
  m.Volumes = std::vector<Volume>{host, scratch, disk};
  // Neighbouring indexes keep the two containers distinct: manifest(1) holds c1 and c2, with
  // images tagged 1 and 2.
  m.Containers = std::vector<Container>{container(i), container(i + 1)};
  m.RestartPolicy.Always = std::make_shared<RestartPolicyAlways>();
  return m;
}

inline PodState pod_state(int i) {
  PodState s;
  s.Manifest = manifest(i);
  s.Status = "Running";
  s.Host = "host-" + std::to_string(i);
  // The remainder keeps the last octet within 0 to 249 for any non-negative index, so long pod
  // lists still get well-formed addresses; i = 251 gives 10.1.0.1.
  s.HostIP = "10.1.0." + std::to_string(i % 250);
  s.PodIP = "10.2.0." + std::to_string(i % 250);
  ContainerStatus running;
  running.State.Running = std::make_shared<ContainerStateRunning>();
  running.State.Running->StartedAt = at("2014-10-01T12:00:01Z");
  running.RestartCount = 1;
  // Copied from the pod state, so s.PodIP has to be set before this line.
  running.PodIP = s.PodIP;
  running.Image = "registry/image";
  ContainerStatus ended;
  ended.State.Termination = std::make_shared<ContainerStateTerminated>();
  ended.State.Termination->ExitCode = 2;
  ended.State.Termination->Signal = 9;
  ended.State.Termination->Reason = "killed";
  ended.State.Termination->StartedAt = at("2014-10-01T12:00:02Z");
  ended.State.Termination->FinishedAt = at("2014-10-01T12:00:03Z");
  ended.Image = "registry/other";
  ContainerStatus waiting;
  waiting.State.Waiting = std::make_shared<ContainerStateWaiting>();
  waiting.State.Waiting->Reason = "pulling";
  waiting.Image = "registry/third";
  s.Info = PodInfo(
      std::map<std::string, ContainerStatus>{{"a", running}, {"b", ended}, {"c", waiting}});
  return s;
}

inline Pod pod(int i) {
  Pod p;
  p.TypeMeta = meta("pod", i);
  p.Labels = std::map<std::string, std::string>{{"app", "web"}, {"tier", "front"}};
  p.DesiredState = pod_state(i);
  // Uses the next index so that the two states differ: pod(1) wants host-1 and reports host-2. A
  // conversion that mixed them up would change the result.
  p.CurrentState = pod_state(i + 1);
  return p;
}

inline PodList pod_list(int n) {
  PodList l;
  l.TypeMeta = meta("podlist", 0);
  // Makes the list present but empty before the loop appends through it. pod_list(0) therefore has
  // an empty list, unlike a default PodList, whose Items was never set.
  l.Items.emplace();
  for (int i = 0; i < n; ++i) l.Items->push_back(pod(i));
  return l;
}

inline ReplicationController replication_controller(int i) {
  ReplicationController rc;
  rc.TypeMeta = meta("rc", i);
  rc.DesiredState.Replicas = 3;
  rc.DesiredState.ReplicaSelector = std::map<std::string, std::string>{{"app", "web"}};
  rc.DesiredState.PodTemplate.DesiredState = pod_state(i);
  rc.DesiredState.PodTemplate.Labels = std::map<std::string, std::string>{{"app", "web"}};
  // Replica count, pod template state and template labels all differ from the desired state, so
  // swapping the two states would be noticed; the selectors are the same.
  rc.CurrentState.Replicas = 2;
  rc.CurrentState.ReplicaSelector = std::map<std::string, std::string>{{"app", "web"}};
  rc.CurrentState.PodTemplate.DesiredState = pod_state(i + 1);
  rc.CurrentState.PodTemplate.Labels = std::map<std::string, std::string>{{"x", "y"}};
  rc.Labels = std::map<std::string, std::string>{{"owner", "team"}};
  return rc;
}

inline Service service(int i) {
  Service s;
  s.TypeMeta = meta("service", i);
  s.Port = 80;
  s.Protocol = "TCP";
  s.Labels = std::map<std::string, std::string>{{"app", "web"}};
  s.Selector = std::map<std::string, std::string>{{"app", "web"}};
  s.CreateExternalLoadBalancer = true;
  s.ContainerPort = util::IntOrString::from_string("http");
  s.PortalIP = "10.0.0.10";
  s.ProxyPort = 9000;
  return s;
}

inline Minion minion(int i) {
  Minion m;
  m.TypeMeta = meta("minion", i);
  m.HostIP = "10.3.0." + std::to_string(i);
  // One quantity is an integer and the other a string, so the map's values cover both forms of
  // IntOrString under typed ResourceName keys.
  m.NodeResources.Capacity = ResourceList(std::map<ResourceName, util::IntOrString>{
      {ResourceName("cpu"), util::IntOrString::from_int(4)},
      {ResourceName("memory"), util::IntOrString::from_string("8Gi")}});
  return m;
}

inline api::Status status(int i) {
  api::Status s;
  s.TypeMeta = meta("status", i);
  s.Status = "Failure";
  s.Message = "not found";
  s.Reason = "NotFound";
  s.Details = std::make_shared<StatusDetails>();
  s.Details->ID = "thing";
  s.Details->Kind = "Pod";
  StatusCause cause;
  cause.Type = "FieldValueRequired";
  cause.Message = "required";
  cause.Field = "id";
  s.Details->Causes = std::vector<StatusCause>{cause};
  s.Code = 404;
  return s;
}

inline api::Endpoints endpoints(int i) {
  api::Endpoints e;
  e.TypeMeta = meta("endpoints", i);
  e.Endpoints = std::vector<std::string>{"10.0.0.1:80", "10.0.0.2:80"};
  return e;
}

inline Event event(int i) {
  Event e;
  e.TypeMeta = meta("event", i);
  e.InvolvedObject.Kind = "Pod";
  e.InvolvedObject.Namespace = "default";
  e.InvolvedObject.Name = "pod-1";
  e.InvolvedObject.UID = "uid-1";
  e.InvolvedObject.APIVersion = "v1beta1";
  // This field is a string in both versions, unlike the one in TypeMeta, so the leading zeros must
  // survive; a trip through a number would turn "007" into "7".
  e.InvolvedObject.ResourceVersion = "007";
  e.InvolvedObject.FieldPath = "desiredState.manifest.containers[0]";
  e.Status = "running";
  e.Reason = "started";
  e.Message = "container started";
  e.Source = "kubelet";
  // Carries a +02:00 offset where the other times here are in UTC: the instant is 10:00:04Z, so
  // reading the clock digits without the offset would be two hours off.
  e.Timestamp = at("2014-10-01T12:00:04+02:00");
  return e;
}

inline BoundPod bound_pod(int i) {
  BoundPod b;
  b.TypeMeta = meta("boundpod", i);
  // Built only for its parts: the spec takes the volumes, containers and restart policy, while the
  // manifest's Version, ID and UUID are left behind.
  ContainerManifest m = manifest(i);
  b.Spec.Volumes = m.Volumes;
  b.Spec.Containers = m.Containers;
  b.Spec.RestartPolicy = m.RestartPolicy;
  return b;
}

}  // namespace zefra::api::testing
