/* A shared object that loads but exports no entry point main. */
__attribute__((visibility("default"))) int hostile_not_an_entry_point(void) {
  return 1;
}
