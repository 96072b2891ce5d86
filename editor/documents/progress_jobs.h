// The background jobs of the editor: their codes as the starters name them,
// the worker kinds, and what the progress window shows for each job.
#pragma once

// The job kind of a CProgressThread, also the argument of the network
// document's progress query by kind.
enum eProgressType : int {
    PT_LOAD = 0,
    PT_SAVE = 1,
    PT_IMPORT = 2,
    PT_WAIT = 3, // does nothing but signal (the learn-IR wait)
    PT_LOAD_IMPORTED = 5,
};

// The job codes of the progress window.
enum ProgressJobCode : int {
    PROG_DOWNLOAD = 0,
    PROG_UPLOAD = 1,
    PROG_LOAD = 2,
    PROG_SAVE = 3,
    PROG_IMPORT = 5,
    PROG_LOAD_IMPORTED_ZEV = 7,
};

// The animation clips of the transfers.
inline constexpr int kClipNone = 0;
inline constexpr int kClipDownload = 152;
inline constexpr int kClipUpload = 203;

// One row of the job table.
struct CProgressJobInfo {
    int code;
    const char* name;    // as the trace names the job
    const char* caption; // the window's caption
    int clip;            // kClipNone, kClipDownload or kClipUpload
    bool cancel;         // the Cancel button is shown (the two loads)
    bool needsDocument;
    bool needsMainFrame;
    int kind; // the CProgressThread kind, -1 for the transfer workers
};

// The row of a job code; null for a code outside the table.
const CProgressJobInfo* FindProgressJob(int code);

// The modal answers of the progress window.
inline constexpr int kProgressOK = 1;
inline constexpr int kProgressCancel = 2;
