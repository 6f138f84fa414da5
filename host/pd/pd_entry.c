/* The entry Pure Data looks for when it loads an external: <name>_tilde_setup
 * for <name>~. It names the class, then runs the glue's main, which registers
 * it. C, not C++: C++ forbids calling main. MOVRA_PD_SETUP and MOVRA_PD_CLASS
 * are set per external by the build. */
void movra_pd_name_class(const char* name);
int main(void);

__attribute__((visibility("default"))) void MOVRA_PD_SETUP(void);

void MOVRA_PD_SETUP(void) {
  movra_pd_name_class(MOVRA_PD_CLASS);
  main();
}
