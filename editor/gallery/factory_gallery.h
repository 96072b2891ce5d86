// CFactoryGallery copies the bitmaps and buttons of a gallery import (the
// database and pictures of an extracted gallery export) into the gallery,
// and empties the gallery's bitmap or button group. It works on the
// application's gallery and import connections: a connection that is not
// open is opened for an operation and closed again after it.
//
// The import is outside input. Its database is read query-only after its
// tables were checked, its file names are taken as bare names of regular
// files in Import/Bitmaps, and rows with values out of range are skipped
// (and traced). Each import, Replace or Merge, is one transaction on the
// gallery: pictures are copied before the commit, the replaced ones are
// deleted only after it, and on a rollback the copied ones are removed, so a
// failed import leaves the gallery as it was.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "editor/gallery/gallery_database.h"
#include "platform/file_write.h"

class COdbcConnection;
class IApplication;

class CFactoryGallery {
public:
    // `app` gives the connections; `appFolder` holds Gallery/Bitmaps and
    // Import/Bitmaps (empty: the application folder).
    explicit CFactoryGallery(IApplication* app = nullptr, std::filesystem::path appFolder = {});
    ~CFactoryGallery();
    CFactoryGallery(const CFactoryGallery&) = delete; // holds the work of one import
    CFactoryGallery& operator=(const CFactoryGallery&) = delete;

    // Copies every bitmap category with its bitmaps; with `replace` the
    // gallery's bitmap group is emptied first. True when all went in.
    bool ImportBitmapsInGalleryDB(bool replace);
    // Copies every button category with its buttons, their bitmaps, actions
    // and codes; with `replace` the button group is emptied first. True when
    // all went in (also when the import has no buttons).
    bool ImportButtonsInGalleryDB(bool replace);
    // True when the gallery's layout version is 1 and the import's above 0.
    bool CanImportButtons();

    bool DeleteBitmapsFromGalleryDB();
    bool DeleteButtonsFromGalleryDB();
    bool DeleteBitmapCategoryFromGalleryDB(int category);
    bool DeleteButtonCategoryFromGalleryDB(int category);
    bool DeleteButtonActionsFromGalleryDB(int button);

    // A new category of `group` named `name`; -1 when the group has one of
    // that name (without regard to case) or it cannot be added.
    int AddNewCategoryToGalleryDB(int group, const std::string& name);
    // Copies the import picture `fileName` into the gallery under a new
    // bitmap filed in `category`; the new BMP_ID or -1.
    int AddNewBitmapToGalleryDB(int category, const std::string& fileName);
    bool AddNewButtonToGalleryDB(int category, int importButton);
    // The new BMP_ID of an import button's bitmap; a negative id is answered
    // as it is, -1 when there is no such bitmap.
    int AddButtonBitmapToGalleryDB(int category, int importBitmap);
    bool AddButtonActionsToGalleryDB(int newButton, int importButton);

    // The new-id rule on the gallery connection.
    int GetNewCategoryID();
    int GetNewCategoryGroupID();
    int GetNewBitmapID();
    int GetNewCategoryBitmapID();
    int GetNewButtonID();
    int GetNewCategoryButtonID();
    int GetNewActionId();
    int GetNewButtonActionID();
    int GetNewCodesID();
    int GetNewActionCodeID();

    const std::filesystem::path& GetGalleryBitmapFolder() const { return m_galleryBitmaps; }
    const std::filesystem::path& GetImportBitmapFolder() const { return m_importBitmaps; }

    // True when `name` is a name the gallery gives its pictures
    // ("bmp<digits>.bmp" or "bmp<digits>.png"); only such files are deleted.
    static bool IsGalleryFileName(const std::string& name);
    // The bare file name of an import picture, or empty when the name is
    // none ("", ".", ".."); both '/' and '\' separate.
    static std::string ImportBaseName(const std::string& name);

private:
    class Connection;
    class Batch;
    friend class Connection;
    friend class Batch;

    int NewId(COdbcConnection* gallery, izav::gallery::IdTable table);
    int GalleryNewId(izav::gallery::IdTable table);
    void PrimeIds(COdbcConnection* gallery);
    bool RemoveGalleryFile(const std::string& name);
    bool CopyIntoGallery(const std::filesystem::path& source, const std::filesystem::path& target);
    bool DeleteBitmapsOfGroup(COdbcConnection* gallery);
    bool DeleteButtonsOfGroup(COdbcConnection* gallery);
    bool DeleteActionsOf(COdbcConnection* gallery, int button);
    int AddCategory(COdbcConnection* gallery, int group, const std::string& name);
    int AddBitmap(COdbcConnection* gallery, int category, const std::string& fileName);
    bool AddButton(COdbcConnection* gallery, COdbcConnection* import, int category,
                   int importButton);
    int AddButtonBitmap(COdbcConnection* gallery, COdbcConnection* import, int category,
                        int importBitmap);
    bool AddActions(COdbcConnection* gallery, COdbcConnection* import, int newButton,
                    int importButton);
    int TargetCategory(COdbcConnection* gallery, int group, const std::string& name);

    IApplication* m_app;
    std::filesystem::path m_galleryBitmaps;
    std::filesystem::path m_importBitmaps;

    // The work of the transaction in progress.
    bool m_failed = false;
    std::map<izav::gallery::IdTable, int> m_nextIds;
    izav::CReplacementFiles m_pictures;            // put in place just before the commit
    std::vector<std::filesystem::path> m_copied;   // removed on a rollback
    std::vector<std::filesystem::path> m_replaced; // deleted after the commit
};
