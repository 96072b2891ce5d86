// The rows of the IR code database's record sets, one struct per record set
// with its exchange columns. Ids and external ids are 32-bit integers; names
// are model text of at most 255 characters.
#pragma once

#include <string>

struct CRecSetZOR120Devices {
    int DEV_ID = -1;
    int DEV_VUV_ID = -1;
    std::string DEV_NAME;
};

struct CRecSetZOR120Brands {
    int BR_ID = -1;
    int BR_VUV_ID = -1;
    std::string BR_NAME;
    int DEVBR_ID = -1;
    int DEVBR_DEV_ID = -1;
    int DEVBR_BR_ID = -1;
};

struct CRecSetZOR120Codesets {
    int CDS_ID = -1;
    std::string CDS_NAME;
    int CDS_VUV_ID = -1;
    int CSBR_CDS_ID = -1;
    int CSBR_DEVBR_ID = -1;
    int CSBR_ID = -1;
    int DEVBR_BR_ID = -1;
    int DEVBR_DEV_ID = -1;
    int DEVBR_ID = -1;
};

struct CRecSetZOR120Functions {
    int CSBR_ID = -1;
    int CSBR_DEVBR_ID = -1;
    int CSBR_CDS_ID = -1;
    int DEVBR_ID = -1;
    int DEVBR_DEV_ID = -1;
    int DEVBR_BR_ID = -1;
    int FUNCDS_CSBR_ID = -1;
    int FUNCDS_FUN_ID = -1;
    int FUN_ID = -1;
    int FUN_VUV_ID = -1;
    std::string FUN_NAME;
};

// The row of CRecSetZOR120_VUV: the ids of a device type, brand, code set
// and function that exist together. A translation fills the columns its
// query names; the others keep -1 (and an empty name).
struct CRecSetZOR120_VUVRow {
    int BR_ID = -1;
    int BR_VUV_ID = -1;
    std::string BR_NAME;
    int CSBR_ID = -1;
    int CSBR_DEVBR_ID = -1;
    int CSBR_CDS_ID = -1;
    int CDS_ID = -1;
    int CDS_VUV_ID = -1;
    std::string CDS_NAME;
    int DEVBR_ID = -1;
    int DEVBR_DEV_ID = -1;
    int DEVBR_BR_ID = -1;
    int DEV_ID = -1;
    int DEV_VUV_ID = -1;
    std::string DEV_NAME;
    int FUNCDS_CSBR_ID = -1;
    int FUNCDS_FUN_ID = -1;
    int FUN_ID = -1;
    int FUN_VUV_ID = -1;
    std::string FUN_NAME;
};
