// SPDX-License-Identifier: Apache-2.0
// The YAML writer on a large manifest (1,000 containers with 8 ports each) against libyaml's
// emitter fed the same events straight from the records (what the writer costs on top of
// libyaml), and against yaml-cpp's emitter writing the same document.
#include <benchmark/benchmark.h>
#include <yaml.h>

#include <yaml-cpp/yaml.h>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "zefra/base/yaml/writer.h"
#include "zefra/pkg/api/v1beta1/types.h"

namespace {

namespace v1 = zefra::api::v1beta1;

// Container 3 with port index 2 gives the port name "web3-tcp-8002". RawEmitter::run writes a
// fixed set of keys, so setting a further field here also means writing it there, or the start-up
// comparison aborts.
v1::ContainerManifest make_manifest(int containers, int ports) {
  v1::ContainerManifest m;
  m.Version = "v1beta1";
  m.ID = "web-pod";
  // The list has to be engaged before emplace_back can reach it; run and yaml_cpp dereference
  // Containers and Ports without checking.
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

// Built on the first call and then shared, so the benchmarks time writing alone and the start-up
// check sees the same records.
const v1::ContainerManifest& manifest() {
  static const v1::ContainerManifest m = make_manifest(1000, 8);
  return m;
}

// libyaml fed by hand: the events the writer produces, with no descriptions, member lists,
// quoting decisions or key ordering.
class RawEmitter {
 public:
  RawEmitter() {
    yaml_emitter_initialize(&e_);
    // The emitter keeps the address of out_ and writes through it later, so the object must stay
    // where it was constructed.
    yaml_emitter_set_output(&e_, &append, &out_);
    yaml_emitter_set_width(&e_, 80);
    yaml_emitter_set_indent(&e_, 2);
    // With unicode off, libyaml escapes characters outside ASCII instead of writing them through.
    yaml_emitter_set_unicode(&e_, 0);
    yaml_emitter_set_break(&e_, YAML_LN_BREAK);
  }
  ~RawEmitter() { yaml_emitter_delete(&e_); }

  void scalar(std::string_view s, yaml_scalar_style_t style = YAML_PLAIN_SCALAR_STYLE) {
    // The two 1s mark the tag as implicit for plain and for quoted style, so no tag is written.
    // libyaml copies the text into the event, which is why number can pass a buffer on its stack.
    yaml_scalar_event_initialize(&ev_, nullptr, nullptr,
                                 reinterpret_cast<const yaml_char_t*>(s.data()),
                                 static_cast<int>(s.size()), 1, 1, style);
    emit();
  }
  void number(long long v) {
    // The longest value, -9223372036854775808, takes 20 characters. to_chars adds no terminator,
    // so the length comes from r.ptr.
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    scalar(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
  }
  void map_start() {
    yaml_mapping_start_event_initialize(&ev_, nullptr, nullptr, 1, YAML_BLOCK_MAPPING_STYLE);
    emit();
  }
  void map_end() {
    yaml_mapping_end_event_initialize(&ev_);
    emit();
  }
  void seq_start() {
    yaml_sequence_start_event_initialize(&ev_, nullptr, nullptr, 1, YAML_BLOCK_SEQUENCE_STYLE);
    emit();
  }
  void seq_end() {
    yaml_sequence_end_event_initialize(&ev_);
    emit();
  }

  // Serves one document per object: it ends the stream and moves the text out. Inside a mapping
  // the calls must alternate between key and value, and each start needs its matching end,
  // otherwise the emitter reports an error and emit aborts.
  std::string run(const v1::ContainerManifest& m) {
    yaml_stream_start_event_initialize(&ev_, YAML_UTF8_ENCODING);
    emit();
    // The final 1 makes the document start implicit, which leaves out the "---" line.
    yaml_document_start_event_initialize(&ev_, nullptr, nullptr, nullptr, 1);
    emit();
    map_start();
    scalar("version");
    scalar(m.Version);
    scalar("id");
    scalar(m.ID);
    scalar("volumes");
    // libyaml holds a start event back until it has seen what follows, and writes an empty
    // sequence as [] even though block style was asked for.
    seq_start();
    seq_end();
    scalar("containers");
    seq_start();
    for (const v1::Container& c : *m.Containers) {
      map_start();
      scalar("name");
      scalar(c.Name);
      scalar("image");
      scalar(c.Image);
      scalar("ports");
      seq_start();
      for (const v1::Port& p : *c.Ports) {
        map_start();
        scalar("name");
        scalar(p.Name);
        scalar("containerPort");
        number(p.ContainerPort);
        scalar("protocol");
        scalar(p.Protocol);
        map_end();
      }
      seq_end();
      scalar("imagePullPolicy");
      // An empty plain scalar would leave nothing after the colon and read back as null; forced
      // quotes keep it a string.
      scalar(c.ImagePullPolicy, YAML_DOUBLE_QUOTED_SCALAR_STYLE);
      map_end();
    }
    seq_end();
    scalar("restartPolicy");
    map_start();
    scalar("always");
    // A mapping closed at once comes out as {}, in the same way as the empty sequence above.
    map_start();
    map_end();
    map_end();
    map_end();
    yaml_document_end_event_initialize(&ev_, 1);
    emit();
    yaml_stream_end_event_initialize(&ev_);
    emit();
    // The emitter collects output in its own buffer, so out_ is sure to be complete only after the
    // flush.
    yaml_emitter_flush(&e_);
    // A member is not moved implicitly on return; without std::move the whole text would be copied
    // inside the timed loop.
    return std::move(out_);
  }

 private:
  // Called once per filled buffer, so it must append, not assign. Returning 0 would signal a write
  // error and make yaml_emitter_emit fail.
  static int append(void* data, unsigned char* buffer, size_t size) {
    static_cast<std::string*>(data)->append(reinterpret_cast<const char*>(buffer), size);
    return 1;
  }
  // yaml_emitter_emit takes over the event's memory, so ev_ can be initialized again without
  // deleting it first.
  void emit() {
    if (!yaml_emitter_emit(&e_, &ev_)) std::abort();
  }

  yaml_emitter_t e_;
  yaml_event_t ev_;
  std::string out_;
};

// Writes the same keys in the same order, but its text is not compared with the others. Flow and
// DoubleQuoted affect only the next item, so they are repeated where needed.
std::string yaml_cpp(const v1::ContainerManifest& m) {
  YAML::Emitter out;
  out << YAML::BeginMap;
  out << YAML::Key << "version" << YAML::Value << m.Version;
  out << YAML::Key << "id" << YAML::Value << m.ID;
  out << YAML::Key << "volumes" << YAML::Value << YAML::Flow << YAML::BeginSeq << YAML::EndSeq;
  out << YAML::Key << "containers" << YAML::Value << YAML::BeginSeq;
  for (const v1::Container& c : *m.Containers) {
    out << YAML::BeginMap;
    out << YAML::Key << "name" << YAML::Value << c.Name;
    out << YAML::Key << "image" << YAML::Value << c.Image;
    out << YAML::Key << "ports" << YAML::Value << YAML::BeginSeq;
    for (const v1::Port& p : *c.Ports) {
      out << YAML::BeginMap;
      out << YAML::Key << "name" << YAML::Value << p.Name;
      out << YAML::Key << "containerPort" << YAML::Value << p.ContainerPort;
      out << YAML::Key << "protocol" << YAML::Value << std::string(p.Protocol);
      out << YAML::EndMap;
    }
    out << YAML::EndSeq;
    out << YAML::Key << "imagePullPolicy" << YAML::Value << YAML::DoubleQuoted
        << std::string(c.ImagePullPolicy);
    out << YAML::EndMap;
  }
  out << YAML::EndSeq;
  out << YAML::Key << "restartPolicy" << YAML::Value << YAML::BeginMap;
  out << YAML::Key << "always" << YAML::Value << YAML::Flow << YAML::BeginMap << YAML::EndMap;
  out << YAML::EndMap;
  out << YAML::EndMap;
  // Copies the text out of the emitter before it is destroyed; that copy is part of the measured
  // time.
  return out.c_str();
}

void BM_ZefraYaml(benchmark::State& state) {
  const v1::ContainerManifest& m = manifest();
  for (auto _ : state) {
    auto out = zefra::yaml::marshal(m);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ZefraYaml)->Unit(benchmark::kMillisecond);

void BM_LibyamlEventsByHand(benchmark::State& state) {
  const v1::ContainerManifest& m = manifest();
  for (auto _ : state) {
    // A fresh emitter per iteration, so its set-up and deletion are timed too.
    std::string out = RawEmitter().run(m);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_LibyamlEventsByHand)->Unit(benchmark::kMillisecond);

void BM_YamlCppEmitter(benchmark::State& state) {
  const v1::ContainerManifest& m = manifest();
  for (auto _ : state) {
    std::string out = yaml_cpp(m);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_YamlCppEmitter)->Unit(benchmark::kMillisecond);

// The floor only counts if it writes the same text.
[[maybe_unused]] const bool kSameText = [] {
  // Runs during static initialization, before main starts any benchmark, and compares the two
  // texts byte for byte.
  auto ours = zefra::yaml::marshal(manifest());
  if (!ours.ok() || *ours != RawEmitter().run(manifest())) {
    std::fprintf(stderr, "the hand-fed libyaml text differs from the writer's\n");
    std::abort();
  }
  return true;
}();

}  // namespace
