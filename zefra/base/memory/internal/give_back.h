// SPDX-License-Identifier: Apache-2.0
// Giving memory back to the system while keeping it: the pages of a large buffer already copied
// out stop counting toward the process's resident size, so that copying it piece by piece into
// another buffer never holds both whole. In `detail`, as it is no part of the library's API.
#pragma once

namespace zefra::memory::detail {

// Gives the whole pages inside [from, to), memory the caller owns, back to the system (madvise
// MADV_DONTNEED): they stay the caller's, and read as zero until written again. Returns where the
// pages given back end, `from` when there were none, for a next call to go on from. Where the
// system does not take it, nothing happens.
const char* give_back(const char* from, const char* to);

}  // namespace zefra::memory::detail
