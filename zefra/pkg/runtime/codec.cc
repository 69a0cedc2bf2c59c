// SPDX-License-Identifier: Apache-2.0
#include "zefra/pkg/runtime/codec.h"

namespace zefra::runtime {
namespace {

// Binds a scheme to one output version behind the Codec interface: Encode passes the stored
// version on, while Decode and DecodeInto forward without it, so two codecs over one scheme read
// data alike and differ only in what they write.
class codecWrapper : public Codec {
 public:
  codecWrapper(const Scheme& scheme, std::string version)
      : scheme_(scheme), version_(std::move(version)) {}

  Result<Object> Decode(std::string_view data) const override { return scheme_.Decode(data); }
  VoidResult DecodeInto(std::string_view data, const Object& obj) const override {
    return scheme_.DecodeInto(data, obj);
  }
  Result<std::string> Encode(const Object& obj) const override {
    return scheme_.EncodeToVersion(obj, version_);
  }

 private:
  const Scheme& scheme_;
  std::string version_;
};

}  // namespace

std::shared_ptr<Codec> CodecFor(const Scheme& scheme, std::string version) {
  return std::make_shared<codecWrapper>(scheme, std::move(version));
}

}  // namespace zefra::runtime
