// The files tests' fixture, built into this executable as well: the
// end-to-end tests reuse it rather than keep a second copy.
#include "support/files/tree_compare.cpp"
