/* The host interface an external is written against: the types that pass
 * between a host and a loaded bundle and the operations a host provides.
 * A bundle leaves these operations undefined; whichever program loads it
 * defines them. All of it has C linkage and 64-bit layout. */
#ifndef MOVRA_HOST_API_H
#define MOVRA_HOST_API_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef intptr_t t_int;              /* pointer-size integer */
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

/* Header at the start of every signal object's record. The host's words come
 * first and are never touched by an external; z_misc holds the flags. */
typedef struct t_pxobject {
  void* z_host[6];
  short z_misc;
  short z_spare[3];
  void* z_reserved[2];
} t_pxobject;

enum { Z_NO_INPLACE = 1 }; /* z_misc: no output vector may be shared with an input */

/* How a host calls an external's routines, by the codes they were bound with. */
typedef void* (*t_newroutine)(symbol* name, short argc, atom* argv); /* creation */
typedef void (*t_freeroutine)(void* x);                              /* free */
typedef void (*t_dspmethod)(void* x, t_signal** sp, short* count);   /* "dsp", code 9 */
typedef void (*t_assistmethod)(void* x, void* box, long kind, long index,
                               char* text);                                /* "assist", code 9 */
typedef void (*t_gimmemethod)(void* x, symbol* s, short argc, atom* argv); /* code 8 */

void setup(void** ident, method makefun, method freefun, short size, method menufun, short type,
           ...);                                               /* codes end with 0 */
void addmess(method f, const char* selector, short type, ...); /* codes end with 0 */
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
#endif

#endif /* MOVRA_HOST_API_H */
