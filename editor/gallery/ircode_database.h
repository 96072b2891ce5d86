// The queries of the IR code database, read through the application's IR
// code connection: the lists the choosers fill and the translations between
// the internal ids they work with and the external ids configurations keep.
// The connection is made query-only before its first query. Without a
// connection every query answers nothing and the caller keeps its state.
#pragma once

#include <optional>
#include <vector>

#include "editor/gallery/ircode_rows.h"

class ICodeDatabase;

namespace izav::ircode {

// Device types sorted by name.
std::vector<CRecSetZOR120Devices> ReadDeviceTypes(ICodeDatabase* db);
// The brands of a device type, sorted by name.
std::vector<CRecSetZOR120Brands> ReadBrands(ICodeDatabase* db, int device);
// The code sets of a device type and brand, in the database's order.
std::vector<CRecSetZOR120Codesets> ReadCodeSets(ICodeDatabase* db, int device, int brand);
// The functions of a code set of a device type and brand, sorted by name.
std::vector<CRecSetZOR120Functions> ReadFunctions(ICodeDatabase* db, int device, int brand,
                                                  int codeSet);

// Internal to external: DEV_VUV_ID, BR_VUV_ID, CDS_VUV_ID (and FUN_VUV_ID)
// of the first matching row; nothing when the ids do not exist together.
std::optional<CRecSetZOR120_VUVRow> ExternalIdsOfFunction(ICodeDatabase* db, int device, int brand,
                                                          int codeSet, int function);
std::optional<CRecSetZOR120_VUVRow> ExternalIdsOfCodeSet(ICodeDatabase* db, int device, int brand,
                                                         int codeSet);
// External to internal: DEV_ID, BR_ID, CDS_ID (and FUN_ID with FUN_NAME).
std::optional<CRecSetZOR120_VUVRow> InternalIdsOfFunction(ICodeDatabase* db, int device, int brand,
                                                          int codeSet, int function);
std::optional<CRecSetZOR120_VUVRow> InternalIdsOfCodeSet(ICodeDatabase* db, int device, int brand,
                                                         int codeSet);

} // namespace izav::ircode
