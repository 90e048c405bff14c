// http_lib.h: the HTTP library as the distribution builds it. Its compiled
// library has TLS, zlib and brotli support, which add members to its classes;
// every file that includes the header must see the same switches, or the
// library and our code disagree about the objects they share.
#pragma once
#define CPPHTTPLIB_OPENSSL_SUPPORT
#define CPPHTTPLIB_ZLIB_SUPPORT
#define CPPHTTPLIB_BROTLI_SUPPORT
#include <httplib.h>
