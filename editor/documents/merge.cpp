#include "editor/documents/doc_riv4100.h"
void CDocRIV4100::OnFileMerge() {}
bool CDocRIV4100::MergeFile(const std::filesystem::path&) {
    return false;
}
void CDocRIV4100::OnExportMmc() {}
