// The translator tests' ZEV file builder and fixtures, built into this
// executable as well: the end-to-end tests make their own older files.
#include "support/translator/zev_builder.cpp"
#include "support/translator/zev_fixture.cpp"
