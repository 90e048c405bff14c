// web_files.h: the screen page's files, embedded at build time.
#pragma once
#include <stddef.h>

struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    size_t size;
};
// Ends with an entry whose name is null.
extern const EmbeddedFile kWebFiles[];
