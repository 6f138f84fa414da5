/* The host interface an external is written against: the types that pass
 * between a host and a loaded bundle and the operations a host provides.
 * A bundle leaves these operations undefined; whichever program loads it
 * defines them. All of it has C linkage; the layouts hold on 64-bit and
 * 32-bit targets alike and are checked at the end of this file. */
#ifndef MOVRA_HOST_API_H
#define MOVRA_HOST_API_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Marks a loadable file's entry point, the one symbol it exports. */
#ifdef _WIN32
#define MOVRA_EXPORT __declspec(dllexport)
#else
#define MOVRA_EXPORT __attribute__((visibility("default")))
#endif

/* A perform entry: an integer that holds a pointer. It is the type other
 * hosts use for theirs, so perform routines have one type across hosts: long
 * on LP64 and ILP32 targets, long long on 64-bit Windows, where long stays 32
 * bits (LLP64). */
#if defined(_WIN64)
typedef long long t_int;
#else
typedef long t_int;
#endif
typedef void* (*method)(void*, ...); /* a routine, cast to its real type when called */
typedef t_int* (*t_perfroutine)(t_int* w);

struct symbol {
  const char* s_name; /* a host may keep more after s_name */
};

struct atom {
  short a_type;
  union {
    long w_long;
    float w_float;
    struct symbol* w_sym;
  } a_w;
};

/* Argument-type codes of setup and addmess; a list of codes ends with 0. */
enum { A_NOTHING = 0, A_LONG = 1, A_FLOAT = 2, A_SYM = 3, A_DEFFLOAT = 6, A_GIMME = 8, A_CANT = 9 };

struct t_signal {
  int s_n;      /* vector length */
  float* s_vec; /* a host may keep more after s_vec */
};

typedef struct symbol symbol;
typedef struct atom atom;
typedef struct t_signal t_signal;

/* Header at the start of every signal object's record. The host's part
 * comes first and is never touched by an external: two words, then bytes up
 * to the 16-bit flags word, which is byte 30 whatever the pointer size. */
typedef struct t_pxobject {
  void* z_host[2];
  unsigned char z_host_bytes[30 - 2 * sizeof(void*)];
  short z_misc; /* the flags */
  short z_spare;
} t_pxobject;

enum { Z_NO_INPLACE = 1 }; /* z_misc: no output vector may be shared with an input */

/* How a host calls an external's routines, by the codes they were bound with. */
typedef void* (*t_newroutine)(symbol* name, short argc, atom* argv); /* creation */
typedef void (*t_freeroutine)(void* x);                              /* free */
typedef void (*t_dspmethod)(void* x, t_signal** sp, short* count);   /* "dsp", code 9 */
typedef void (*t_assistmethod)(void* x, void* box, long kind, long index,
                               char* text);                                /* "assist", code 9 */
typedef void (*t_gimmemethod)(void* x, symbol* s, short argc, atom* argv); /* code 8 */

/* setup and addmess take their type codes as variadic ints after `type`, and
 * the list ends with 0. Their signature is fixed by the interface: `type` is
 * a short, which the language's va_start does not promise to handle (the
 * last named parameter should not change under promotion). Every ABI we
 * build for (x86-64, i386, AArch64) passes it in a full slot and va_start
 * finds the codes after it, so a host reading the codes relies on that; a
 * host that needs no codes (the Pure Data bridge) does not read them. */
void setup(void** ident, method makefun, method freefun, short size, method menufun, short type,
           ...);
void addmess(method f, const char* selector, short type, ...);
void* newobject(void* cls); /* zero-filled record of the size given to setup */
void* outlet_new(void* x, const char* type);
void post(const char* fmt, ...) __attribute__((format(printf, 1, 2))); /* one console line */
void z_add_signalmethod(void);
void z_dsp_setup(void* x, short nsignals);
void z_dsp_free(void* x);
void dsp_addv(t_perfroutine f, int n, void** vector);
float sys_getsr(void);

#ifdef __cplusplus
}
#define MOVRA_HOST_ASSERT(condition, why) static_assert(condition, why)
#else
#define MOVRA_HOST_ASSERT(condition, why) _Static_assert(condition, why)
#endif

/* What bundles and hosts rely on, on every target. */
MOVRA_HOST_ASSERT(sizeof(t_int) == sizeof(void*), "a perform entry holds a pointer");
MOVRA_HOST_ASSERT(sizeof(long) == 4 || sizeof(long) == sizeof(void*),
                  "long is 32 bits (ILP32, LLP64) or the pointer size (LP64)");
MOVRA_HOST_ASSERT(offsetof(struct t_signal, s_n) == 0 &&
                      offsetof(struct t_signal, s_vec) == sizeof(void*),
                  "a signal record begins with its length, then its vector");
MOVRA_HOST_ASSERT(offsetof(struct symbol, s_name) == 0, "a symbol begins with its text");
MOVRA_HOST_ASSERT(offsetof(struct atom, a_type) == 0 && sizeof(float) == 4,
                  "an atom begins with its type code; a float value is 32 bits");
MOVRA_HOST_ASSERT(offsetof(t_pxobject, z_misc) == 30, "the flags word is byte 30 of the header");
#undef MOVRA_HOST_ASSERT

#endif /* MOVRA_HOST_API_H */
