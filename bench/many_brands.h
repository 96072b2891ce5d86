// The IR code database of a device type with many brands, as the IR code
// dialog's and the device Settings page's benchmarks fill it: type 1 ("TV")
// has `fewer` brands, type 2 ("Video") `many`, their names in an order of
// their own, not the ids' (the sort is the database's), and brand 1 of
// "Video" has the two code sets 9001 and 9002, named as given.
#pragma once

#include <string>
#include <vector>

namespace izav::bench {

// The start of a statement that counts i from 1 to `last` (then the rest
// of the statement, in which `n` is that count).
inline std::string CountTo(int last) {
    return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
           std::to_string(last) + ")";
}

inline std::vector<std::string> ManyBrandsRows(int many, int fewer, const std::string& firstSet,
                                               const std::string& secondSet) {
    const std::string brands = std::to_string(many);
    return {
        "INSERT INTO DEVICES VALUES (1, 101, 'TV'), (2, 102, 'Video')",
        CountTo(many) + " INSERT INTO BRANDS SELECT i, 1000 + i, 'Brand ' || ((i * 7919) % " +
            brands + ") || ' ' || i FROM n",
        CountTo(fewer) + " INSERT INTO DEVICE_BRAND SELECT i, 1, i FROM n",
        CountTo(many) + " INSERT INTO DEVICE_BRAND SELECT 10000 + i, 2, i FROM n",
        "INSERT INTO CODESETS VALUES (1, 9001, '" + firstSet + "'), (2, 9002, '" + secondSet + "')",
        "INSERT INTO CODESET_BRAND VALUES (1, 1, 1), (2, 10001, 1), (3, 10001, 2)",
    };
}

} // namespace izav::bench
