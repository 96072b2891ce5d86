// The rows of the gallery database's record sets (the gallery and a gallery
// import share one layout): one struct per table with its columns, and one
// per join made of the rows of its tables. Ids are 32-bit integers, -1 in a
// bitmap column means "no bitmap"; texts are model text of at most 255
// characters; ACT_DURATION and ACT_VOLUME are doubles; COD_CODE is a byte.
#pragma once

#include <optional>
#include <string>

// The two groups a category belongs to.
inline constexpr int GALLERY_GROUP_BITMAPS = 0;
inline constexpr int GALLERY_GROUP_BUTTONS = 1;

struct CRecSetGalGeneral {
    int GEN_ID = 0;
    int GEN_DEFAULT_BUTTON_ID = -1;
    int GEN_DB_VERSION = 0;
};

struct CRecSetGalCategories {
    int CAT_ID = -1;
    std::string CAT_NAME;
};

struct CRecSetGalGrpCat {
    int GC_ID = -1;
    int GC_GRP_ID = -1;
    int GC_CAT_ID = -1;
};

struct CRecSetGalBitmaps {
    int BMP_ID = -1;
    std::string BMP_FILENAME;
};

struct CRecSetGalCatBmp {
    int CBM_ID = -1;
    int CBM_CAT_ID = -1;
    int CBM_BMP_ID = -1;
};

struct CRecSetGalButtons {
    int BUT_BMP_ACT_PRESSED = -1;
    int BUT_BMP_ACT_RELEASED = -1;
    int BUT_BMP_IACT_PRESSED = -1;
    int BUT_BMP_IACT_RELEASED = -1;
    int BUT_CLR_ACT_BACK_PRESSED = 0;
    int BUT_CLR_ACT_BACK_RELEASED = 0;
    int BUT_CLR_IACT_BACK_PRESSED = 0;
    int BUT_CLR_IACT_BACK_RELEASED = 0;
    int BUT_CLR_ACT_TEXT_PRESSED = 0;
    int BUT_CLR_ACT_TEXT_RELEASED = 0;
    int BUT_CLR_IACT_TEXT_PRESSED = 0;
    int BUT_CLR_IACT_TEXT_RELEASED = 0;
    int BUT_FONTSIZE = 0;
    int BUT_FUNCTION_ID = -1;
    int BUT_GID = -1;
    int BUT_HEIGHT = 0;
    int BUT_ID = -1;
    std::string BUT_LABEL;
    int BUT_WIDTH = 0;

    // The bitmap id of a button state (0 active released, 1 active pressed,
    // 2 inactive released, 3 inactive pressed); -1 outside 0..3.
    int GetBitmapId(int state) const;
    void SetBitmapId(int state, int id);
};

struct CRecSetGalCatBut {
    int CBU_BUT_ID = -1;
    int CBU_CAT_ID = -1;
    int CBU_ID = -1;
    std::optional<int> CBU_ORDERNR; // not set by an import
};

struct CRecSetGalButAct {
    int BUT_ACT_ID = -1;
    int BA_BUT_ID = -1;
    int BA_ACT_ID = -1;
};

// ACT_TYPE 0 IR code, 2 beep, 3 delay; the others -1 where they do not apply.
struct CRecSetGalActions {
    int ACT_DURATION_TYPE = -1;
    int ACT_FREQUENCY = -1;
    int ACT_ID = -1;
    int ACT_IRCODE_TYPE = -1;
    int ACT_ORDERNR = 0;
    int ACT_TYPE = 0;
    double ACT_DURATION = 0;
    double ACT_VOLUME = -1;
};

struct CRecSetGalActCod {
    int ACO_ID = -1;
    int ACO_ACT_ID = -1;
    int ACO_COD_ID = -1;
    int ACO_ORDERNR = 0;
};

struct CRecSetGalCodes {
    int COD_ID = -1;
    int COD_CODE = 0;
};

struct CRecSetGalJoinBitmapsCatBmp {
    CRecSetGalBitmaps bitmap;
    CRecSetGalCatBmp catBmp;
};

struct CRecSetGalJoinBitmapsCatBmpGrpCat {
    CRecSetGalBitmaps bitmap;
    CRecSetGalCatBmp catBmp;
    CRecSetGalGrpCat grpCat;
};

struct CRecSetGalJoinButActActions {
    CRecSetGalActions action;
    CRecSetGalButAct butAct;
};

struct CRecSetGalJoinButtonsCatBut {
    CRecSetGalButtons button;
    CRecSetGalCatBut catBut;
};

struct CRecSetGalJoinCategoriesGrpCat {
    CRecSetGalCategories category;
    CRecSetGalGrpCat grpCat;
};

struct CRecSetGalJoinCodesActCod {
    CRecSetGalActCod actCod;
    CRecSetGalCodes code;
};

struct CRecSetGalJoinDefaultButton {
    CRecSetGalButtons button;
    int GEN_DEFAULT_BUTTON_ID = -1;
};

struct CRecSetImpGalJoinButCategoriesGrp {
    CRecSetGalButtons button;
    CRecSetGalCatBut catBut;
    CRecSetGalCategories category;
    CRecSetGalGrpCat grpCat;
};

struct CRecSetImpGalJoinCatGrp {
    CRecSetGalCategories category;
    CRecSetGalGrpCat grpCat;
};

struct CRecSetImpGalJoinGrpCatBmp {
    CRecSetGalBitmaps bitmap;
    CRecSetGalCatBmp catBmp;
    CRecSetGalCategories category;
    CRecSetGalGrpCat grpCat;
};
