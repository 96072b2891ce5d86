// How a document command runs one of its long jobs: the shell's progress
// dialog runs the job on a worker thread and answers when it has ended.
// Without a starter (the layer's own tests, a program without windows) the
// document runs the job's work at once on the calling thread.
#pragma once

class CDocBase;

// The jobs the document commands of this layer start, by the progress
// dialog's job code.
enum DocumentJobCode : int {
    kJobDownload = 0, // the document's StartDownload
    kJobSave = 3,     // the writer packs the document into its file name
};

class IJobStarter {
public:
    virtual ~IJobStarter() = default;
    // Runs the job on the document and waits for its end; true when the
    // dialog ended with OK.
    virtual bool RunJob(int jobCode, CDocBase& document) = 0;
};

namespace izav {

// The starter in force, null when none is installed.
IJobStarter* JobStarter();
// Installs `starter` (not owned; nullptr removes it) and returns the previous one.
IJobStarter* SetJobStarter(IJobStarter* starter);

} // namespace izav
