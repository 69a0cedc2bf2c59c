// SPDX-License-Identifier: Apache-2.0
// Forgets the entry macros of a records file (RECORD, FIELD, ...) after one expansion of it, so
// the next expansion defines them afresh. Internal to declare_records.h and define_records.h;
// no include guard, since each expansion includes it again.
#undef RECORD
#undef API_OBJECT
#undef END_RECORD
#undef FIELD
#undef FIELD_TAG
#undef EMBED
#undef EMBED_TAG
#undef NAMED_STRING
#undef NAMED_CONTAINER
#undef NAMED_SCALAR
