// The product names that the V_2_0 and V_3_0 conversions accept, and the
// product index each hands to its document writer.
#pragma once

// -1 for a name that is not one of the dialect's products (names compare
// exactly, case included) and for NULL.
int TRXProductIndexV2(const char* name);
int TRXProductIndexV3(const char* name);
