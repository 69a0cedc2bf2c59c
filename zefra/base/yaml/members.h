// The members a record writes in YAML, derived once per record type from the fields' yaml tags
// and kept beside the type's description.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "zefra/base/error/error.h"
#include "zefra/base/reflect/type.h"
#include "zefra/base/yaml/text_form.h"

namespace zefra::yaml {

struct Member {
  std::string key;
  std::optional<TextForm> key_form;  // how the key is written; unset for a key that is not UTF-8
  // The field itself, preceded by the inline fields that lead to it from the record.
  std::vector<const reflect::Field*> path;
  const reflect::Type* type = nullptr;  // the field's type
  bool omit_empty = false;
  bool flow = false;

  // The member's location inside a record value.
  const void* locate(const void* record) const {
    const void* at = record;
    for (const reflect::Field* f : path) at = f->in(at);
    return at;
  }
};

struct MemberPlan {
  std::vector<Member> members;
  std::optional<Error> defect;  // a tag or field the writer cannot handle
};

// The plan of a record type, built on first use. Safe to call from several threads.
const MemberPlan& member_plan(const reflect::Type& record);

}  // namespace zefra::yaml
