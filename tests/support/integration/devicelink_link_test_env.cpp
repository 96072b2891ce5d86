// The devicelink tests' fixture, built into this executable as well: the
// end-to-end tests reuse it rather than keep a second copy.
#include "support/devicelink/link_test_env.cpp"
