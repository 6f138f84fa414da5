/* A loadable shared object that is not a bundle: it has no main. */
int movra_test_not_main(void) {
  return 1;
}
