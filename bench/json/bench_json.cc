// SPDX-License-Identifier: Apache-2.0
// The JSON writer on a large manifest (1,000 containers with 8 ports each), indented as the
// command writes it, against nlohmann::json dumping the same document prebuilt and against a
// hand-written writer that appends the same text directly; and the reader on the same text and
// on an image record as the engine returns it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "zefra/base/json/json.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

namespace v1 = zefra::api::v1beta1;

// The content depends on the two counts alone. Container 0 with port index 1 gets ContainerPort
// 8001 and the port name web0-tcp-8001. Volumes is left unset, which the JSON writers show as
// null.
v1::ContainerManifest make_manifest(int containers, int ports) {
  v1::ContainerManifest m;
  m.Version = "v1beta1";
  m.ID = "web-pod";
  // Engages the list even when `containers` is 0, because the code that reads the manifest
  // dereferences Containers without a test.
  m.Containers.emplace();
  for (int c = 0; c < containers; ++c) {
    v1::Container& container = m.Containers->emplace_back();
    container.Name = "web" + std::to_string(c);
    container.Image = "user/web" + std::to_string(c) + ":latest";
    container.Ports.emplace();
    for (int p = 0; p < ports; ++p) {
      v1::Port& port = container.Ports->emplace_back();
      port.ContainerPort = 8000 + p;
      port.Protocol = "TCP";
      port.Name = container.Name + "-tcp-" + std::to_string(port.ContainerPort);
    }
  }
  m.RestartPolicy.Always = std::make_shared<v1::RestartPolicyAlways>();
  return m;
}

// ordered_json keeps members in the order they are inserted, so the assignments must follow the
// order in which the records are written. Sorted keys would put containers first and break the
// comparison in same_text_everywhere().
nlohmann::ordered_json to_document(const v1::ContainerManifest& m) {
  nlohmann::ordered_json doc;
  doc["version"] = m.Version;
  doc["id"] = m.ID;
  doc["volumes"] = nullptr;
  doc["containers"] = nlohmann::ordered_json::array();
  for (const v1::Container& c : *m.Containers) {
    nlohmann::ordered_json container;
    container["name"] = c.Name;
    container["image"] = c.Image;
    // Ports that are unset or empty get no member at all, as in append_hand_written().
    if (c.Ports && !c.Ports->empty()) {
      container["ports"] = nlohmann::ordered_json::array();
      for (const v1::Port& p : *c.Ports) {
        nlohmann::ordered_json port;
        port["name"] = p.Name;
        port["containerPort"] = p.ContainerPort;
        // The cast picks the plain string out of the member's own type, so the document stores
        // ordinary text.
        port["protocol"] = static_cast<const std::string&>(p.Protocol);
        container["ports"].push_back(std::move(port));
      }
    }
    container["imagePullPolicy"] = static_cast<const std::string&>(c.ImagePullPolicy);
    doc["containers"].push_back(std::move(container));
  }
  // Indexing a null value turns it into an object, which creates restartPolicy on the way. The
  // explicit object() makes the member {} where a default value would be null.
  doc["restartPolicy"]["always"] = nlohmann::ordered_json::object();
  return doc;
}

// The floor: the members the command fills, appended in place by code that knows the layout.
void append_hand_written(std::string& out, const v1::ContainerManifest& m) {
  using zefra::json::append_quoted;
  // Line breaks and two-space steps are spelled out in the literals, so they match only an indent
  // of two spaces and an empty prefix. The manifest needs at least one container and the Always
  // policy, since the brackets and that member are written without looking.
  out += "{\n  \"version\": ";
  append_quoted(out, m.Version);
  out += ",\n  \"id\": ";
  append_quoted(out, m.ID);
  out += ",\n  \"volumes\": null,\n  \"containers\": [";
  bool first = true;
  for (const v1::Container& c : *m.Containers) {
    // The comma belongs to the entry that follows it, so the last container leaves none behind.
    out += first ? "\n    {\n      \"name\": " : ",\n    {\n      \"name\": ";
    first = false;
    append_quoted(out, c.Name);
    out += ",\n      \"image\": ";
    append_quoted(out, c.Image);
    if (c.Ports && !c.Ports->empty()) {
      out += ",\n      \"ports\": [";
      bool first_port = true;
      for (const v1::Port& p : *c.Ports) {
        out +=
            first_port ? "\n        {\n          \"name\": " : ",\n        {\n          \"name\": ";
        first_port = false;
        append_quoted(out, p.Name);
        out += ",\n          \"containerPort\": ";
        out += std::to_string(p.ContainerPort);
        out += ",\n          \"protocol\": ";
        append_quoted(out, p.Protocol);
        out += "\n        }";
      }
      out += "\n      ]";
    }
    out += ",\n      \"imagePullPolicy\": ";
    append_quoted(out, c.ImagePullPolicy);
    out += "\n    }";
  }
  out += "\n  ],\n  \"restartPolicy\": {\n    \"always\": {}\n  }\n}";
}

// One instance is built on first use and kept, so the writers compared below all get identical
// input.
const v1::ContainerManifest& manifest() {
  static const v1::ContainerManifest m = make_manifest(1000, 8);
  return m;
}

// All three must write the same bytes, or the comparison means nothing.
bool same_text_everywhere() {
  // Runs once per process; later calls return the stored answer.
  static const bool same = [] {
    auto ours = zefra::json::marshal_indent(manifest(), "", "  ");
    std::string hand;
    append_hand_written(hand, manifest());
    const std::string theirs = to_document(manifest()).dump(2);
    // `ours` is tested first because a failed result has no text to compare. Two equalities cover
    // all three texts.
    return ours && *ours == hand && hand == theirs;
  }();
  return same;
}

void BM_IndentZefra(benchmark::State& state) {
  // The check runs before the timed loop, so its cost stays out of the measurement, and a mismatch
  // reports an error instead of a figure.
  if (!same_text_everywhere()) return state.SkipWithError("writers disagree");
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto text = zefra::json::marshal_indent(manifest(), "", "  ");
    bytes = text->size();
    benchmark::DoNotOptimize(text->data());
  }
  // `bytes` holds the length of one text, the same in each iteration, so the product is the total
  // written.
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_IndentZefra)->Unit(benchmark::kMillisecond);

void BM_IndentNlohmannPrebuilt(benchmark::State& state) {
  if (!same_text_everywhere()) return state.SkipWithError("writers disagree");
  // Made outside the loop: the time covers dump() alone, not the copying of the records into the
  // document.
  const nlohmann::ordered_json doc = to_document(manifest());
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = doc.dump(2);
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_IndentNlohmannPrebuilt)->Unit(benchmark::kMillisecond);

void BM_IndentHandWritten(benchmark::State& state) {
  if (!same_text_everywhere()) return state.SkipWithError("writers disagree");
  std::size_t bytes = 0;
  for (auto _ : state) {
    // A new string each time, with no reserve, so the growth of the buffer is part of what is
    // measured.
    std::string text;
    append_hand_written(text, manifest());
    bytes = text.size();
    benchmark::DoNotOptimize(text.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_IndentHandWritten)->Unit(benchmark::kMillisecond);

void BM_CompactZefra(benchmark::State& state) {
  for (auto _ : state) {
    auto text = zefra::json::marshal(manifest());
    benchmark::DoNotOptimize(text->data());
  }
}
BENCHMARK(BM_CompactZefra)->Unit(benchmark::kMillisecond);

void BM_UnmarshalManifestZefra(benchmark::State& state) {
  // The input is the indented text, so its whitespace counts in the bytes per second.
  const std::string text = *zefra::json::marshal_indent(manifest(), "", "  ");
  for (auto _ : state) {
    // Declared inside the loop so that decoding starts from an empty record each time; building
    // and freeing its lists is timed too.
    v1::ContainerManifest m;
    if (!zefra::json::unmarshal(text, m)) return state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(m.Containers->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_UnmarshalManifestZefra)->Unit(benchmark::kMillisecond);

void BM_ParseManifestNlohmann(benchmark::State& state) {
  const std::string text = *zefra::json::marshal_indent(manifest(), "", "  ");
  for (auto _ : state) {
    // Produces a generic document rather than typed records, so the work differs from
    // BM_UnmarshalManifestZefra even though the text is the same.
    auto doc = nlohmann::ordered_json::parse(text);
    benchmark::DoNotOptimize(doc.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ParseManifestNlohmann)->Unit(benchmark::kMillisecond);

}  // namespace

// The image record as the engine returns it, mirrored here with the fields the command reads.
namespace bench_image {
using namespace zefra::reflect::prelude;

// Each header works from the macros defined above it. Naming the same .def file both times keeps
// the declarations and definitions in step.
#define ZEFRA_RECORDS "bench/json/bench_image.def"
#include "zefra/base/reflect/declare_records.h"
#define ZEFRA_RECORDS "bench/json/bench_image.def"
#define ZEFRA_RECORDS_PACKAGE "bench"
#include "zefra/base/reflect/define_records.h"
}  // namespace bench_image

namespace {

// Shaped like a real engine's answer: more members than the record names, lower-level noise.
constexpr const char* kImageRecord = R"({
  "Id": "sha256:4f53cbc1a9b3a1f2b2e6d0f0b4f1a4c5d6e7f8091a2b3c4d5e6f708192a3b4c5",
  "RepoTags": ["user/web:latest"],
  "RepoDigests": ["user/web@sha256:0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"],
  "Parent": "",
  "Comment": "buildkit.dockerfile.v0",
  "Created": "2024-05-01T10:11:12.123456789Z",
  "Container": "",
  "ContainerConfig": {"Hostname": "", "Domainname": "", "User": "", "AttachStdin": false,
    "AttachStdout": false, "AttachStderr": false, "Tty": false, "OpenStdin": false,
    "StdinOnce": false, "Env": null, "Cmd": null, "Image": "", "Volumes": null,
    "WorkingDir": "", "Entrypoint": null, "OnBuild": null, "Labels": null},
  "DockerVersion": "",
  "Author": "",
  "Config": {
    "Hostname": "", "Domainname": "", "User": "www-data", "AttachStdin": false,
    "AttachStdout": false, "AttachStderr": false,
    "ExposedPorts": {"80/tcp": {}, "443/tcp": {}, "8080/tcp": {}, "53/udp": {}},
    "Tty": false, "OpenStdin": false, "StdinOnce": false,
    "Env": ["PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin",
            "NGINX_VERSION=1.25.4", "NJS_VERSION=0.8.3", "PKG_RELEASE=1~bookworm"],
    "Cmd": ["nginx", "-g", "daemon off;"],
    "Image": "", "Volumes": {"/var/cache/nginx": {}}, "WorkingDir": "/srv",
    "Entrypoint": ["/docker-entrypoint.sh"], "OnBuild": null,
    "Labels": {"maintainer": "NGINX Docker Maintainers <docker-maint@nginx.com>"},
    "StopSignal": "SIGQUIT"
  },
  "Architecture": "amd64",
  "Os": "linux",
  "Size": 187654321,
  "GraphDriver": {"Data": {"LowerDir": "/var/lib/docker/overlay2/a/diff:/var/lib/docker/overlay2/b/diff",
    "MergedDir": "/var/lib/docker/overlay2/c/merged"}, "Name": "overlay2"},
  "RootFS": {"Type": "layers", "Layers": ["sha256:1", "sha256:2", "sha256:3", "sha256:4"]},
  "Metadata": {"LastTagTime": "0001-01-01T00:00:00Z"}
})";

void BM_UnmarshalImageRecord(benchmark::State& state) {
  // Copied into a string before the loop, so finding the end of the literal is not timed and
  // size() is at hand for the byte count.
  const std::string text = kImageRecord;
  for (auto _ : state) {
    bench_image::Image image;
    if (!zefra::json::unmarshal(text, image)) return state.SkipWithError("decoding failed");
    benchmark::DoNotOptimize(image.Config.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_UnmarshalImageRecord);

void BM_ParseImageRecordNlohmann(benchmark::State& state) {
  const std::string text = kImageRecord;
  for (auto _ : state) {
    // Plain json, unlike the ordered_json used for the manifest, keeps its members sorted by key.
    // It also stores every member of the text, not just those a record names.
    auto doc = nlohmann::json::parse(text);
    benchmark::DoNotOptimize(doc.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size() * state.iterations()));
}
BENCHMARK(BM_ParseImageRecordNlohmann);

}  // namespace
