/* Preloaded into pd by the memory tests: refuses some calloc and realloc
 * requests so that an external's allocation fails inside a real run.
 *
 * MOVRA_REFUSE="BYTES:TIMES,..." refuses the first TIMES calloc requests of
 * BYTES bytes in all, and the first TIMES requests to realloc a block this
 * shim has seen allocated at one of the listed sizes to BYTES bytes. Other
 * reallocs are never refused, so Pd's own growing blocks pass whatever size
 * they reach. Only requests made by Pd's getbytes and resizebytes, which
 * externals allocate through, are counted: the dynamic loader's own blocks
 * (whose sizes grow with the paths of what it loads) are left alone. Each
 * refusal is reported on stderr, and at exit the number of blocks of the
 * listed sizes that are still held. */
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void __libc_free(void*);

enum { kMaxSizes = 8, kMaxBlocks = 64 };

static struct {
  size_t bytes;
  long left;
} refusals[kMaxSizes];
static int sizeCount;
/* Where Pd's getbytes and resizebytes begin, found when the shim loads. */
static const char* getbytesEntry;
static const char* resizebytesEntry;

/* Whether a call returns into the first bytes of `entry`: the allocator's
 * caller is that Pd function (each calls calloc or realloc near its start). */
static int calledFrom(const char* entry, const void* returnAddress) {
  const char* r = (const char*)returnAddress;
  return entry && r > entry && r < entry + 96;
}
static void* held[kMaxBlocks];

static void report(const char* what, size_t bytes) {
  char line[128];
  const int n = snprintf(line, sizeof line, "alloc shim: refused %s of %lu bytes\n", what,
                         (unsigned long)bytes);
  if (n > 0) (void)!write(2, line, (size_t)n);
}

static int listed(size_t bytes) {
  for (int i = 0; i < sizeCount; ++i)
    if (refusals[i].bytes == bytes) return i;
  return -1;
}

/* Whether a request of `bytes` is refused; counts the refusal. */
static int refuse(size_t bytes) {
  const int i = listed(bytes);
  if (i < 0 || refusals[i].left <= 0) return 0;
  --refusals[i].left;
  return 1;
}

static int heldIndex(const void* p) {
  for (int i = 0; i < kMaxBlocks; ++i)
    if (p && held[i] == p) return i;
  return -1;
}

static void hold(void* p) {
  for (int k = 0; k < kMaxBlocks; ++k) {
    if (!held[k]) {
      held[k] = p;
      return;
    }
  }
}

void* calloc(size_t count, size_t size) {
  const size_t bytes = count * size;
  if (!calledFrom(getbytesEntry, __builtin_return_address(0))) return __libc_calloc(count, size);
  if (refuse(bytes)) {
    report("calloc", bytes);
    return NULL;
  }
  void* p = __libc_calloc(count, size);
  if (p && listed(bytes) >= 0) hold(p);
  return p;
}

void* realloc(void* old, size_t bytes) {
  const int i = heldIndex(old);
  const int fromPd = calledFrom(resizebytesEntry, __builtin_return_address(0));
  if (fromPd && i >= 0 && refuse(bytes)) {
    report("realloc", bytes);
    return NULL;
  }
  void* p = __libc_realloc(old, bytes);
  if (p && i >= 0) held[i] = NULL;
  if (p && fromPd && listed(bytes) >= 0) hold(p);
  return p;
}

void free(void* p) {
  const int i = heldIndex(p);
  if (i >= 0) held[i] = NULL;
  __libc_free(p);
}

__attribute__((constructor)) static void readRefusals(void) {
  getbytesEntry = (const char*)dlsym(RTLD_DEFAULT, "getbytes");
  resizebytesEntry = (const char*)dlsym(RTLD_DEFAULT, "resizebytes");
  const char* text = getenv("MOVRA_REFUSE");
  while (text && *text && sizeCount < kMaxSizes) {
    char* end;
    const unsigned long bytes = strtoul(text, &end, 10);
    if (*end != ':') break;
    refusals[sizeCount].bytes = bytes;
    refusals[sizeCount].left = strtol(end + 1, &end, 10);
    ++sizeCount;
    text = *end == ',' ? end + 1 : end;
  }
}

__attribute__((destructor)) static void reportHeld(void) {
  if (sizeCount == 0) return;
  int count = 0;
  for (int i = 0; i < kMaxBlocks; ++i) count += held[i] != NULL;
  char line[96];
  const int n =
      snprintf(line, sizeof line, "alloc shim: %d blocks of the refused sizes held\n", count);
  if (n > 0) (void)!write(2, line, (size_t)n);
}
