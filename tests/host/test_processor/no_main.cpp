// A shared object that loads but has no entry point.
extern "C" __attribute__((visibility("default"))) int movra_not_an_entry_point() {
  return 1;
}
