// SPDX-License-Identifier: Apache-2.0
// A libcurl.so.4 that loads but defines none of libcurl's functions.
extern "C" int zefra_hollow_libcurl() { return 0; }
